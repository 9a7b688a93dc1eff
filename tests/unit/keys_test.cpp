// The one key table: its codes, the desktop's keys (SDL's scancodes) and the browser's
// (KeyboardEvent.code names) giving the same codes, and the keys of the headless script.
#include "platform/keys.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#if __has_include(<SDL2/SDL_scancode.h>)
#include <SDL2/SDL_scancode.h>
// Set just when SDL's scancode header is found. It switches on the test that compares SDL's keys
// with the browser's, so the remaining tests still build on a machine without SDL.
#define SPIELKURS_TEST_SDL_NAMES 1
#endif

namespace sk::platform::keys {
namespace {

// One pass over the table with three records: the first row seen for each code, the key ids, and
// the browser names. The order of the rows matters, because the first row with a code becomes its
// owner and a later one with the same code has to be nameless.
TEST(KeyTable, NoTwoKeysShareACodeUnlessTheyAreOnePhysicalKey) {
  std::map<int, const KeyRow*> owner;
  std::set<std::uint16_t> seen;
  // Holds strings rather than the table's char pointers, so two rows that spell the same name at
  // different addresses still collide.
  std::set<std::string> names;
  int shared = 0;
  for (const KeyRow& r : table()) {
    // A row without a browser name is traced by its key id, since a std::string must not be built
    // from a null pointer.
    SCOPED_TRACE(r.web ? r.web : "key " + std::to_string(r.key.id));
    EXPECT_NE(r.code, 0);
    EXPECT_TRUE(seen.insert(r.key.id).second) << "a place listed twice";
    if (r.web != nullptr) {
      EXPECT_TRUE(names.insert(r.web).second) << "a name listed twice";
    }
    // emplace leaves an existing entry alone, so owner keeps the first row for a code, and fresh
    // is false for a later row that repeats it.
    const auto [it, fresh] = owner.emplace(r.code, &r);
    if (!fresh) {
      // The second place of one physical key: no name of its own, after the main rows.
      EXPECT_EQ(r.web, nullptr) << "code " << int(r.code) << " belongs to two named keys";
      // Counts rows, not codes: three rows with one code would add two.
      ++shared;
    }
  }
  // The two extra places are those checked at the end of the SDL test: the non-US hash key, which
  // shares its code with Backslash, and the second mute key. Another alias row in the table needs
  // this number raised.
  EXPECT_EQ(shared, 2);
}

// Pins the numbers themselves. The SDL comparison below only shows that two routes to a code
// agree, so a wrong code in a row that both routes reach would pass there and fail here if the key
// is listed.
TEST(KeyTable, TheLessonsKeysAndEveryBlockHaveTheirCodes) {
  struct Case {
    const char* web;
    int code;
  };
  // Codes are decimal. Several keys differ from a partner by 128: Enter is 28 and NumpadEnter 156,
  // ControlLeft 29 and ControlRight 157, Numpad0 82 and Insert 210. Mixing up such a pair is an
  // easy slip when editing the table.
  const Case cases[] = {
      {"Escape", 1},         {"ArrowUp", 200},     {"ArrowLeft", 203},   {"ArrowRight", 205},
      {"ArrowDown", 208},    {"Digit1", 2},        {"Digit0", 11},       {"KeyQ", 16},
      {"KeyA", 30},          {"KeyZ", 44},         {"KeyM", 50},         {"Space", 57},
      {"Enter", 28},         {"F1", 59},           {"F10", 68},          {"F11", 87},
      {"F12", 88},           {"ShiftLeft", 42},    {"ShiftRight", 54},   {"ControlLeft", 29},
      {"ControlRight", 157}, {"AltLeft", 56},      {"AltRight", 184},    {"MetaLeft", 219},
      {"Numpad0", 82},       {"Numpad9", 73},      {"NumpadEnter", 156}, {"NumpadDivide", 181},
      {"Home", 199},         {"PageDown", 209},    {"Insert", 210},      {"Delete", 211},
      {"IntlBackslash", 86}, {"PrintScreen", 183}, {"Pause", 197},       {"WakeUp", 227},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(code_of(from_web_name(c.web)), c.code) << c.web;
  }
  // An unknown name and an empty Key both answer -1. Zero would not do as the answer for no key,
  // because Key::code(0) gives 0 back in the last test.
  EXPECT_EQ(code_of(from_web_name("NoSuchKey")), -1);
  EXPECT_EQ(code_of(Key{}), -1);
}

#ifdef SPIELKURS_TEST_SDL_NAMES
// Looks up each physical key twice, once by SDL scancode and once by browser name, and wants one
// code from both. The list is kept apart from the table on purpose of comparison: filling it from
// the table's rows would only compare the table with itself.
TEST(KeyTable, TheDesktopAndTheBrowserGiveEachKeyTheSameCode) {
  // Each physical key by SDL's name and by the browser's, written from the names alone.
  struct Pair {
    SDL_Scancode sdl;
    const char* web;
  };
  const Pair pairs[] = {
      {SDL_SCANCODE_ESCAPE, "Escape"},
      {SDL_SCANCODE_1, "Digit1"},
      {SDL_SCANCODE_2, "Digit2"},
      {SDL_SCANCODE_3, "Digit3"},
      {SDL_SCANCODE_4, "Digit4"},
      {SDL_SCANCODE_5, "Digit5"},
      {SDL_SCANCODE_6, "Digit6"},
      {SDL_SCANCODE_7, "Digit7"},
      {SDL_SCANCODE_8, "Digit8"},
      {SDL_SCANCODE_9, "Digit9"},
      {SDL_SCANCODE_0, "Digit0"},
      {SDL_SCANCODE_MINUS, "Minus"},
      {SDL_SCANCODE_EQUALS, "Equal"},
      {SDL_SCANCODE_BACKSPACE, "Backspace"},
      {SDL_SCANCODE_TAB, "Tab"},
      {SDL_SCANCODE_Q, "KeyQ"},
      {SDL_SCANCODE_W, "KeyW"},
      {SDL_SCANCODE_E, "KeyE"},
      {SDL_SCANCODE_R, "KeyR"},
      {SDL_SCANCODE_T, "KeyT"},
      {SDL_SCANCODE_Y, "KeyY"},
      {SDL_SCANCODE_U, "KeyU"},
      {SDL_SCANCODE_I, "KeyI"},
      {SDL_SCANCODE_O, "KeyO"},
      {SDL_SCANCODE_P, "KeyP"},
      {SDL_SCANCODE_LEFTBRACKET, "BracketLeft"},
      {SDL_SCANCODE_RIGHTBRACKET, "BracketRight"},
      {SDL_SCANCODE_RETURN, "Enter"},
      {SDL_SCANCODE_LCTRL, "ControlLeft"},
      {SDL_SCANCODE_A, "KeyA"},
      {SDL_SCANCODE_S, "KeyS"},
      {SDL_SCANCODE_D, "KeyD"},
      {SDL_SCANCODE_F, "KeyF"},
      {SDL_SCANCODE_G, "KeyG"},
      {SDL_SCANCODE_H, "KeyH"},
      {SDL_SCANCODE_J, "KeyJ"},
      {SDL_SCANCODE_K, "KeyK"},
      {SDL_SCANCODE_L, "KeyL"},
      {SDL_SCANCODE_SEMICOLON, "Semicolon"},
      {SDL_SCANCODE_APOSTROPHE, "Quote"},
      {SDL_SCANCODE_GRAVE, "Backquote"},
      {SDL_SCANCODE_LSHIFT, "ShiftLeft"},
      {SDL_SCANCODE_BACKSLASH, "Backslash"},
      {SDL_SCANCODE_Z, "KeyZ"},
      {SDL_SCANCODE_X, "KeyX"},
      {SDL_SCANCODE_C, "KeyC"},
      {SDL_SCANCODE_V, "KeyV"},
      {SDL_SCANCODE_B, "KeyB"},
      {SDL_SCANCODE_N, "KeyN"},
      {SDL_SCANCODE_M, "KeyM"},
      {SDL_SCANCODE_COMMA, "Comma"},
      {SDL_SCANCODE_PERIOD, "Period"},
      {SDL_SCANCODE_SLASH, "Slash"},
      {SDL_SCANCODE_RSHIFT, "ShiftRight"},
      {SDL_SCANCODE_LALT, "AltLeft"},
      {SDL_SCANCODE_SPACE, "Space"},
      {SDL_SCANCODE_CAPSLOCK, "CapsLock"},
      {SDL_SCANCODE_NONUSBACKSLASH, "IntlBackslash"},
      {SDL_SCANCODE_RCTRL, "ControlRight"},
      {SDL_SCANCODE_RALT, "AltRight"},
      {SDL_SCANCODE_LGUI, "MetaLeft"},
      {SDL_SCANCODE_RGUI, "MetaRight"},
      {SDL_SCANCODE_APPLICATION, "ContextMenu"},
      {SDL_SCANCODE_F1, "F1"},
      {SDL_SCANCODE_F2, "F2"},
      {SDL_SCANCODE_F3, "F3"},
      {SDL_SCANCODE_F4, "F4"},
      {SDL_SCANCODE_F5, "F5"},
      {SDL_SCANCODE_F6, "F6"},
      {SDL_SCANCODE_F7, "F7"},
      {SDL_SCANCODE_F8, "F8"},
      {SDL_SCANCODE_F9, "F9"},
      {SDL_SCANCODE_F10, "F10"},
      {SDL_SCANCODE_F11, "F11"},
      {SDL_SCANCODE_F12, "F12"},
      {SDL_SCANCODE_F13, "F13"},
      {SDL_SCANCODE_F14, "F14"},
      {SDL_SCANCODE_F15, "F15"},
      {SDL_SCANCODE_PRINTSCREEN, "PrintScreen"},
      {SDL_SCANCODE_SCROLLLOCK, "ScrollLock"},
      {SDL_SCANCODE_PAUSE, "Pause"},
      {SDL_SCANCODE_INSERT, "Insert"},
      {SDL_SCANCODE_HOME, "Home"},
      {SDL_SCANCODE_PAGEUP, "PageUp"},
      {SDL_SCANCODE_DELETE, "Delete"},
      {SDL_SCANCODE_END, "End"},
      {SDL_SCANCODE_PAGEDOWN, "PageDown"},
      {SDL_SCANCODE_UP, "ArrowUp"},
      {SDL_SCANCODE_LEFT, "ArrowLeft"},
      {SDL_SCANCODE_RIGHT, "ArrowRight"},
      {SDL_SCANCODE_DOWN, "ArrowDown"},
      {SDL_SCANCODE_NUMLOCKCLEAR, "NumLock"},
      {SDL_SCANCODE_KP_DIVIDE, "NumpadDivide"},
      {SDL_SCANCODE_KP_MULTIPLY, "NumpadMultiply"},
      {SDL_SCANCODE_KP_MINUS, "NumpadSubtract"},
      {SDL_SCANCODE_KP_PLUS, "NumpadAdd"},
      {SDL_SCANCODE_KP_ENTER, "NumpadEnter"},
      {SDL_SCANCODE_KP_7, "Numpad7"},
      {SDL_SCANCODE_KP_8, "Numpad8"},
      {SDL_SCANCODE_KP_9, "Numpad9"},
      {SDL_SCANCODE_KP_4, "Numpad4"},
      {SDL_SCANCODE_KP_5, "Numpad5"},
      {SDL_SCANCODE_KP_6, "Numpad6"},
      {SDL_SCANCODE_KP_1, "Numpad1"},
      {SDL_SCANCODE_KP_2, "Numpad2"},
      {SDL_SCANCODE_KP_3, "Numpad3"},
      {SDL_SCANCODE_KP_0, "Numpad0"},
      {SDL_SCANCODE_KP_PERIOD, "NumpadDecimal"},
      {SDL_SCANCODE_KP_EQUALS, "NumpadEqual"},
      {SDL_SCANCODE_KP_COMMA, "NumpadComma"},
      {SDL_SCANCODE_INTERNATIONAL1, "IntlRo"},
      {SDL_SCANCODE_INTERNATIONAL2, "KanaMode"},
      {SDL_SCANCODE_INTERNATIONAL3, "IntlYen"},
      {SDL_SCANCODE_INTERNATIONAL4, "Convert"},
      {SDL_SCANCODE_INTERNATIONAL5, "NonConvert"},
      {SDL_SCANCODE_AUDIOPREV, "MediaTrackPrevious"},
      {SDL_SCANCODE_AUDIONEXT, "MediaTrackNext"},
      {SDL_SCANCODE_MUTE, "AudioVolumeMute"},
      {SDL_SCANCODE_CALCULATOR, "LaunchApp2"},
      {SDL_SCANCODE_AUDIOPLAY, "MediaPlayPause"},
      {SDL_SCANCODE_AUDIOSTOP, "MediaStop"},
      {SDL_SCANCODE_VOLUMEDOWN, "AudioVolumeDown"},
      {SDL_SCANCODE_VOLUMEUP, "AudioVolumeUp"},
      {SDL_SCANCODE_AC_HOME, "BrowserHome"},
      {SDL_SCANCODE_POWER, "Power"},
      {SDL_SCANCODE_SLEEP, "Sleep"},
      {SDL_SCANCODE_AC_SEARCH, "BrowserSearch"},
      {SDL_SCANCODE_AC_BOOKMARKS, "BrowserFavorites"},
      {SDL_SCANCODE_AC_REFRESH, "BrowserRefresh"},
      {SDL_SCANCODE_AC_STOP, "BrowserStop"},
      {SDL_SCANCODE_AC_FORWARD, "BrowserForward"},
      {SDL_SCANCODE_AC_BACK, "BrowserBack"},
      {SDL_SCANCODE_COMPUTER, "LaunchApp1"},
      {SDL_SCANCODE_MAIL, "LaunchMail"},
      {SDL_SCANCODE_MEDIASELECT, "MediaSelect"},
  };
  // Collects the names that were compared, for the check in the other direction after the loop.
  std::set<std::string> paired;
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.web);
    const int desktop = code_of(Key::scancode(p.sdl));
    // Needed before the comparison: if neither side knew the key, both would give -1 and the
    // equality alone would pass.
    EXPECT_GT(desktop, 0);
    EXPECT_EQ(code_of(from_web_name(p.web)), desktop);
    paired.insert(p.web);
  }
  // Every key the browser names is in the list above, so that a new row is checked too.
  for (const KeyRow& r : table()) {
    // Rows without a name are skipped, and the null test has to come first because the string is
    // built from the pointer. WakeUp has no SDL partner in the list, and its code 227 is checked
    // in the test above. A new named row fails here until a pair is added for it.
    if (r.web != nullptr && std::string(r.web) != "WakeUp") {
      EXPECT_EQ(paired.count(r.web), 1u) << r.web;
    }
  }
  // The second places of one physical key.
  EXPECT_EQ(code_of(Key::scancode(SDL_SCANCODE_NONUSHASH)), code_of(from_web_name("Backslash")));
  // This place has no browser name of its own in the list, so it is compared through the name of
  // the key whose code it shares.
  EXPECT_EQ(code_of(Key::scancode(SDL_SCANCODE_AUDIOMUTE)),
            code_of(from_web_name("AudioVolumeMute")));
}
#endif

TEST(KeyTable, ScriptsNameKeysByCodeAndWindowsByVirtualKey) {
  // Key::code has to carry every number from 0 to 255 unchanged, even one that no row has: 0 is
  // such a number, since the first test refuses it as a row's code.
  for (int code = 0; code < 256; ++code) EXPECT_EQ(code_of(Key::code(code)), code);
  // The arguments are Windows virtual-key numbers, not the codes used elsewhere in this file: 9 is
  // Tab and 0x79 is F10.
  EXPECT_EQ(from_vk(9), kTab);
  EXPECT_EQ(from_vk(0x79), kF10);
  // Windows numbers the letter keys by their capital letters, so 'A' is 65, and it must reach the
  // same code 30 that KeyA has above.
  EXPECT_EQ(code_of(from_vk('A')), 30);
  // A virtual key without a counterpart gives the empty Key, which code_of turns into -1.
  EXPECT_EQ(from_vk(0), Key{});
  EXPECT_EQ(from_vk(0xFF), Key{});
}

}  // namespace
}  // namespace sk::platform::keys
