// The desktop keyboard's code table and the conversion of the programs' 8-bit texts.
#if __has_include(<SDL2/SDL_scancode.h>)

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "platform/sdl/cp1252.hpp"
#include "platform/sdl/key_codes.hpp"

namespace sk::platform::sdl {
namespace {

TEST(SdlKeyCodes, NoTwoKeysShareACodeUnlessTheyAreOnePhysicalKey) {
  std::map<int, SDL_Scancode> owner;
  std::set<SDL_Scancode> seen;
  for (const KeyCodeMapping& m : kKeyCodes) {
    SCOPED_TRACE("scancode " + std::to_string(m.scancode));
    EXPECT_NE(m.code, 0);
    EXPECT_TRUE(seen.insert(m.scancode).second) << "scancode listed twice";
    const auto [it, fresh] = owner.emplace(m.code, m.scancode);
    EXPECT_TRUE(fresh) << "code " << int(m.code) << " also belongs to "
                       << "scancode " << it->second;
  }
  for (const KeyCodeMapping& m : kSharedKeyCodes) {
    SCOPED_TRACE("scancode " + std::to_string(m.scancode));
    EXPECT_TRUE(seen.insert(m.scancode).second) << "scancode listed twice";
    EXPECT_EQ(owner.count(m.code), 1u) << "a shared code must name a key of the main table";
  }
}

TEST(SdlKeyCodes, TheWholeKeyboardHasItsCodes) {
  struct Case {
    SDL_Scancode scancode;
    int code;
  };
  // The lessons' keys, and the corners of each block of the keyboard.
  const Case cases[] = {
      {SDL_SCANCODE_ESCAPE, 1},
      {SDL_SCANCODE_UP, 200},
      {SDL_SCANCODE_LEFT, 203},
      {SDL_SCANCODE_RIGHT, 205},
      {SDL_SCANCODE_DOWN, 208},
      {SDL_SCANCODE_1, 2},
      {SDL_SCANCODE_0, 11},
      {SDL_SCANCODE_Q, 16},
      {SDL_SCANCODE_A, 30},
      {SDL_SCANCODE_Z, 44},
      {SDL_SCANCODE_M, 50},
      {SDL_SCANCODE_SPACE, 57},
      {SDL_SCANCODE_RETURN, 28},
      {SDL_SCANCODE_F1, 59},
      {SDL_SCANCODE_F10, 68},
      {SDL_SCANCODE_F11, 87},
      {SDL_SCANCODE_F12, 88},
      {SDL_SCANCODE_LSHIFT, 42},
      {SDL_SCANCODE_RSHIFT, 54},
      {SDL_SCANCODE_LCTRL, 29},
      {SDL_SCANCODE_RCTRL, 157},
      {SDL_SCANCODE_LALT, 56},
      {SDL_SCANCODE_RALT, 184},
      {SDL_SCANCODE_LGUI, 219},
      {SDL_SCANCODE_KP_0, 82},
      {SDL_SCANCODE_KP_9, 73},
      {SDL_SCANCODE_KP_ENTER, 156},
      {SDL_SCANCODE_KP_DIVIDE, 181},
      {SDL_SCANCODE_HOME, 199},
      {SDL_SCANCODE_PAGEDOWN, 209},
      {SDL_SCANCODE_INSERT, 210},
      {SDL_SCANCODE_DELETE, 211},
      {SDL_SCANCODE_NONUSBACKSLASH, 86},
      {SDL_SCANCODE_PRINTSCREEN, 183},
      {SDL_SCANCODE_PAUSE, 197},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kKeyCodeOfScancode[c.scancode], c.code) << "scancode " + std::to_string(c.scancode);
  }
  for (int s = SDL_SCANCODE_A; s <= SDL_SCANCODE_0; ++s) {
    EXPECT_NE(kKeyCodeOfScancode[s], 0) << "scancode " << s;
  }
  for (int s = SDL_SCANCODE_F1; s <= SDL_SCANCODE_F12; ++s) {
    EXPECT_NE(kKeyCodeOfScancode[s], 0) << "scancode " << s;
  }
  for (int s = SDL_SCANCODE_NUMLOCKCLEAR; s <= SDL_SCANCODE_KP_PERIOD; ++s) {
    EXPECT_NE(kKeyCodeOfScancode[s], 0) << "scancode " << s;
  }
  for (int s = SDL_SCANCODE_LCTRL; s <= SDL_SCANCODE_RGUI; ++s) {
    EXPECT_NE(kKeyCodeOfScancode[s], 0) << "scancode " << s;
  }
}

TEST(SdlKeyCodes, TranslatesTheStateOfHeldKeys) {
  std::uint8_t state[SDL_NUM_SCANCODES] = {};
  state[SDL_SCANCODE_ESCAPE] = 1;
  state[SDL_SCANCODE_UP] = 1;
  state[SDL_SCANCODE_NONUSHASH] = 1;
  std::uint8_t keys[256];
  std::fill(keys, keys + 256, 0x55);
  translate_keyboard(state, SDL_NUM_SCANCODES, keys);
  for (int code = 0; code < 256; ++code) {
    const bool down = code == 1 || code == 200 || code == 0x2B;
    EXPECT_EQ(keys[code], down ? 0x80 : 0) << code;
  }
}

TEST(Cp1252, ConvertsTheProgramsTextsToUtf8) {
  struct Case {
    const char* cp1252;
    const char* utf8;
  };
  const Case cases[] = {
      {"Konnte kein Vollbild erstellen ", "Konnte kein Vollbild erstellen "},
      {"Gr\xFC\xDF"
       "e",
       "Grüße"},
      {"\xC4\xD6\xDC\xE4\xF6\xFC", "ÄÖÜäöü"},
      {"\x80 \x84x\x93 \x85 \x96 \x99", "€ „x“ … – ™"},
      {"\x81\x8D\x8F\x90\x9D", "\u0081\u008D\u008F\u0090\u009D"},
      {"\xFF", "ÿ"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(cp1252_to_utf8(c.cp1252), c.utf8) << c.utf8;
}

}  // namespace
}  // namespace sk::platform::sdl

#endif
