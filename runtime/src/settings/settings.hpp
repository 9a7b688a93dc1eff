// The runtime's settings: SPIELKURS_* environment variables, read and checked one way everywhere.
#pragma once

#include <initializer_list>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace sk::settings {

// Every malformed setting ends the program with this status, before the program's first step.
constexpr int kBadSettingStatus = 2;

// Says "spielkurs: <what>" on standard error and exits with kBadSettingStatus.
[[noreturn]] void refuse(const std::string& what);

// The setting's value, or nothing when it is unset or empty. Every read of the environment goes
// through here, the variables of the libraries beneath a backend (DISPLAY, SDL_*) too.
std::optional<std::string> get(const char* name);
// True when the variable is set and not empty.
bool is_set(const char* name);

// A whole decimal number of 32 bits: an optional minus sign and digits, nothing else (no blanks,
// no plus sign). The input script and every numeric setting are read with it.
std::optional<int> parse_int(std::string_view text);

// `value` when it is one of `known`, else refuses the setting `name` with the list of known ones.
std::string one_of(const char* name, const std::string& value,
                   std::initializer_list<std::string_view> known);

// A setting that switches something on or off: 1 or 0, anything else refused; `unset` when it is
// not given.
bool switch_on(const char* name, bool unset);

// Says in one line on standard error which of the settings `names` are given although `where` does
// not use them (nothing when none is); the program goes on.
void say_unused(std::span<const char* const> names, const std::string& where);

// The lesson's name as a session gives it: SPIELKURS_LESSON when set, else the program file's
// own name without the folder.
std::string lesson_name();

// SPIELKURS_SEED: the seed of chance for a program that sets none (any 32-bit whole number), or
// nothing when unset; a malformed one is refused.
std::optional<int> seed();

// Steps that SPIELKURS_FAIL can make fail, for tests of the failure paths.
namespace fault {
constexpr std::string_view kInitSprite = "init-sprite";
constexpr std::string_view kInitKeyboard = "init-keyboard";
constexpr std::string_view kOpenDisplay = "open-display";
constexpr std::string_view kEffectsBuffer = "effects-buffer";
constexpr std::string_view kOpenWindow = "open-window";
}  // namespace fault

// True when SPIELKURS_FAIL names `step` (read once; an unknown name is refused).
bool should_fail(std::string_view step);
// Replaces the steps that fail (in-process tests).
void set_faults(std::set<std::string> steps);

}  // namespace sk::settings
