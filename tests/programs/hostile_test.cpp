// Hostile image files in the real lessons and in kurs inspect: a clear message, never a crash or
// hang.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "support.hpp"

namespace sk::test {
namespace {

// A BMP header as the fields say, followed by `data` bytes of pixels (whatever the header claims).
std::string bmp(int width, int height, int bits, std::uint32_t compression, std::size_t data) {
  std::string f(54 + data, '\x41');
  auto put = [&f](std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) f[at + i] = static_cast<char>(v >> (8 * i));
  };
  f[0] = 'B';
  f[1] = 'M';
  put(2, static_cast<std::uint32_t>(f.size()), 4);
  put(6, 0, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<std::uint32_t>(width), 4);
  put(22, static_cast<std::uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, static_cast<std::uint32_t>(bits), 2);
  put(30, compression, 4);
  return f;
}

struct Hostile {
  const char* name;
  std::string bytes;
  const char* reason;  // what kurs inspect gives as the reason
};

const std::vector<Hostile>& hostile_files() {
  static const std::vector<Hostile> files = {
      {"empty", "", "not a BMP file"},
      {"text", "Hallo Welt\n", "not a BMP file"},
      {"PNG under a BMP name", "\x89PNG\r\n\x1a\n", "not a BMP file"},
      {"header cut short", bmp(2, 2, 24, 0, 16).substr(0, 30), "cut short inside its header"},
      {"rows cut short", bmp(64, 64, 24, 0, 100), "rows cut short"},
      {"tiny file, huge image", bmp(30000, 30000, 24, 0, 0), "too large"},
      {"sizes beyond 16 bits", bmp(70000, 70000, 24, 0, 0), "32767"},
      {"negative width", bmp(-4, 4, 24, 0, 64), "negative width"},
      {"height 0", bmp(4, 0, 24, 0, 0), "height 0"},
      {"8-bit palette", bmp(4, 4, 8, 0, 16), "8 bits per pixel"},
      {"run lengths", bmp(4, 4, 8, 1, 16), "compressed (type 1)"},
  };
  return files;
}

// The line of a lesson's source that first contains `text`.
int line_in(const std::string& lesson, const std::string& text) {
  const auto root =
      std::filesystem::path(SPIELKURS_MISUSE_SOURCE).parent_path().parent_path().parent_path();
  std::ifstream in(root / "demos" / lesson / "main.cpp");
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (line.find(text) != std::string::npos) return n;
  }
  ADD_FAILURE() << text << " not found in " << lesson;
  return 0;
}

void write(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// sprite_steer does not look at the load: the first use of the sprite, its touch test, stops it.
TEST(HostileFiles, AnUnusableSpriteStopsSpriteSteerAtItsFirstUse) {
  const std::string where =
      "demos/sprite_steer/main.cpp:" + std::to_string(line_in("sprite_steer", "SpritesTouch("));
  for (const Hostile& h : hostile_files()) {
    SCOPED_TRACE(h.name);
    TempDir dir;
    write(dir / "files/sprite.bmp", h.bytes);
    const RunResult r = run_program("sprite_steer", dir.path(), "", {}, 20);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err.rfind(where + ": #Sprite object not initialized.", 0), 0u) << r.err;
  }
}

// Things under the image's name that are no file at all: a folder is reported before the load;
// a pipe or a device is refused by the load itself instead of blocking the program.
TEST(HostileFiles, FoldersPipesAndDevicesNeitherCrashNorHang) {
  {
    TempDir dir;
    std::filesystem::create_directories(dir / "files/sprite.bmp");
    const RunResult r = run_program("sprite_steer", dir.path(), "", {}, 20);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("demos/sprite_steer/main.cpp:" +
                         std::to_string(line_in("sprite_steer", "LoadSpriteFile(")) +
                         ": Sprite filename not found !"),
              std::string::npos)
        << r.err;
  }
  {
    TempDir dir;
    std::filesystem::create_directories(dir / "files");
    ASSERT_EQ(mkfifo((dir / "files/sprite.bmp").c_str(), 0644), 0);
    const RunResult r = run_program("sprite_steer", dir.path(), "", {}, 20);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("#Sprite object not initialized."), std::string::npos) << r.err;
  }
  {
    TempDir dir;
    std::filesystem::create_directories(dir / "files");
    std::filesystem::create_symlink("/dev/zero", dir / "files/sprite.bmp");
    const RunResult r = run_program("sprite_steer", dir.path(), "", {}, 20);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("#Sprite object not initialized."), std::string::npos) << r.err;
  }
}

// sprite_anim stops when the broken image's turn comes, not before; images 1 and 16 are never
// drawn, so a broken one of them changes nothing.
TEST(HostileFiles, ABrokenAnimationImageStopsSpriteAnimOnItsTurn) {
  const std::string broken = bmp(30000, 30000, 24, 0, 0);
  for (int image : {7, 16}) {
    SCOPED_TRACE(image);
    TempDir dir;
    write_bmp(dir / "files/anim_1.bmp", solid(8, 8, 0x0000FF));
    for (int n = 2; n <= 16; ++n) {
      write_bmp(dir / ("files/anim_" + std::to_string(n) + ".bmp"), solid(8, 8, 0x0000FF));
    }
    write(dir / ("files/anim_" + std::to_string(image) + ".bmp"), broken);
    const RunResult r =
        run_program("sprite_anim", dir.path(), "", {{"SPIELKURS_SNAPSHOT_LIMIT", "40"}}, 20);
    if (image == 16) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_TRUE(r.message_boxes.empty()) << r.err;
    } else {
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_NE(r.err.find("#Sprite object not initialized."), std::string::npos) << r.err;
    }
  }
}

