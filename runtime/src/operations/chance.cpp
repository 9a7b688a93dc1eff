// Time and chance: Milliseconds, RandomNumber, RandomSeed.
#include "state/chance.hpp"

#include <string>

#include "conductor/conductor.hpp"
#include "conductor/debug.hpp"
#include "spielkurs/runtime.hpp"
#include "state/timing.hpp"

using namespace sk;

int Milliseconds() {
  return timing::state().milliseconds;
}

int RandomNumber(int maximum, spielkurs::CallerPlace loc) {
  if (maximum < 0) {
    debug::fail("RandomNumber's maximum " + std::to_string(maximum) +
                    " is out of range: it goes from 0 to 2147483647.",
                loc);
  }
  if (!chance::state().seeded) conductor::seed_chance();
  return chance::below_or_at(maximum);
}

void RandomSeed(int seed) {
  chance::seed(seed);
}
