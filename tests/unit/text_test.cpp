// The programs' texts: UTF-8 where valid, Windows-1252 for every other byte.
#include "text/text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace sk::text {
namespace {

TEST(Text, ToUtf8KeepsUtf8AndReadsOtherBytesAsWindows1252) {
  struct Case {
    const char* program;
    const char* utf8;
  };
  const Case cases[] = {
      {"Konnte kein Vollbild erstellen ", "Konnte kein Vollbild erstellen "},
      {"Gr\xFC\xDF"
       "e",
       "Grüße"},
      {"Grüße", "Grüße"},  // a UTF-8 source
      {"\xC4\xD6\xDC\xE4\xF6\xFC", "ÄÖÜäöü"},
      {"\x80 \x84x\x93 \x85 \x96 \x99", "€ „x“ … – ™"},
      {"\x81\x8D\x8F\x90\x9D", "\u0081\u008D\u008F\u0090\u009D"},
      {"\xFF", "ÿ"},
      // Malformed sequences: a lead byte without its continuation, an overlong form, a lone
      // continuation byte, a surrogate; each byte as Windows-1252.
      {"\xC3(", "Ã("},
      {"\xC0\xAF", "À¯"},
      {"\xBC", "¼"},
      {"\xED\xA0\x80", "í\u00A0€"},
      {"\xF0\x9F\x98\x80", "\U0001F600"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(to_utf8(c.program), c.utf8) << c.utf8;
}

TEST(Text, ToCp1252GivesTheFontsBytes) {
  EXPECT_EQ(to_cp1252("Grüße", '?'),
            "Gr\xFC\xDF"
            "e");
  EXPECT_EQ(to_cp1252("Gr\xFC\xDF"
                      "e",
                      '?'),
            "Gr\xFC\xDF"
            "e");
  EXPECT_EQ(to_cp1252("€ “x”", '?'), "\x80 \x93x\x94");
  EXPECT_EQ(to_cp1252("\U0001F600 ok", '?'), "? ok");
  EXPECT_EQ(to_cp1252("\xC3(", '?'), "\xC3(");
}

TEST(Text, ForTerminalEscapesControlsAndKeepsLineBreaksWhereAsked) {
  struct Case {
    const char* text;
    const char* lines;  // line breaks kept
    const char* one;    // on one line
  };
  const Case cases[] = {
      {"Hallo Welt!", "Hallo Welt!", "Hallo Welt!"},
      // A title-setting sequence and a colour: nothing reaches the terminal as a command.
      {"\x1b]0;weg\x07", "\\x1b]0;weg\\x07", "\\x1b]0;weg\\x07"},
      {"\x1b[31mrot", "\\x1b[31mrot", "\\x1b[31mrot"},
      {"a\nb\r\nc", "a\nb\nc", "a b c"},
      {"a\rb", "a\\x0db", "a\\x0db"},  // a lone carriage return would overwrite the line
      {"\tx\x7f", "\tx\\x7f", "\tx\\x7f"},
      // C1 controls as UTF-8 (CSI, NEL) and as the raw bytes an 8-bit terminal obeys.
      {"\u009b2J\u0085", "\\u009b2J\\u0085", "\\u009b2J\\u0085"},
      {"\x9b"
       "2J",
       "\\x9b2J", "\\x9b2J"},
      {"Grüße € \\pfad", "Grüße € \\pfad", "Grüße € \\pfad"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(for_terminal(c.text, true), c.lines) << c.lines;
    EXPECT_EQ(for_terminal(c.text, false), c.one) << c.one;
  }
}

TEST(Text, CutKeepsWholeCharactersAndEndsInAnEllipsis) {
  struct Case {
    std::string text;
    std::size_t most;
    std::string cut;
  };
  const Case cases[] = {
      {"abc", 3, "abc"},
      {"abcd", 3, "ab…"},
      {"äöüß", 4, "äöüß"},
      {"äöüß", 3, "äö…"},  // two bytes each: never half a character
      {"\U0001F600\U0001F600", 1, "…"},
      {"", 1, ""},
      {std::string(1 << 20, 'x'), 4000, std::string(3999, 'x') + "…"},
  };
  for (const Case& c : cases) {
    const std::string got = cut(c.text, c.most);
    EXPECT_EQ(got, c.cut) << c.text.substr(0, 20) << " to " << c.most;
    EXPECT_LE(characters(got), c.most);
  }
}

}  // namespace
}  // namespace sk::text
