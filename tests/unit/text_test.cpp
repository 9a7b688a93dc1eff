// The programs' texts: UTF-8 where valid, Windows-1252 for every other byte.
#include "text.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace sk::text
