// The debug checks: a misused operation stops the program with the caller's file and line.
#pragma once

#include <string>

#include "spielkurs/runtime.hpp"

namespace sk::debug {

// Reports `message` at `loc` (standard error and a message box), runs the ordinary ending and
// exits with status 1: a program stopped on an error does not report success.
[[noreturn]] void fail(const std::string& message, const spielkurs::CallerPlace& loc);
// The same with a second line, `detail`: what the runtime knows of the cause. The first line
// stays `<file>:<line>: <message>` exactly.
[[noreturn]] void fail(const std::string& message, const std::string& detail,
                       const spielkurs::CallerPlace& loc);

// kSpriteNotInitialised for sprite `number`, with why its slot holds no image.
[[noreturn]] void fail_empty_sprite(int number, const spielkurs::CallerPlace& loc);
// kSpriteFileNotFound: `looked_for` (the program's `given` path with `/` separators) names no file.
[[noreturn]] void fail_file_not_found(const char* given, const std::string& looked_for,
                                      const spielkurs::CallerPlace& loc);

inline void check(bool ok, const char* message, const spielkurs::CallerPlace& loc) {
  if (!ok) fail(message, loc);
}

// Sprite numbers go from 0 to 10000.
void check_sprite_number(int number, const spielkurs::CallerPlace& loc);
// An operation that needs the display open.
void check_display_open(const char* operation, const spielkurs::CallerPlace& loc);

constexpr const char* kSpriteNotInitialised = "#Sprite object not initialized.";
constexpr const char* kSpriteFileNotFound = "Sprite filename not found !";
constexpr const char* kOutputNull = "The specified output is NULL (0 value).";
constexpr const char* kNoDrawing = "There is no current 2D drawing object.";
constexpr const char* kNoWindow = "There is no current Window.";

}  // namespace sk::debug