// The effects do not check: a broken icon is simply not drawn, and the lesson runs to Escape.
TEST(HostileFiles, ABrokenIconIsLeftOutBySpriteEffects) {
  TempDir dir;
  write_bmp(dir / "files/hgrund.bmp", solid(800, 600, 0x203040));
  write(dir / "files/icon.bmp", bmp(64, 64, 24, 0, 10));
  const RunResult r = run_program("sprite_effects", dir.path(), "snapshot 5 down 1\n",
                                  {{"SPIELKURS_CAPTURE", (dir / "out").string()}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.message_boxes.empty()) << r.err;
  // Where the icon would be and no filter has swept yet, only the background shows.
  const Surface last = read_capture(dir / "out/final.png");
  EXPECT_EQ(get_pixel(last.view(), 290, 230), 0x203040u);
}

// kurs inspect names the reason for each refusal and says so in its exit status.
TEST(HostileFiles, InspectGivesTheReasonForEachRefusal) {
  for (const Hostile& h : hostile_files()) {
    SCOPED_TRACE(h.name);
    TempDir dir;
    write(dir / "bild.bmp", h.bytes);
    const std::string command =
        program_path("kurs-inspect").string() + " '" + (dir / "bild.bmp").string() + "' 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    const int status = pclose(p);
    EXPECT_EQ(WEXITSTATUS(status), 1) << out;
    EXPECT_NE(out.find("refused: "), std::string::npos) << out;
    EXPECT_NE(out.find(h.reason), std::string::npos) << out;
  }
}

// sprite_effects' fixtures: a background that fills the display, so that every frame drawn after
// the return is the whole picture again, and an icon.
void effects_files(const TempDir& dir) {
  Surface background(800, 600, PixelFormat::Xrgb32);
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      put_pixel(background.view(), x, y,
                static_cast<std::uint32_t>((x % 256) << 16 | (y % 256) << 8 | 0x40));
    }
  }
  write_bmp(dir / "files/hgrund.bmp", background);
  write_bmp(dir / "files/icon.bmp", solid(128, 128, 0xFFFFFF));
}

// The user switches away right after the snapshot of pass 5, in the middle of its effects, and
// back after pass 9. The lesson neither crashes nor stops; while away, nothing is flipped; from
// the flip after the recovery on, every frame is the one an undisturbed run shows.
TEST(PlatformFaults, FocusLostInTheMiddleOfAnEffectsPass) {
  TempDir calm, away;
  effects_files(calm);
  effects_files(away);
  const std::string escape = "snapshot 20 down 1\n";
  const std::map<std::string, std::string> capture_calm = {
      {"SPIELKURS_CAPTURE", (calm / "out").string()}};
  const std::map<std::string, std::string> capture_away = {
      {"SPIELKURS_CAPTURE", (away / "out").string()}};
  const RunResult a = run_program("sprite_effects", calm.path(), escape, capture_calm);
  const RunResult b =
      run_program("sprite_effects", away.path(),
                  "snapshot 5 focus-lost\nsnapshot 9 focus-back\n" + escape, capture_away);
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_TRUE(b.message_boxes.empty()) << b.err;
  auto frame = [](const TempDir& dir, int n) {
    char name[32];
    std::snprintf(name, sizeof name, "out/frame-%06d.png", n);
    return read_capture(dir / name);
  };
  const Surface shown_when_leaving = frame(away, 5);
  for (int n = 6; n <= 10; ++n) {
    EXPECT_TRUE(same_picture(frame(away, n), shown_when_leaving, "away_" + std::to_string(n)));
  }
  for (int n = 11; n <= 20; ++n) {
    EXPECT_TRUE(same_picture(frame(away, n), frame(calm, n), "back_" + std::to_string(n)));
  }
  EXPECT_TRUE(same_picture(read_capture(away / "out/final.png"),
                           read_capture(calm / "out/final.png"), "back_final"));
}

// A message box that cannot be shown (the platform answers 0) changes nothing: the start-up
// failure still ends the lesson with status 1, and the greeting still ends with 0.
TEST(PlatformFaults, AMessageBoxThatCannotBeShown) {
  {
    TempDir dir;
    const RunResult r = run_program("blank_screen", dir.path(), "message 0\nmessage 0\n",
                                    {{"SPIELKURS_FAIL", "init-sprite,init-keyboard"}}, 20);
    EXPECT_EQ(r.status, 1) << r.err;
    ASSERT_EQ(r.message_boxes.size(), 2u) << r.err;
    EXPECT_NE(r.message_boxes[1].find("Konnte dx nicht finden\" flags=0 -> 0"), std::string::npos);
  }
  {
    TempDir dir;
    const RunResult r = run_program("greeting", dir.path(), "message 0\n", {}, 20);
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.message_boxes.size(), 1u) << r.err;
    EXPECT_NE(r.message_boxes[0].find("-> 0"), std::string::npos);
  }
}

}  // namespace
}  // namespace sk::test
