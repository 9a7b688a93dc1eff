// The demo frame's three operations as the benchmark needs them: start once, hand the pass back.
#include "lesson_frame.hpp"

#include <cstdio>
#include <cstdlib>

#include "frame.hpp"

namespace bench {
namespace {

// What RunPasses throws: the lesson's main() is left there, with its loading done.
struct PassHandedBack {
  void (*pass)();
};

bool g_started = false;

}  // namespace

bool start_runtime() {
  if (!g_started) {
    g_started = InitSprite() != 0 && InitKeyboard() != 0 &&
                OpenDisplay(kDisplayWidth, kDisplayHeight, kDisplayDepth, kDisplayTitle) != 0;
  }
  return g_started;
}

void (*lesson_pass(int (*lesson_main)()))() {
  try {
    lesson_main();
  } catch (const PassHandedBack& handed) {
    return handed.pass;
  }
  std::fprintf(stderr, "compare_bench: a lesson returned without reaching its pass loop\n");
  std::exit(1);
}

}  // namespace bench

void StartFullScreen() {
  if (!bench::start_runtime()) {
    std::fprintf(stderr, "compare_bench: the runtime did not start\n");
    std::exit(1);
  }
}

void RunPasses(void (*pass)()) {
  throw bench::PassHandedBack{pass};
}

void EndFullScreen() {
  std::fprintf(stderr, "compare_bench: a lesson ended without its pass loop\n");
  std::exit(1);
}
