// Fuzz target: a BMP file loaded through the runtime's own LoadSpriteFile and drawn with every
// drawing operation, on the headless platform, through the public operations only.
//
// The input is the file. The bytes after the stored rows its header names (the decoder never
// reads them) choose the display depth, the slots and a list of operations with their positions,
// strengths and amounts; a file with no such bytes gets a fixed tour of the edges on the displays
// it can load on (32 and 16 bits, or its own depth of 8 or 4 bits). Every call is made so that no
// debug check can fire (a sprite is drawn only after its load gave 1): a check ends the process,
// which libFuzzer reports as a finding.
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "spielkurs/runtime.hpp"

namespace {

constexpr int kW = 800, kH = 600;

std::filesystem::path& work_dir() {
  static std::filesystem::path dir;
  return dir;
}
int& home_fd() {
  static int fd = -1;
  return fd;
}

void remove_work_dir() {
  std::error_code ec;
  if (!work_dir().empty()) std::filesystem::remove_all(work_dir(), ec);
}

std::uint32_t u32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// What the header claims, as far as the harness needs it: the size (to aim positions at the
// edges and to check the collision test against) and where the stored rows end.
struct Claim {
  std::int64_t width = 1, height = 1;
  std::int64_t bits = 24;
  std::size_t rows_end = 0;
};

Claim read_claim(const std::uint8_t* data, std::size_t size) {
  Claim c;
  c.rows_end = size;
  if (size < 54 || data[0] != 'B' || data[1] != 'M') return c;
  const std::int64_t offset = u32(data + 10);
  const std::int64_t w = static_cast<std::int32_t>(u32(data + 18));
  const std::int64_t h = static_cast<std::int32_t>(u32(data + 22));
  const std::int64_t bits = data[28] | (data[29] << 8);
  const std::int64_t rows = h < 0 ? -h : h;
  if (w < 1 || w > 32767 || rows < 1 || rows > 32767) return c;
  c.width = w;
  c.height = rows;
  c.bits = bits;
  const std::int64_t end = offset + (w * bits + 31) / 32 * 4 * rows;
  if (end < static_cast<std::int64_t>(size)) c.rows_end = static_cast<std::size_t>(end);
  return c;
}

// The choosing bytes, read front to back; past their end every byte reads as 0.
class Choices {
 public:
  Choices(const std::uint8_t* p, std::size_t n) : p_(p), n_(n) {}
  bool empty() const { return n_ == 0; }
  std::uint8_t byte() {
    if (n_ == 0) return 0;
    --n_;
    return *p_++;
  }
  std::uint16_t u16() { return static_cast<std::uint16_t>(byte() | (byte() << 8)); }
  std::int32_t i32() {
    const std::uint32_t lo = u16(), hi = u16();
    return static_cast<std::int32_t>(lo | (hi << 16));
  }
  // A position along an axis: mostly from a sprite's extent before the display's start to past
  // its end, now and then any integer at all.
  int coordinate(std::int64_t extent, int display) {
    if (byte() < 16) return i32();
    const std::int64_t lo = -extent - 2, span = extent + display + 5;
    return static_cast<int>(lo + u16() % span);
  }
  // A strength, amount or colour: mostly 0 to 255, sometimes 16-bit or any integer.
  int amount() {
    const std::uint8_t how = byte();
    if (how < 16) return i32();
    if (how < 64) return static_cast<std::int16_t>(u16());
    return byte();
  }
  // A width or height for TintArea: mostly up to a little beyond the display.
  int extent() {
    if (byte() < 16) return i32();
    return static_cast<int>(u16() % 1000) - 4;
  }

