// The one key table, and the lookups the runtime and the backends make in it.
#include "platform/keys.hpp"

namespace sk::platform::keys {

namespace {

constexpr KeyRow kRows[] = {
    // Main block, row by row.
    {Key::scancode(41), 0x01, 0x1B, 0, "Escape"},
    {Key::scancode(30), 0x02, 0x31, U'1', "Digit1"},
    {Key::scancode(31), 0x03, 0x32, U'2', "Digit2"},
    {Key::scancode(32), 0x04, 0x33, U'3', "Digit3"},
    {Key::scancode(33), 0x05, 0x34, U'4', "Digit4"},
    {Key::scancode(34), 0x06, 0x35, U'5', "Digit5"},
    {Key::scancode(35), 0x07, 0x36, U'6', "Digit6"},
    {Key::scancode(36), 0x08, 0x37, U'7', "Digit7"},
    {Key::scancode(37), 0x09, 0x38, U'8', "Digit8"},
    {Key::scancode(38), 0x0A, 0x39, U'9', "Digit9"},
    {Key::scancode(39), 0x0B, 0x30, U'0', "Digit0"},
    {Key::scancode(45), 0x0C, 0xBD, U'-', "Minus"},
    {Key::scancode(46), 0x0D, 0xBB, U'=', "Equal"},
    {Key::scancode(42), 0x0E, 0x08, 0, "Backspace"},
    {Key::scancode(43), 0x0F, 0x09, 0, "Tab"},
    {Key::scancode(20), 0x10, 0x51, U'q', "KeyQ"},
    {Key::scancode(26), 0x11, 0x57, U'w', "KeyW"},
    {Key::scancode(8), 0x12, 0x45, U'e', "KeyE"},
    {Key::scancode(21), 0x13, 0x52, U'r', "KeyR"},
    {Key::scancode(23), 0x14, 0x54, U't', "KeyT"},
    {Key::scancode(28), 0x15, 0x59, U'y', "KeyY"},
    {Key::scancode(24), 0x16, 0x55, U'u', "KeyU"},
    {Key::scancode(12), 0x17, 0x49, U'i', "KeyI"},
    {Key::scancode(18), 0x18, 0x4F, U'o', "KeyO"},
    {Key::scancode(19), 0x19, 0x50, U'p', "KeyP"},
    {Key::scancode(47), 0x1A, 0xDB, U'[', "BracketLeft"},
    {Key::scancode(48), 0x1B, 0xDD, U']', "BracketRight"},
    {Key::scancode(40), 0x1C, 0x0D, 0, "Enter"},
    {Key::scancode(224), 0x1D, 0xA2, 0, "ControlLeft"},
    {Key::scancode(4), 0x1E, 0x41, U'a', "KeyA"},
    {Key::scancode(22), 0x1F, 0x53, U's', "KeyS"},
    {Key::scancode(7), 0x20, 0x44, U'd', "KeyD"},
    {Key::scancode(9), 0x21, 0x46, U'f', "KeyF"},
    {Key::scancode(10), 0x22, 0x47, U'g', "KeyG"},
    {Key::scancode(11), 0x23, 0x48, U'h', "KeyH"},
    {Key::scancode(13), 0x24, 0x4A, U'j', "KeyJ"},
    {Key::scancode(14), 0x25, 0x4B, U'k', "KeyK"},
    {Key::scancode(15), 0x26, 0x4C, U'l', "KeyL"},
    {Key::scancode(51), 0x27, 0xBA, U';', "Semicolon"},
    {Key::scancode(52), 0x28, 0xDE, U'\'', "Quote"},
    {Key::scancode(53), 0x29, 0xC0, U'`', "Backquote"},
    {Key::scancode(225), 0x2A, 0xA0, 0, "ShiftLeft"},
    {Key::scancode(49), 0x2B, 0xDC, U'\\', "Backslash"},
    {Key::scancode(29), 0x2C, 0x5A, U'z', "KeyZ"},
    {Key::scancode(27), 0x2D, 0x58, U'x', "KeyX"},
    {Key::scancode(6), 0x2E, 0x43, U'c', "KeyC"},
    {Key::scancode(25), 0x2F, 0x56, U'v', "KeyV"},
    {Key::scancode(5), 0x30, 0x42, U'b', "KeyB"},
    {Key::scancode(17), 0x31, 0x4E, U'n', "KeyN"},
    {Key::scancode(16), 0x32, 0x4D, U'm', "KeyM"},
    {Key::scancode(54), 0x33, 0xBC, U',', "Comma"},
    {Key::scancode(55), 0x34, 0xBE, U'.', "Period"},
    {Key::scancode(56), 0x35, 0xBF, U'/', "Slash"},
    {Key::scancode(229), 0x36, 0xA1, 0, "ShiftRight"},
    {Key::scancode(226), 0x38, 0xA4, 0, "AltLeft"},
    {Key::scancode(44), 0x39, 0x20, U' ', "Space"},
    {Key::scancode(57), 0x3A, 0x14, 0, "CapsLock"},
    {Key::scancode(100), 0x56, 0xE2, U'<', "IntlBackslash"},
    {Key::scancode(228), 0x9D, 0xA3, 0, "ControlRight"},
    {Key::scancode(230), 0xB8, 0xA5, 0, "AltRight"},
    {Key::scancode(227), 0xDB, 0x5B, 0, "MetaLeft"},
    {Key::scancode(231), 0xDC, 0x5C, 0, "MetaRight"},
    {Key::scancode(101), 0xDD, 0x5D, 0, "ContextMenu"},

    // Function keys.
    {Key::scancode(58), 0x3B, 0x70, 0, "F1"},
    {Key::scancode(59), 0x3C, 0x71, 0, "F2"},
    {Key::scancode(60), 0x3D, 0x72, 0, "F3"},
    {Key::scancode(61), 0x3E, 0x73, 0, "F4"},
    {Key::scancode(62), 0x3F, 0x74, 0, "F5"},
    {Key::scancode(63), 0x40, 0x75, 0, "F6"},
    {Key::scancode(64), 0x41, 0x76, 0, "F7"},
    {Key::scancode(65), 0x42, 0x77, 0, "F8"},
    {Key::scancode(66), 0x43, 0x78, 0, "F9"},
    {Key::scancode(67), 0x44, 0x79, 0, "F10"},
    {Key::scancode(68), 0x57, 0x7A, 0, "F11"},
    {Key::scancode(69), 0x58, 0x7B, 0, "F12"},
    {Key::scancode(104), 0x64, 0x7C, 0, "F13"},
    {Key::scancode(105), 0x65, 0x7D, 0, "F14"},
    {Key::scancode(106), 0x66, 0x7E, 0, "F15"},

    // The block above the cursor keys.
    {Key::scancode(70), 0xB7, 0x2C, 0, "PrintScreen"},
    {Key::scancode(71), 0x46, 0x91, 0, "ScrollLock"},
    {Key::scancode(72), 0xC5, 0x13, 0, "Pause"},
    {Key::scancode(73), 0xD2, 0x2D, 0, "Insert"},
    {Key::scancode(74), 0xC7, 0x24, 0, "Home"},
    {Key::scancode(75), 0xC9, 0x21, 0, "PageUp"},
    {Key::scancode(76), 0xD3, 0x2E, 0, "Delete"},
    {Key::scancode(77), 0xCF, 0x23, 0, "End"},
    {Key::scancode(78), 0xD1, 0x22, 0, "PageDown"},

    // Cursor keys.
    {Key::scancode(82), 0xC8, 0x26, 0, "ArrowUp"},
    {Key::scancode(80), 0xCB, 0x25, 0, "ArrowLeft"},
    {Key::scancode(79), 0xCD, 0x27, 0, "ArrowRight"},
    {Key::scancode(81), 0xD0, 0x28, 0, "ArrowDown"},

    // Keypad.
    {Key::scancode(83), 0x45, 0x90, 0, "NumLock"},
    {Key::scancode(84), 0xB5, 0x6F, U'/', "NumpadDivide"},
    {Key::scancode(85), 0x37, 0x6A, U'*', "NumpadMultiply"},
    {Key::scancode(86), 0x4A, 0x6D, U'-', "NumpadSubtract"},
    {Key::scancode(87), 0x4E, 0x6B, U'+', "NumpadAdd"},
    {Key::scancode(88), 0x9C, 0x00, 0, "NumpadEnter"},
    {Key::scancode(95), 0x47, 0x67, U'7', "Numpad7"},
    {Key::scancode(96), 0x48, 0x68, U'8', "Numpad8"},
    {Key::scancode(97), 0x49, 0x69, U'9', "Numpad9"},
    {Key::scancode(92), 0x4B, 0x64, U'4', "Numpad4"},
    {Key::scancode(93), 0x4C, 0x65, U'5', "Numpad5"},
    {Key::scancode(94), 0x4D, 0x66, U'6', "Numpad6"},
    {Key::scancode(89), 0x4F, 0x61, U'1', "Numpad1"},
    {Key::scancode(90), 0x50, 0x62, U'2', "Numpad2"},
    {Key::scancode(91), 0x51, 0x63, U'3', "Numpad3"},
    {Key::scancode(98), 0x52, 0x60, U'0', "Numpad0"},
    {Key::scancode(99), 0x53, 0x6E, U'.', "NumpadDecimal"},
    {Key::scancode(103), 0x8D, 0x00, U'=', "NumpadEqual"},
    {Key::scancode(133), 0xB3, 0x6C, U',', "NumpadComma"},

    // Keys of Japanese and Brazilian keyboards.
    {Key::scancode(135), 0x73, 0xC1, 0, "IntlRo"},
    {Key::scancode(136), 0x70, 0x15, 0, "KanaMode"},
    {Key::scancode(137), 0x7D, 0x00, 0, "IntlYen"},
    {Key::scancode(138), 0x79, 0x1C, 0, "Convert"},
    {Key::scancode(139), 0x7B, 0x1D, 0, "NonConvert"},

    // Media, browser and power keys; WakeUp has no place of its own on the desktop.
    {Key::scancode(259), 0x90, 0xB1, 0, "MediaTrackPrevious"},
    {Key::scancode(258), 0x99, 0xB0, 0, "MediaTrackNext"},
    {Key::scancode(127), 0xA0, 0xAD, 0, "AudioVolumeMute"},
    {Key::scancode(266), 0xA1, 0xB7, 0, "LaunchApp2"},
    {Key::scancode(261), 0xA2, 0xB3, 0, "MediaPlayPause"},
    {Key::scancode(260), 0xA4, 0xB2, 0, "MediaStop"},
    {Key::scancode(129), 0xAE, 0xAE, 0, "AudioVolumeDown"},
    {Key::scancode(128), 0xB0, 0xAF, 0, "AudioVolumeUp"},
    {Key::scancode(269), 0xB2, 0xAC, 0, "BrowserHome"},
    {Key::scancode(102), 0xDE, 0x00, 0, "Power"},
    {Key::scancode(282), 0xDF, 0x5F, 0, "Sleep"},
    {Key::code(0xE3), 0xE3, 0x00, 0, "WakeUp"},
    {Key::scancode(268), 0xE5, 0xAA, 0, "BrowserSearch"},
    {Key::scancode(274), 0xE6, 0xAB, 0, "BrowserFavorites"},
    {Key::scancode(273), 0xE7, 0xA8, 0, "BrowserRefresh"},
    {Key::scancode(272), 0xE8, 0xA9, 0, "BrowserStop"},
    {Key::scancode(271), 0xE9, 0xA7, 0, "BrowserForward"},
    {Key::scancode(270), 0xEA, 0xA6, 0, "BrowserBack"},
    {Key::scancode(267), 0xEB, 0xB6, 0, "LaunchApp1"},
    {Key::scancode(265), 0xEC, 0xB4, 0, "LaunchMail"},
    {Key::scancode(263), 0xED, 0xB5, 0, "MediaSelect"},

    // One physical key known by two places: the ISO key left of Enter is the ANSI backslash
    // key, and SDL has an older name of the mute key.
    {Key::scancode(50), 0x2B, 0x00, 0, nullptr},
    {Key::scancode(262), 0xA0, 0x00, 0, nullptr},
};

}  // namespace

std::span<const KeyRow> table() {
  return kRows;
}

const KeyRow* row_of(Key key) {
  const bool by_code = key.id >= Key::kByCode;
  for (const KeyRow& r : kRows) {
    if (by_code ? r.code == key.id - Key::kByCode : r.key == key) return &r;
  }
  return nullptr;
}

int code_of(Key key) {
  if (key.id >= Key::kByCode) return key.id - Key::kByCode;
  const KeyRow* r = row_of(key);
  return r != nullptr ? r->code : -1;
}

Key from_web_name(std::string_view name) {
  for (const KeyRow& r : kRows) {
    if (r.web != nullptr && name == r.web) return r.key;
  }
  return Key{};
}

Key from_vk(int vk) {
  if (vk <= 0) return Key{};
  for (const KeyRow& r : kRows) {
    if (r.vk == vk) return r.key;
  }
  return Key{};
}

}  // namespace sk::platform::keys
