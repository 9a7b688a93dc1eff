// Hostile image files in the real lessons and in kurs inspect: a clear message, never a crash or
// hang.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// A 4 x 4 file of 32 bits in bit fields of `masks` (with a fourth, alpha's, of type 6), the
// pixels right after them.
std::string bit_fields(const std::vector<std::uint32_t>& masks) {
  const std::size_t n = masks.size();
  std::string f = bmp(4, 4, 32, n == 4 ? 6 : 3, 4 * n + 64);
  auto put = [&f](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<char>(v >> (8 * i));
  };
  put(10, static_cast<std::uint32_t>(54 + 4 * n));
  for (std::size_t i = 0; i < n; ++i) put(54 + 4 * i, masks[i]);
  return f;
}

// A PNG file of a small picture, as bytes; then the same with its header's size changed.
std::string png(int width, int height) {
  PngSpec spec{4, 4, 2, 8, false, std::vector<std::uint16_t>(48, 0x41), {}, {}};
  const std::vector<std::uint8_t> f = encode_png(spec);
  std::string bytes(f.begin(), f.end());
  for (int i = 0; i < 4; ++i) {
    bytes[16 + i] = static_cast<char>(static_cast<std::uint32_t>(width) >> (24 - 8 * i));
    bytes[20 + i] = static_cast<char>(static_cast<std::uint32_t>(height) >> (24 - 8 * i));
  }
  return bytes;
}

struct Hostile {
  const char* name;
  std::string bytes;
  const char* reason;  // what kurs inspect gives as the reason
};

