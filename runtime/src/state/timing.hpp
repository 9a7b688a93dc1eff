// The time a program sees: the milliseconds since its start as the last keyboard snapshot saw
// them, so that one pass sees one value and a session can give every snapshot's back.
#pragma once

namespace sk::timing {

struct State {
  int milliseconds = 0;  // 0 before the first snapshot
};

State& state();

// The time the n-th snapshot sees where the platform tells none: n * 1000 / 60, wrapping as a
// program's numbers do.
int default_time(int snapshot);

}  // namespace sk::timing
