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

// UTF-8 text (as to_utf8 gives it) for a terminal: control characters shown as escapes instead
// of reaching the terminal as commands, `\x1b` for ESC and `\u009b` for the C1 controls; a line
// break (\n or \r\n) stays one where `line_breaks` says so and is a space otherwise, a tab
// stays a tab.
std::string for_terminal(std::string_view utf8, bool line_breaks);

// The number of characters of UTF-8 text.
std::size_t characters(std::string_view utf8);

// UTF-8 text cut to at most `most` characters (`most` >= 1), never inside a character; a cut
// text ends in "…" (which counts).
std::string cut(std::string_view utf8, std::size_t most);

}  // namespace sk::text
