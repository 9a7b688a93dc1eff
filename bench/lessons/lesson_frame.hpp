// The benchmark's stand-in for the demo frame: a lesson's own main() runs up to its pass loop,
// and the pass comes back to the benchmark instead of looping until Escape.
#pragma once

namespace bench {

// Runs `lesson_main` (a lesson's main(), renamed when the lesson was compiled into the benchmark)
// through its start-up and loading, and returns the pass function it hands to RunPasses. The
// first start-up opens the runtime on whatever platform SPIELKURS_PLATFORM names; later ones find
// it open and leave it so, so that the lessons can follow each other in one process.
void (*lesson_pass(int (*lesson_main)()))();

// The start-up the lessons' StartFullScreen makes, once; false when the runtime did not come up.
bool start_runtime();

}  // namespace bench
