// Desktop test program: reports key codes, shows a sprite, shows a message box, on request.
//
//   desktop_probe keys             full screen; prints "down <code>" / "up <code>" as the
//                                  snapshots change; Escape ends it
//   desktop_probe sprite <file>    full screen, blue, with <file> loaded as sprite 0 (mode 0)
//                                  drawn at the top left every pass; reports keys as above
//   desktop_probe message <title> <text>
//                                  a message box without a display; prints "result <n>"
//   desktop_probe display-message <title> <text>
//                                  the same box over the open full-screen display
//   desktop_probe sound <file.wav>  full screen; <file> loaded as sound 0 and played every 20
//                                  passes (over itself); prints "loaded <0|1>", then "played <n>"
//                                  at each start; keys as above
//   desktop_probe window-keys      a window, no display: after each of its events a keyboard
//                                  snapshot, reported as above; Escape or its close ends it
//   desktop_probe pace <ms> <seconds>
//                                  full screen; each pass works <ms> after its flip; after
//                                  <seconds> prints "flips <n> seconds <s> gaps <min> <max> ms"
//
// Every mode prints "ready" once the display is up, and "frames <n> seconds <s> cpu <s>" at the
// end of a full-screen run, for the measurements.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame.hpp"

namespace {

std::uint8_t g_last[256];
long g_frames = 0;
std::chrono::steady_clock::time_point g_start;

void report_keys() {
  for (int code = 0; code < 256; ++code) {
    const int now = KeyboardPushed(code);
    if (now != g_last[code]) std::printf("%s %d\n", now != 0 ? "down" : "up", code);
    g_last[code] = static_cast<std::uint8_t>(now);
  }
  std::fflush(stdout);
}

void KeysPass() {
  PresentFrame();
  ++g_frames;
  ClearDisplay(0, 0, 0);
  ExamineKeyboard();
  report_keys();
}

void SpritePass() {
  PresentFrame();
  ++g_frames;
  ClearDisplay(0, 0, 255);
  DrawSprite(0, 0, 0);
  ExamineKeyboard();
  report_keys();
}

void SoundPass() {
  if (g_frames % 20 == 0) {
    PlaySound(0);
    std::printf("played %ld\n", g_frames / 20 + 1);
  }
  KeysPass();
}

[[noreturn]] void end_with_report() {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - g_start).count();
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  const double cpu = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                     static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
  std::printf("frames %ld seconds %.3f cpu %.3f\n", g_frames, seconds, cpu);
  std::fflush(stdout);
  EndFullScreen();
}

// The pacing probe: a pass that keeps the processor busy for a given time after its flip.
double g_work_ms = 0;
double g_gap_min = 1e9, g_gap_max = 0;
std::chrono::steady_clock::time_point g_last_flip;
double g_run_seconds = 0;

void PacePass() {
  PresentFrame();
  const auto now = std::chrono::steady_clock::now();
  if (g_frames > 0) {
    const double gap = std::chrono::duration<double, std::milli>(now - g_last_flip).count();
    g_gap_min = std::min(g_gap_min, gap);
    g_gap_max = std::max(g_gap_max, gap);
  }
  g_last_flip = now;
  ++g_frames;
  while (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - now).count() <
         g_work_ms) {
  }
  ExamineKeyboard();
}

void start() {
  StartFullScreen();
  std::printf("ready\n");
  std::fflush(stdout);
  g_start = std::chrono::steady_clock::now();
}

}  // namespace

int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "";
  if (std::strcmp(mode, "keys") == 0) {
    start();
    RunPasses(KeysPass);
    end_with_report();
  }
  if (std::strcmp(mode, "sprite") == 0 && argc == 3) {
    start();
    LoadSpriteFile(0, argv[2], 0);
    RunPasses(SpritePass);
    end_with_report();
  }
  if (std::strcmp(mode, "sound") == 0 && argc == 3) {
    start();
    std::printf("loaded %d\n", LoadSound(0, argv[2]));
    std::fflush(stdout);
    RunPasses(SoundPass);
    end_with_report();
  }
  if (std::strcmp(mode, "window-keys") == 0) {
    InitKeyboard();
    if (OpenAppWindow(0, 100, 100, 400, 300, 0xB0000, "Fenster") == 0) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    while (WaitEvent() != kEventClose) {
      ExamineKeyboard();
      report_keys();
      if (KeyboardPushed(kKeyEscape) != 0) break;
    }
    CloseKeyboard();
    return 0;
  }
  if (std::strcmp(mode, "pace") == 0 && argc == 4) {
    g_work_ms = std::atof(argv[2]);
    g_run_seconds = std::atof(argv[3]);
    start();
    // The first flips settle the window; the count starts after them.
    for (int i = 0; i < 30; ++i) PacePass();
    g_frames = 0;
    g_gap_min = 1e9;
    g_gap_max = 0;
    const auto begin = std::chrono::steady_clock::now();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() <
           g_run_seconds) {
      PacePass();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf("flips %ld seconds %.3f gaps %.2f %.2f ms\n", g_frames, seconds, g_gap_min,
                g_gap_max);
    std::fflush(stdout);
    EndFullScreen();
  }
  if (std::strcmp(mode, "message") == 0 && argc == 4) {
    std::printf("result %d\n", ShowMessage(argv[2], argv[3], 0));
    return 0;
  }
  if (std::strcmp(mode, "display-message") == 0 && argc == 4) {
    start();
    PresentFrame();
    std::printf("result %d\n", ShowMessage(argv[2], argv[3], 0));
    std::fflush(stdout);
    EndFullScreen();
  }
  std::fprintf(stderr,
               "usage: desktop_probe keys | sprite <file> | sound <file> | window-keys | "
               "message <title> <text> | "
               "display-message <title> <text> | pace <ms> <seconds>\n");
  return 2;
}
