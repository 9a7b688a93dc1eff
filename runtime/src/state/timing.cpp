// The time the last snapshot saw.
#include "state/timing.hpp"

#include <cstdint>

namespace sk::timing {

State& state() {
  static State s;
  return s;
}

int default_time(int snapshot) {
  const std::int64_t ms = static_cast<std::int64_t>(snapshot) * 1000 / 60;
  return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms)));
}

}  // namespace sk::timing
