// The full-screen demo frame: its constants, and the start-up, pass loop and ending of every
// full-screen lesson.
#pragma once

#include <cstdint>

#include "spielkurs/runtime.hpp"

// The display every full-screen lesson takes over.
constexpr int kDisplayWidth = 800;
constexpr int kDisplayHeight = 600;
constexpr int kDisplayDepth = 32;
constexpr const char* kDisplayTitle = "Vollbild";

// The failure messages of the start-up.
constexpr const char* kFailureTitle = "Fehler";
constexpr const char* kNoGraphicsText = "Konnte dx nicht finden";
constexpr const char* kNoDisplayText = "Konnte kein Vollbild erstellen ";
constexpr int kMessageFlags = 0;  // one OK button, no icon

// The key codes the lessons test (kKeyEscape 1, kKeyUp 200, kKeyLeft 203, kKeyRight 205,
// kKeyDown 208) come with the runtime, in spielkurs/constants.hpp.

// Brings up the sprite system (InitSprite), the keyboard (InitKeyboard) and the display
// (OpenDisplay with the constants above), with a message box for each failure: kNoGraphicsText
// for the first two, kNoDisplayText for the display. After a failure it gives back what was set
// up and ends the program with exit code 1.
void StartFullScreen();
// Runs `pass` again and again until Escape is down in the snapshot the pass took
// (ExamineKeyboard): the pass that sees Escape runs to its end and is the last. On the headless
// platform SPIELKURS_SNAPSHOT_LIMIT=n puts Escape down at the snapshot n + 1, so a lesson runs
// n + 1 passes there.
void RunPasses(void (*pass)());
// Releases the display and the keyboard and ends the program with exit code 0.
[[noreturn]] void EndFullScreen();

// Program variables wrap around like 32-bit integers do in the machine.
constexpr std::int32_t AddWrapping(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
