// The one key table: every key's place on the keyboard (platform::Key), its keyboard code (what
// KeyboardPushed takes), the browser's KeyboardEvent.code name and the Windows virtual-key code.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/terms.hpp"

namespace sk::platform::keys {

struct KeyRow {
  Key key;            // SDL's scancode numbering: the USB HID usage for the standard keys
  std::uint8_t code;  // the keyboard snapshot's code (PC scan code; extended keys + 128)
  std::uint8_t vk;    // the Windows virtual-key code of window key messages; 0 for none
  char32_t typed;     // what the key types by itself on a US layout; 0 when it types nothing
  const char* web;    // KeyboardEvent.code; nullptr where the browser has no name of its own
};

// Every known key, one row each; a code appears in one row only, but for a physical key that is
// known by two places (the ISO key left of Enter, an older mute key), listed after the main rows.
std::span<const KeyRow> table();

// The keyboard code of `key` (0 to 255), -1 when it has none.
int code_of(Key key);
// The key with that KeyboardEvent.code name; the unknown key (id 0) for any other name.
Key from_web_name(std::string_view name);
// The key with that Windows virtual-key code; the unknown key for any other code.
Key from_vk(int vk);
// The row of `key` (for a key named by its code, the row of that code), or nullptr.
const KeyRow* row_of(Key key);

// Keys the runtime's rules name.
constexpr Key kTab = Key::scancode(43);
constexpr Key kF10 = Key::scancode(67);

}  // namespace sk::platform::keys