const std::vector<Hostile>& hostile_files() {
  static const std::vector<Hostile> files = {
      {"empty", "", "not a BMP or PNG file"},
      {"text", "Hallo Welt\n", "not a BMP or PNG file"},
      {"a PNG signature and nothing more", "\x89PNG\r\n\x1a\n", "PNG file cut short"},
      {"PNG cut short in its rows", png(4, 4).substr(0, 45), "file cut short"},
      {"PNG rows broken", png(4, 4).replace(45, 4, "\xff\xff\xff\xff"), "PNG"},
      {"tiny PNG, huge image", png(20000, 3000), "rows cut short"},
      {"PNG sizes beyond 16 bits", png(70000, 70000), "32767"},
      {"PNG height 0", png(4, 0), "height 0"},
      {"header cut short", bmp(2, 2, 24, 0, 16).substr(0, 30), "cut short inside its header"},
      {"rows cut short", bmp(64, 64, 24, 0, 100), "rows cut short"},
      {"tiny file, huge image", bmp(30000, 30000, 24, 0, 0), "too large"},
      {"sizes beyond 16 bits", bmp(70000, 70000, 24, 0, 0), "32767"},
      {"negative width", bmp(-4, 4, 24, 0, 64), "negative width"},
      {"height 0", bmp(4, 0, 24, 0, 0), "height 0"},
      {"8-bit palette", bmp(4, 4, 8, 0, 16), "8 bits per pixel"},
      {"run lengths", bmp(4, 4, 8, 1, 16), "compressed (type 1)"},
      {"bit fields without their masks", bmp(4, 4, 32, 3, 64),
       "pixel data offset 54 lies inside the header's bit fields"},
      {"bit fields, a mask with a gap", bit_fields({0xF0F000, 0xF00, 0xFF}),
       "the red mask 0x00F0F000 is not one run of adjacent bits"},
      {"bit fields sharing bits", bit_fields({0xFF0000, 0xFFFF00, 0xFF}),
       "the red and green masks share bits"},
      {"bit fields, alpha over the colours", bit_fields({0xFF0000, 0xFF00, 0xFF, 0xFFFFFFFF}),
       "the red and alpha masks share bits"},
      {"bit fields at 24 bits", bmp(4, 4, 24, 3, 64), "bit fields at 24 bits per pixel"},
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

struct InspectRun {
  int status = -1;
  std::string out, err;
  long peak_kib = 0;  // the checker's peak resident memory
};

// Runs kurs-inspect with `args`, its output and errors apart, and measures its peak memory.
InspectRun inspect(const std::vector<std::string>& args, const TempDir& dir) {
  InspectRun run;
  const std::string exe = program_path("kurs-inspect").string();
  std::vector<char*> argv{const_cast<char*>(exe.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const std::string out = (dir / "inspect.out").string(), err = (dir / "inspect.err").string();
  const pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) {
      _exit(126);
    }
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) {
    ADD_FAILURE() << "cannot run " << exe;
    return run;
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.peak_kib = usage.ru_maxrss;
  auto slurp = [](const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  run.out = slurp(out);
  run.err = slurp(err);
  return run;
}

// Each outcome of kurs inspect has its own status and says itself in one line.
TEST(HostileFiles, InspectStatusForEachOutcome) {
  TempDir dir;
  write_bmp(dir / "good.bmp", solid(5, 3, 0x336699));
  write(dir / "bad.bmp", "Hallo Welt\n");
  write(dir / "fields.bmp", bit_fields({0xFF, 0xFF00, 0xFF0000, 0xFF000000}));
  std::filesystem::create_directories(dir / "folder");
  const std::string good = (dir / "good.bmp").string(), bad = (dir / "bad.bmp").string();
  const std::string png = (dir / "good.png").string();
  const std::string good_png = (dir / "good_in.png").string();
  {
    const std::vector<std::uint8_t> f =
        encode_png({5, 3, 2, 8, false, std::vector<std::uint16_t>(45, 0x99), {}, {}});
    write(good_png, std::string(f.begin(), f.end()));
  }
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* out;  // the line on standard output, or on standard error when `err` is set
    bool err;
  };
  const Case cases[] = {
      {"loads", {good}, 0, "loads: 5 x 3 pixels (24 bits per pixel", false},
      {"loads, picture written", {good, "--png", png}, 0, "wrote ", false},
      {"loads, in bit fields",
       {(dir / "fields.bmp").string()},
       0,
       "loads: 4 x 4 pixels (32 bits per pixel in bit fields 8-8-8, stored bottom row first)",
       false},
      {"refused", {bad}, 1, "refused: not a BMP or PNG file", false},
      {"refused, no picture asked",
       {bad, "--png", png + ".2"},
       1,
       "refused: not a BMP or PNG file",
       false},
      {"a PNG loads", {good_png}, 0, "loads: 5 x 3 pixels (PNG, RGB, 8 bits per sample)", false},
      {"missing", {good + ".x"}, 1, "\"Sprite filename not found !\"", false},
      {"no file named", {}, 2, "usage: kurs inspect <file.bmp|file.png> [--png out.png]", true},
      {"unknown option", {good, "--jpeg", png}, 2, "usage: ", true},
      {"picture into a missing folder",
       {good, "--png", (dir / "nowhere/x.png").string()},
       3,
       "nowhere/x.png: the picture could not be written: ",
       true},
      {"picture onto a folder",
       {good, "--png", (dir / "folder").string()},
       3,
       "folder: the picture could not be written: ",
       true},
      {"picture onto a device",
       {good, "--png", "/dev/null"},
       3,
       "/dev/null: the picture could not be written: not a plain file",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const InspectRun r = inspect(c.args, dir);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    const std::string& said = c.err ? r.err : r.out;
    EXPECT_NE(said.find(c.out), std::string::npos) << said;
    if (c.err) {
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    } else {
      EXPECT_EQ(r.err, "");
    }
    // Whether the file loads is answered even when its picture cannot be written.
    if (c.status == 3) {
      EXPECT_NE(r.out.find("loads: 5 x 3"), std::string::npos) << r.out;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(png + ".2"));
  EXPECT_TRUE(std::filesystem::exists(png));
}

// The header is judged before any row is read, and only the rows it names are read: a huge file
// costs the checker no more than the image it holds. (A loader that reads the whole file first
// needs over 1 GiB for each of these.)
TEST(HostileFiles, InspectReadsOnlyWhatTheHeaderNeeds) {
  constexpr std::int64_t kGiB = std::int64_t{1} << 30;
  constexpr std::int64_t kRows32 = std::int64_t{8192} * 8192 * 4;  // 8192 x 8192 at 32 bits
  struct Case {
    const char* name;
    std::string head;  // the file's first bytes; zeros after them
    std::int64_t size;
    int status;
    const char* said;
    long max_kib;
  };
  const Case cases[] = {
      {"1 GiB of zeros", "", kGiB, 1, "not a BMP or PNG file", 64 << 10},
      {"a PNG of 8192 x 8192 claimed in a 1 GiB file of zeros", png(8192, 8192).substr(0, 33), kGiB,
       1, "PNG", 64 << 10},
      {"8192 x 8192 at 32 bits, a row short", bmp(8192, 8192, 32, 0, 0), 54 + kRows32 - 8192 * 4, 1,
       "rows cut short", 64 << 10},
      {"8192 x 8192 at 24 bits in 1 GiB", bmp(8192, 8192, 24, 0, 0), kGiB, 0, "loads: 8192 x 8192",
       400 << 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write(dir / "bild.bmp", c.head);
    std::filesystem::resize_file(dir / "bild.bmp", static_cast<std::uintmax_t>(c.size));
    const InspectRun r = inspect({(dir / "bild.bmp").string()}, dir);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
    EXPECT_LT(r.peak_kib, c.max_kib);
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
