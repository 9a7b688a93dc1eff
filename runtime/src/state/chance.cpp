// The generator of chance: PCG32 with its usual multiplier and one fixed stream.
#include "state/chance.hpp"

namespace sk::chance {

namespace {

constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
constexpr std::uint64_t kIncrement = 1442695040888963407ULL;  // odd: the whole period

void step(State& s) {
  s.state = s.state * kMultiplier + kIncrement;
}

}  // namespace

State& state() {
  static State s;
  return s;
}

void seed(int seed) {
  State& s = state();
  s.seeded = true;
  s.state = 0;
  step(s);
  s.state += static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed));
  step(s);
}

std::uint32_t next() {
  State& s = state();
  const std::uint64_t old = s.state;
  step(s);
  const auto shifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rotation = static_cast<std::uint32_t>(old >> 59u);
  return (shifted >> rotation) | (shifted << ((32u - rotation) & 31u));
}

int below_or_at(int maximum) {
  const std::uint32_t range = static_cast<std::uint32_t>(maximum) + 1u;  // 1 to 2^31
  // The numbers below `threshold` would make the low results likelier: drawn again.
  const std::uint32_t threshold = (0u - range) % range;
  for (;;) {
    const std::uint32_t r = next();
    if (r >= threshold) return static_cast<int>(r % range);
  }
}

}  // namespace sk::chance
