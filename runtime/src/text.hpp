// The programs' texts: 8-bit strings that are UTF-8 where they are valid UTF-8 and Windows-1252
// everywhere else, so that a learner's UTF-8 source and a `\xFC` escape both mean what they say.
#pragma once

#include <string>
#include <string_view>

namespace sk::text {

// The text in UTF-8, for the platform's windows, boxes and the terminal: each valid UTF-8
// sequence as it is, each other byte as the Windows-1252 character of that value.
std::string to_utf8(std::string_view program_text);

// The text as single bytes of Windows-1252, for the built-in font: each valid UTF-8 sequence
// becomes the byte of its character, or `unknown` where Windows-1252 has none; every other byte
// stays as it is.
std::string to_cp1252(std::string_view program_text, char unknown);

}  // namespace sk::text
