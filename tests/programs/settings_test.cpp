// Settings the runtime cannot use, and captures it cannot write: each ends the run before its
// first step (or at the failed picture) with status 2 and one line that says why.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "support.hpp"

namespace sk::test {
namespace {

struct Case {
  const char* what;
  std::map<std::string, std::string> settings;
  std::string line;  // what standard error must hold
};

int lines_of(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

TEST(Settings, ABadSettingEndsTheRunWithStatusTwoAndOneLine) {
  TempDir dir;
  // A sparse file beyond the size an input script may have.
  { std::ofstream(dir / "huge.txt").flush(); }
  std::filesystem::resize_file(dir / "huge.txt", (32u << 20) + 1);
  mkfifo((dir / "fifo").c_str(), 0600);
  std::filesystem::create_directories(dir / "folder");
  const std::string base = dir.path().string();
  const Case cases[] = {
      {"input from a device",
       {{"SPIELKURS_INPUT", "/dev/zero"}},
       "spielkurs: SPIELKURS_INPUT: /dev/zero is not a regular file"},
      {"input from a pipe", {{"SPIELKURS_INPUT", base + "/fifo"}}, "/fifo is not a regular file"},
      {"input from a folder",
       {{"SPIELKURS_INPUT", base + "/folder"}},
       "/folder is not a regular file"},
      {"input too large",
       {{"SPIELKURS_INPUT", base + "/huge.txt"}},
       "/huge.txt is larger than 32 MiB"},
      {"input missing",
       {{"SPIELKURS_INPUT", base + "/none.txt"}},
       "SPIELKURS_INPUT: cannot read " + std::string(base) + "/none.txt"},
      {"an unknown fault",
       {{"SPIELKURS_FAIL", "open_display"}},
       "spielkurs: SPIELKURS_FAIL=open_display is not known (known: init-sprite, init-keyboard, "
       "open-display, effects-buffer, open-window)"},
      {"a fault in capitals",
       {{"SPIELKURS_FAIL", "init-sprite,OPEN-DISPLAY"}},
       "SPIELKURS_FAIL=OPEN-DISPLAY is not known"},
      {"an unknown platform",
       {{"SPIELKURS_PLATFORM", "nonsense"}},
       "spielkurs: SPIELKURS_PLATFORM=nonsense is not a platform of this runtime (known: "},
      {"an unknown kernel path",
       {{"SPIELKURS_SIMD", "bogus"}},
       "spielkurs: SPIELKURS_SIMD=bogus is not known (known: "},
      {"a leading blank",
       {{"SPIELKURS_SNAPSHOT_LIMIT", " 5"}},
       "spielkurs: SPIELKURS_SNAPSHOT_LIMIT: \" 5\" is not a number of snapshots"},
      {"a trailing blank",
       {{"SPIELKURS_SNAPSHOT_LIMIT", "5 "}},
       "spielkurs: SPIELKURS_SNAPSHOT_LIMIT: \"5 \" is not a number of snapshots"},
      {"a plus sign", {{"SPIELKURS_SNAPSHOT_LIMIT", "+5"}}, "\"+5\" is not a number of snapshots"},
      {"a seed that is no number",
       {{"SPIELKURS_SEED", "zwei"}},
       "spielkurs: SPIELKURS_SEED: \"zwei\" is not a whole number from -2147483648 to 2147483647"},
      {"a seed beyond 32 bits",
       {{"SPIELKURS_SEED", "4294967296"}},
       "\"4294967296\" is not a whole number"},
      {"a frame list too long in all",
       {{"SPIELKURS_CAPTURE_FRAMES", "1-9000000,10000000-14000000,20000000-20000002"}},
       "spielkurs: SPIELKURS_CAPTURE_FRAMES: more than 10000000 frames in all"},
      {"a frame list backwards",
       {{"SPIELKURS_CAPTURE_FRAMES", "9-3"}},
       "SPIELKURS_CAPTURE_FRAMES: \"9-3\" is not a frame number or range"},
      {"a capture folder that cannot be made",
       {{"SPIELKURS_CAPTURE", "/dev/null/frames"}},
       "spielkurs: SPIELKURS_CAPTURE: cannot create /dev/null/frames"},
      {"no pictures allowed",
       {{"SPIELKURS_PICTURE_LIMIT", "0"}},
       "spielkurs: SPIELKURS_PICTURE_LIMIT: \"0\" is not a number of pictures"},
      {"digests that cannot be written",
       {{"SPIELKURS_DIGESTS", base + "/folder"}},
       "spielkurs: SPIELKURS_DIGESTS: cannot write " + std::string(base) +
           "/folder: Is a directory"},
      {"a recording that cannot be written",
       {{"SPIELKURS_RECORD", base + "/folder"}},
       "spielkurs: SPIELKURS_RECORD: " + std::string(base) + "/folder is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r =
        run_program("blank_screen", dir.path(), "snapshot 2 down 1\n", c.settings, 20);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
    EXPECT_EQ(lines_of(r.err), 1) << r.err;
  }
}

#ifdef SPIELKURS_HAVE_SDL
// The desktop, with SDL kept from every real screen: nothing here opens a window.
const std::map<std::string, std::string> kDesktop = {{"SPIELKURS_PLATFORM", "sdl"},
                                                     {"SDL_VIDEODRIVER", "none"}};

std::map<std::string, std::string> on_desktop(std::map<std::string, std::string> more) {
  more.insert(kDesktop.begin(), kDesktop.end());
  return more;
}

// SPIELKURS_WINDOWED switches the desktop's plain window on or off, and takes nothing else.
TEST(Settings, WindowedIsOneOrZero) {
  TempDir dir;
  for (const char* value : {"false", "no", "abc", "yes", "2", " 1", "01", "true"}) {
    SCOPED_TRACE(value);
    const RunResult r = run_program("blank_screen", dir.path(), "",
                                    on_desktop({{"SPIELKURS_WINDOWED", value}}), 20);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.err, "spielkurs: SPIELKURS_WINDOWED=" + std::string(value) +
                         " is not known (known: 1, 0)\n");
  }
  for (const char* value : {"1", "0", ""}) {
    SCOPED_TRACE(value);
    const RunResult r = run_program("blank_screen", dir.path(), "",
                                    on_desktop({{"SPIELKURS_WINDOWED", value}}), 20);
    EXPECT_EQ(r.err.find("SPIELKURS_WINDOWED"), std::string::npos) << r.err;
    // On to the start-up: no screen, so the lesson's own failure.
    EXPECT_NE(r.err.find("spielkurs: cannot open a display"), std::string::npos) << r.err;
  }
}

// The headless platform's own settings given on the desktop: one line names them, and the
// program goes on (here to its start-up, which finds no screen). Values the desktop does not read
// are not judged.
TEST(Settings, HeadlessSettingsOnTheDesktopAreNamedOnceAndLeftAlone) {
  TempDir dir;
  const std::string tail = " not used on the desktop, only headless; the program goes on without ";
  struct Desktop {
    const char* what;
    std::map<std::string, std::string> settings;
    std::string line;
  };
  // The input script is always given.
  const Desktop cases[] = {
      {"the input alone", {}, "spielkurs: SPIELKURS_INPUT is" + tail + "it\n"},
      {"all four, one of them malformed",
       {{"SPIELKURS_SNAPSHOT_LIMIT", "abc"},
        {"SPIELKURS_CAPTURE", (dir / "out").string()},
        {"SPIELKURS_CAPTURE_FRAMES", "9-3"}},
       "spielkurs: SPIELKURS_INPUT, SPIELKURS_SNAPSHOT_LIMIT, SPIELKURS_CAPTURE, "
       "SPIELKURS_CAPTURE_FRAMES are" +
           tail + "them\n"},
  };
  for (const Desktop& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r =
        run_program("blank_screen", dir.path(), "snapshot 1 down 1\n", on_desktop(c.settings), 20);
    EXPECT_EQ(r.err.rfind(c.line, 0), 0u) << r.err;
    EXPECT_EQ(r.err.find("not used", c.line.size()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("spielkurs: cannot open a display", c.line.size()), std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
  }
  // Headless they are used, and nothing is said.
  const RunResult h = run_program("blank_screen", dir.path(), "snapshot 2 down 1\n",
                                  {{"SPIELKURS_SNAPSHOT_LIMIT", "5"}});
  EXPECT_EQ(h.status, 0) << h.err;
  EXPECT_EQ(h.err.find("not used"), std::string::npos) << h.err;
}
#endif

TEST(Settings, APictureThatCannotBeWrittenEndsTheRunAtOnce) {
  // The third frame's file is taken by a folder: the first two are written, then the run ends.
  TempDir steer;
  write_bmp(steer / "files/sprite.bmp", solid(10, 10, 0x102030));
  std::filesystem::create_directories(steer / "out/frame-000003.png");
  const RunResult s = run_program("sprite_steer", steer.path(), "snapshot 50 down 1\n",
                                  {{"SPIELKURS_CAPTURE", (steer / "out").string()}});
  EXPECT_EQ(s.status, 2) << s.err;
  EXPECT_NE(s.err.find("spielkurs: cannot write " + (steer / "out/frame-000003.png").string()),
            std::string::npos)
      << s.err;
  EXPECT_NE(s.err.find("; the run ends"), std::string::npos) << s.err;
  EXPECT_EQ(lines_of(s.err), 1) << s.err;
  EXPECT_TRUE(std::filesystem::exists(steer / "out/frame-000002.png"));
  EXPECT_FALSE(std::filesystem::exists(steer / "out/frame-000004.png"));
}

// A program that would show more pictures than it may is ended at the first one too many, with
// the digests of those it showed written out whole.
TEST(Settings, APictureLimitEndsARunThatGoesOnWithStatusThree) {
  TempDir dir;
  write_bmp(dir / "files/sprite.bmp", solid(10, 10, 0x102030));
  const RunResult r = run_program(
      "sprite_steer", dir.path(), "snapshot 50 down 1\n",
      {{"SPIELKURS_PICTURE_LIMIT", "5"}, {"SPIELKURS_DIGESTS", (dir / "digests").string()}});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(r.err,
            "spielkurs: the program showed more than 5 pictures (SPIELKURS_PICTURE_LIMIT) and was "
            "ended\n");
  std::ifstream in(dir / "digests");
  std::vector<std::string> names;
  for (std::string name, size, digest; in >> name >> size >> digest;) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"frame-000001", "frame-000002", "frame-000003",
                                             "frame-000004", "frame-000005"}));
}

}  // namespace
}  // namespace sk::test
