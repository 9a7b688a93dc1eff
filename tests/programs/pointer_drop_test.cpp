// pointer_drop, the real program on the headless platform, driven by a script of pointer lines:
// every frame against the picture the rules give: the image under the pointer, a copy for each
// click (a press, however long held; none while outside; none past the twelfth), and the frames'
// colour chosen by the wheel, both ways round.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "raster/raster.hpp"
#include "support.hpp"

namespace sk::test {
namespace {

constexpr int kEscape = 1;
constexpr std::uint32_t kColours[] = {0xFFFFFF, 0xFF5050, 0x50DC50, 0x5A8CFF};
const char* const kNames[] = {"WEISS", "ROT", "GRUEN", "BLAU"};

// The fixture image: a pattern with key-coloured (0) holes and a key-coloured edge.
Surface fixture() {
  Surface s = solid(64, 64, 0);
  for (int y = 1; y < 63; ++y) {
    for (int x = 1; x < 63; ++x) {
      if ((x * 7 + y) % 9 != 0)
        put_pixel(s.view(), x, y, 0x203040u + static_cast<std::uint32_t>(x * 0x300 + y * 2));
    }
  }
  return s;
}

void keyed(const SurfaceView& on, const Surface& sprite, int x, int y) {
  for (int sy = 0; sy < 64; ++sy) {
    for (int sx = 0; sx < 64; ++sx) {
      const std::uint32_t v = get_pixel(sprite.view(), sx, sy);
      if (v != 0 && x + sx >= 0 && y + sy >= 0 && x + sx < 800 && y + sy < 600) {
        put_pixel(on, x + sx, y + sy, v);
      }
    }
  }
}

struct Copy {
  int x, y, colour;
};
struct Model {
  int px = -1, py = -1, buttons = 0;  // the pointer as the script leaves it
  int colour = 0;
  bool was_down = false;
  std::vector<Copy> copies;
};

Surface picture(const Model& m, const Surface& sprite) {
  Surface s = solid(800, 600, 0x1E1E3C);
  for (const Copy& c : m.copies) keyed(s.view(), sprite, c.x, c.y);
  if (m.px >= 0) keyed(s.view(), sprite, m.px - 32, m.py - 32);
  for (const Copy& c : m.copies)
    raster::outline_box(s.view(), c.x - 2, c.y - 2, 68, 68, kColours[c.colour]);
  raster::draw_text(
      s.view(), 16, 16,
      "KOPIEN: " + std::to_string(m.copies.size()) + " VON 12   FARBE: " + kNames[m.colour],
      kColours[m.colour], std::nullopt);
  return s;
}

TEST(PointerDrop, ClicksDropCopiesWhereThePointerIsAndTheWheelChoosesTheirColour) {
  // The script: what each snapshot changes. A press held over three passes drops one copy; a
  // press near the edges drops a copy cut by the screen; the pointer leaves and comes back with
  // the button down, which is a click; the wheel goes round both ways; then 14 clicks more, of
  // which only enough to fill the twelve count.
  std::map<int, std::string> lines = {
      {2, "pointer 100 150"},    {4, "pointer 100 150 1"}, {6, "pointer 120 150 1"},
      {7, "pointer 200 150"},    {9, "wheel 1"},           {10, "pointer 5 590 1"},
      {11, "pointer 300 300"},   {12, "wheel -3"},         {13, "pointer-out"},
      {15, "pointer 400 300 1"}, {17, "pointer 400 300"},  {18, "wheel 6"},
  };
  int pass = 20;
  for (int i = 0; i < 14; ++i, pass += 2) {
    lines[pass] =
        "pointer " + std::to_string(60 + i * 50) + " " + std::to_string(480 - i * 20) + " 1";
    lines[pass + 1] = "pointer " + std::to_string(60 + i * 50) + " " + std::to_string(480 - i * 20);
  }
  const int last = pass + 2;
  std::string script;
  for (const auto& [n, what] : lines) script += "snapshot " + std::to_string(n) + " " + what + "\n";
  script += "snapshot " + std::to_string(last) + " down " + std::to_string(kEscape) + "\n";

  TempDir dir;
  const Surface sprite = fixture();
  write_bmp(dir / "files/sprite.bmp", sprite);
  const RunResult r = run_program("pointer_drop", dir.path(), script,
                                  {{"SPIELKURS_CAPTURE", (dir / "out").string()}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.message_boxes.empty()) << r.err;

  // Frame n + 1 shows pass n.
  Model m;
  for (int n = 1; n < last; ++n) {
    int wheel = 0;
    if (const auto it = lines.find(n); it != lines.end()) {
      int x = -1, y = -1, b = 0;
      if (std::sscanf(it->second.c_str(), "pointer %d %d %d", &x, &y, &b) >= 2) {
        m.px = x, m.py = y, m.buttons = b;
      } else if (it->second == "pointer-out") {
        m.px = m.py = -1, m.buttons = 0;
      } else {
        ASSERT_EQ(std::sscanf(it->second.c_str(), "wheel %d", &wheel), 1);
      }
    }
    const bool down = (m.buttons & 1) != 0;
    if (down && !m.was_down && m.px >= 0 && m.copies.size() < 12) {
      m.copies.push_back({m.px - 32, m.py - 32, m.colour});
    }
    m.was_down = down;
    m.colour = ((m.colour + wheel) % 4 + 4) % 4;
    SCOPED_TRACE(testing::Message() << "pass " << n << ", " << m.copies.size() << " copies");
    char name[32];
    std::snprintf(name, sizeof name, "out/frame-%06d.png", n + 1);
    ASSERT_TRUE(same_picture(read_capture(dir / name), picture(m, sprite),
                             "drop_pass" + std::to_string(n)));
  }
  ASSERT_EQ(m.copies.size(), 12U);
  EXPECT_EQ(m.copies[1].colour, 1) << "the copy at the edge in red, one wheel step on";
  EXPECT_EQ(m.copies[2].colour, 2) << "three steps back from red: green";
}

}  // namespace
}  // namespace sk::test
