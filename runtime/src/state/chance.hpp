// Chance: one generator whose numbers are the same on every platform and build, so that a seed
// (and a session that keeps it) gives the same game anywhere.
//
// It is PCG32 (a 64-bit linear congruential state, a 32-bit output by xorshift and rotation), and
// a range is taken from it by rejection, so that every number of it is equally likely: integer
// arithmetic only, no library distribution.
#pragma once

#include <cstdint>

namespace sk::chance {

struct State {
  bool seeded = false;  // by the program, or by the first draw
  std::uint64_t state = 0;
};

State& state();

// Restarts the generator at `seed`.
void seed(int seed);
// The next 32 bits.
std::uint32_t next();
// A number from 0 to `maximum` (0 or more), each equally likely.
int below_or_at(int maximum);

}  // namespace sk::chance