 private:
  const std::uint8_t* p_;
  std::size_t n_;
};

// Exactly the rule of the collision test, in 64 bits so that no sum wraps.
int touches(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, const Claim& c) {
  return x2 <= x1 + c.width && x1 <= x2 + c.width && y2 <= y1 + c.height && y1 <= y2 + c.height;
}

// Two slots for the one file, so that the test of two sprites and the reload of a slot happen.
struct Slots {
  int number[2] = {0, 1};
  bool loaded[2] = {false, false};
};

bool load(Slots& s, int which, int mode, bool backslash) {
  const int r = LoadSpriteFile(s.number[which], backslash ? "files\\x.bmp" : "files/x.bmp", mode);
  if (r != 0 && r != 1) std::abort();
  // Both may name the same slot.
  for (int i = 0; i < 2; ++i) {
    if (s.number[i] == s.number[which]) s.loaded[i] = r == 1;
  }
  return r == 1;
}

void check_touch(const Slots& s, int a, int x1, int y1, int b, int x2, int y2, const Claim& c) {
  if (!s.loaded[a] || !s.loaded[b]) return;
  const int r = SpritesTouch(s.number[a], x1, y1, s.number[b], x2, y2);
  // A loaded sprite has the header's size, which the rule sees whole, unclipped.
  if (r != touches(x1, y1, x2, y2, c)) std::abort();
  if (SpritesTouch(s.number[b], x2, y2, s.number[a], x1, y1) != r) std::abort();
}

// A run starts with an empty sprite table, no effects section and a display of `depth`. The
// display stays open from run to run while the depth stays: opening one costs more than most runs
// (a display of fewer than 32 bits has its last picture converted on closing), and what it shows
// decides nothing.
int& open_depth() {
  static int depth = 0;
  return depth;
}

void start(int depth) {
  if (InitSprite() == 0) std::abort();  // also closes an effects section left open
  if (depth != open_depth()) {
    if (OpenDisplay(kW, kH, depth, "Vollbild") != 1) std::abort();
    open_depth() = depth;
  }
}

// The operations the choosing bytes pick from.
enum Op : std::uint8_t {
  kDraw,
  kDrawKeyed,
  kFaded,
  kTint,
  kTouch,
  kBeginEffects,
  kEndEffects,
  kClear,
  kPresent,
  kReload,
  kOpCount
};

// The display depths the first choosing byte picks from by its two lowest bits.
constexpr int kDepths[] = {32, 16, 8, 4};

void run_choices(Choices& in, const Claim& c) {
  const std::uint8_t setup = in.byte();
  start(kDepths[setup & 3]);
  Slots s;
  s.number[0] = in.u16() % 10001;
  s.number[1] = in.u16() % 10001;
  load(s, 0, (setup >> 1) % 3, setup & 8);
  load(s, 1, (setup >> 4) % 3, setup & 64);
  const int ops = 1 + in.byte() % 24;
  bool presented = false;
  for (int i = 0; i < ops; ++i) {
    const std::uint8_t pick = in.byte();
    const int which = pick >> 7;
    const int n = s.number[which];
    switch (pick % kOpCount) {
      case kDraw:
      case kDrawKeyed: {
        const int x = in.coordinate(c.width, kW), y = in.coordinate(c.height, kH);
        if (!s.loaded[which]) break;
        if (pick % kOpCount == kDraw) {
          DrawSprite(n, x, y);
        } else {
          DrawSpriteKeyed(n, x, y);
        }
        break;
      }
      case kFaded: {
        // Empty slots and numbers that name none draw nothing, and are allowed here.
        const int number = in.byte() < 16 ? in.i32() : n;
        const int x = in.coordinate(c.width, kW), y = in.coordinate(c.height, kH);
        DrawSpriteFaded(number, x, y, in.amount());
        break;
      }
      case kTint: {
        const int x = in.coordinate(c.width, kW), y = in.coordinate(c.height, kH);
        const int w = in.extent(), h = in.extent();
        const int r = in.amount(), g = in.amount(), b = in.amount();
        TintArea(x, y, w, h, r, g, b);
        break;
      }
      case kTouch: {
        const int x1 = in.coordinate(c.width, kW), y1 = in.coordinate(c.height, kH);
        const int x2 = in.coordinate(c.width, kW), y2 = in.coordinate(c.height, kH);
        check_touch(s, which, x1, y1, 1 - which, x2, y2, c);
        break;
      }
      case kBeginEffects: {
        const int r = BeginEffects();
        if (r != 0 && r != 1) std::abort();
        break;
      }
      case kEndEffects:
        EndEffects();
        break;
      case kClear: {
        const int r = in.amount(), g = in.amount(), b = in.amount();
        ClearDisplay(r, g, b);
        break;
      }
      case kPresent:
        // Below 32 bits each flip converts the whole picture for the platform, a hundred times
        // the cost of any other operation here: one flip a run.
        if (!presented) PresentFrame();
        presented = true;
        break;
      case kReload: {
        const std::uint8_t how = in.byte();
        load(s, which, how % 3, how & 4);
        break;
      }
    }
  }
}

// The edges on both sides of each axis, for each sprite that loads, with each operation, on each
// display the file can load on.
void run_tour(const Claim& c) {
  const int w = static_cast<int>(c.width), h = static_cast<int>(c.height);
  const int xs[] = {INT_MIN, -w, -w + 1, -1, 0, 1, kW - w, kW - 1, kW, INT_MAX};
  const int ys[] = {INT_MIN, -h, -h + 1, -1, 0, 1, kH - h, kH - 1, kH, INT_MAX};
  const int strengths[] = {-1, 0, 3, 128, 255, 300, INT_MIN};
  // An indexed file loads only on a display of its own depth; any other on 32 and 16 bits, the
  // one that is open first: one change of depth a run, not two.
  std::vector<int> depths;
  if (c.bits == 8 || c.bits == 4) {
    depths = {static_cast<int>(c.bits)};
  } else {
    const int first = open_depth() == 16 ? 16 : 32;
    depths = {first, 48 - first};
  }
  for (int depth : depths) {
    start(depth);
    Slots s;
    s.number[1] = 60;  // beyond the first 50 slots: the table grows
    load(s, 0, 1, false);
    load(s, 1, 0, true);
    for (int pass = 0; pass < 2; ++pass) {
      // The second pass draws into the effects buffer.
      if (pass == 1 && BeginEffects() != 1) std::abort();
      for (int i = 0; i < 10; ++i) {
        const int at[][2] = {{xs[i], ys[i]}, {xs[i], 0}, {0, ys[i]}, {xs[i], ys[9 - i]}};
        for (const auto& [x, y] : at) {
          if (s.loaded[0]) {
            DrawSprite(s.number[0], x, y);
            DrawSpriteKeyed(s.number[0], x, y);
          }
          DrawSpriteFaded(s.number[1], x, y, strengths[(i + pass) % 7]);
          TintArea(x, y, w, h, 255, i % 2 ? 0 : 255, -i);
          check_touch(s, 0, x, y, 1, 200, 200, c);
        }
      }
      EndEffects();
    }
    // One flip a run, where it is cheap or where it is the only display of the tour.
    if (depth != 16) PresentFrame();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // A crash is written while the working folder is the inputs' one: its path must not depend on
  // that. A relative -artifact_prefix is made absolute, and a missing one names where we started.
  static std::vector<std::string> owned;
  static std::vector<char*> args;
  const std::string here = std::filesystem::current_path().string() + "/";
  const std::string flag = "-artifact_prefix=", exact = "-exact_artifact_path=";
  bool has_prefix = false;
  owned.emplace_back((*argv)[0]);
  for (int i = 1; i < *argc; ++i) {
    std::string a = (*argv)[i];
    for (const std::string& f : {flag, exact}) {
      if (a.rfind(f, 0) != 0) continue;
      has_prefix = has_prefix || f == flag;
      if (a.size() == f.size() || a[f.size()] != '/') a.insert(f.size(), here);
    }
    owned.push_back(a);
  }
  if (!has_prefix) owned.push_back(flag + here);
  for (std::string& a : owned) args.push_back(a.data());
  args.push_back(nullptr);
  *argc = static_cast<int>(owned.size());
  *argv = args.data();

  setenv("SPIELKURS_PLATFORM", "headless", 1);
  // Nothing of a developer's own headless settings: no script, captures or injected faults.
  for (const char* name : {"SPIELKURS_INPUT", "SPIELKURS_CAPTURE", "SPIELKURS_CAPTURE_FRAMES",
                           "SPIELKURS_FAIL", "SPIELKURS_SNAPSHOT_LIMIT"}) {
    unsetenv(name);
  }
  std::string tmpl = (std::filesystem::temp_directory_path() / "spielkurs-fuzz-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) std::abort();
  work_dir() = tmpl;
  std::filesystem::create_directory(work_dir() / "files");
  std::atexit(remove_work_dir);
  // The inputs are loaded by a relative path, as the lessons load theirs; libFuzzer's own paths
  // stay relative to where it was started, so the working folder is changed only around a run.
  home_fd() = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (home_fd() < 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (chdir(work_dir().c_str()) != 0) std::abort();
  std::FILE* f = std::fopen("files/x.bmp", "wb");
  if (f == nullptr || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();
  const Claim c = read_claim(data, size);
  Choices in(data + c.rows_end, size - c.rows_end);
  if (in.empty()) {
    run_tour(c);
  } else {
    run_choices(in, c);
  }
  if (fchdir(home_fd()) != 0) std::abort();
  return 0;
}
