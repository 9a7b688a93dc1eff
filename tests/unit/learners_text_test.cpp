// Texts as a learner types them: UTF-8 from the source file and Windows-1252 bytes mean the same,
// on the screen (PrintText) and in a message box (ShowMessage), and a malformed byte stays a byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raster/font.hpp"
#include "runtime_fixture.hpp"
#include "state/display.hpp"

namespace sk {
namespace {

// The headless platform, keeping the boxes it was asked to show.
class BoxRecorder : public platform::headless::HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  int show_message(const platform::MessageBox& box) override {
    boxes.push_back(box);
    return 1;
  }
  std::vector<platform::MessageBox> boxes;
};

class LearnersText : public test::RuntimeFixture<BoxRecorder> {
 protected:
  // Writes `text` at the top left of a green back buffer, black on white.
  void print(const char* text) {
    ClearDisplay(0, 255, 0);
    BeginDrawing(ScreenOutput());
    PrintText(text);
    EndDrawing();
  }
  // The back buffer holds exactly these glyphs at the top left, and green after them.
  void expect_glyphs(const std::vector<unsigned char>& codes) {
    const SurfaceView back = display::back_buffer();
    for (std::size_t i = 0; i < codes.size(); ++i) {
      const std::uint8_t* rows = raster::glyph_rows(codes[i]);
      for (int y = 0; y < raster::kFontHeight; ++y) {
        for (int x = 0; x < raster::kGlyphWidth; ++x) {
          const bool ink = (rows[y] >> (7 - x)) & 1;
          const int at = static_cast<int>(i) * raster::kGlyphWidth + x;
          ASSERT_EQ(get_pixel(back, at, y), ink ? 0u : 0xFFFFFFu)
              << "glyph " << i << " (code " << int(codes[i]) << ") at " << x << "," << y;
        }
      }
    }
    const int end = static_cast<int>(codes.size()) * raster::kGlyphWidth;
    for (int y = 0; y < raster::kFontHeight; ++y) ASSERT_EQ(get_pixel(back, end, y), 0x00FF00u);
  }
};

TEST_F(LearnersText, PrintTextShowsUtf8AndWindows1252Alike) {
  start_runtime("", 32);
  const std::vector<unsigned char> gruesse = {'G', 'r', 0xFC, 0xDF, 'e'};
  print("Grüße");  // this file is UTF-8: "ü" and "ß" are two bytes each
  expect_glyphs(gruesse);
  print(
      "Gr\xFC\xDF"
      "e");  // a Windows-1252 source, or escapes
  expect_glyphs(gruesse);
  print("€ “x”");
  expect_glyphs({0x80, ' ', 0x93, 'x', 0x94});
}

TEST_F(LearnersText, BytesThatAreNotUtf8StayWindows1252AndUnknownCharactersShowABox) {
  start_runtime("", 32);
  struct Case {
    const char* text;
    std::vector<unsigned char> glyphs;
  };
  const Case cases[] = {
      {"\xC3(", {0xC3, '('}},                // a lead byte without its continuation
      {"\xC0\xAF", {0xC0, 0xAF}},            // an overlong form
      {"a\xBC", {'a', 0xBC}},                // a lone continuation byte
      {"\xED\xA0\x80", {0xED, 0xA0, 0x80}},  // a surrogate
      {"\xE2\x82", {0xE2, 0x82}},            // cut short at the end
      {"\U0001F600!", {0x7F, '!'}},          // no such character in the font: the placeholder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    print(c.text);
    expect_glyphs(c.glyphs);
  }
}

TEST_F(LearnersText, TheTextPositionMovesOnByCharactersNotBytes) {
  start_runtime("", 32);
  ClearDisplay(0, 255, 0);
  BeginDrawing(ScreenOutput());
  PrintText("Grüße");
  PrintText("!");
  EndDrawing();
  expect_glyphs({'G', 'r', 0xFC, 0xDF, 'e', '!'});
}

TEST_F(LearnersText, ShowMessageGivesTheBoxUtf8FromEitherForm) {
  BoxRecorder& p = start_runtime("", 32);
  ShowMessage("Hallo", "Schöne Grüße", 0);
  ShowMessage("Hallo",
              "Sch\xF6ne Gr\xFC\xDF"
              "e",
              0);
  ShowMessage("Gr\xC3(", "\xFC\xC3", 0);
  ASSERT_EQ(p.boxes.size(), 3u);
  EXPECT_EQ(p.boxes[0].title, "Hallo");
  EXPECT_EQ(p.boxes[0].text, "Schöne Grüße");
  EXPECT_EQ(p.boxes[1].text, "Schöne Grüße");
  EXPECT_EQ(p.boxes[2].title, "GrÃ(");
  EXPECT_EQ(p.boxes[2].text, "üÃ");
}

}  // namespace
}  // namespace sk
