// The sprite table and the operations on it: loading, opaque and keyed drawing, the touch test.
#include "sprites.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "debug.hpp"
#include "display.hpp"
#include "image/bmp.hpp"
#include "pixels/kernels.hpp"
#include "spielkurs/runtime.hpp"

namespace sk::sprites {

namespace {

// Keeps sprites in a growing table of optional slots indexed by sprite number, and carries out the
// program's sprite calls on it. LoadSpriteFile checks the display, the number and the file before
// load decodes into the slot; both drawing calls go through draw, which copies to the current
// drawing surface. After a loss, mark_lost flags the mode 0 sprites, and reload_after_loss or the
// next draw decodes them again from their stored path. A pointer from find holds only until the
// next load, which may move the table and empties its slot.
std::vector<std::optional<Sprite>>& table() {
  static std::vector<std::optional<Sprite>> t(kInitialSlots);
  return t;
}

// Programs write paths with `\` or `/`; the file system takes `/`.
std::string native_path(const char* path) {
  std::string p = path ? path : "";
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

}  // namespace

// Also brings the table back to kInitialSlots, where release_all empties the slots but keeps the
// size.
void reset_table() { table().assign(kInitialSlots, std::nullopt); }
int table_size() { return static_cast<int>(table().size()); }

const Sprite* find(int number) {
  auto& t = table();
  if (number < 0 || number >= static_cast<int>(t.size()) || !t[number]) return nullptr;
  return &*t[number];
}

bool load(int number, const std::string& path, int mode) {
  auto& t = table();
  // Grows past the number asked for, so that loading in rising order does not resize each time. A
  // negative number is not caught here and must be turned away before the call.
  if (number >= static_cast<int>(t.size())) t.resize(static_cast<std::size_t>(number) + kInitialSlots);
  // The old sprite goes before the decoding, so a failed load leaves the slot empty, not showing
  // the former picture.
  t[number].reset();
  BmpResult decoded = load_bmp_file(path, display::state().format);
  if (!decoded.image) return false;
  t[number] = Sprite{std::move(*decoded.image), mode, path, 0, false};
  return true;
}

void release_all() {
  for (auto& slot : table()) slot.reset();
}

void mark_lost() {
  for (auto& slot : table()) {
    if (slot && slot->mode == 0) slot->lost = true;
  }
}

std::vector<int> reload_after_loss() {
  std::vector<int> reloaded;
  auto& t = table();
  for (std::size_t n = 0; n < t.size(); ++n) {
    if (t[n] && t[n]->mode == 0) {
      // A copy, because load takes the path by reference and empties the slot that holds it before
      // reading the file.
      const std::string path = t[n]->path;
      load(static_cast<int>(n), path, 0);
      // The result is not looked at: the returned list names every sprite tried, and find tells
      // whether one is loaded again.
      reloaded.push_back(static_cast<int>(n));
    }
  }
  return reloaded;
}

namespace {

// The checks every operation on a sprite number makes first; the loaded sprite.
const Sprite& checked(int number, const std::source_location& loc) {
  debug::check_sprite_number(number, loc);
  const Sprite* s = find(number);
  if (s == nullptr) debug::fail(debug::kSpriteNotInitialised, loc);
  return *s;
}

void draw(int number, int x, int y, bool keyed, const std::source_location& loc) {
  display::require_open(keyed ? "DrawSpriteKeyed" : "DrawSprite", loc);
  const Sprite& s = checked(number, loc);
  const display::State& d = display::state();
  // Comes after the checks, so that a wrong sprite number is met even while the display is
  // inactive.
  if (!d.active) return;
  // While the display itself is lost, a sprite of any mode is reloaded here, not only those of
  // mode 0.
  if (d.lost || s.lost) {
    // The copy finds the surfaces lost: reload the sprite, and it misses this frame.
    const std::string path = s.path;
    const int mode = s.mode;
    load(number, path, mode);
    return;
  }
  const SurfaceView dst = display::drawing_surface();
  if (keyed) {
    copy_keyed(dst, s.pixels.view(), x, y, s.key);
  } else {
    copy_opaque(dst, s.pixels.view(), x, y);
  }
}

}  // namespace

}  // namespace sk::sprites

using namespace sk;

int LoadSpriteFile(int number, const char* path, int mode, std::source_location loc) {
  display::require_open("LoadSpriteFile", loc);
  debug::check_sprite_number(number, loc);
  const std::string p = sprites::native_path(path);
  std::error_code ec;
  // With the error code these calls return false instead of throwing, so a path that cannot be
  // examined counts as not found.
  if (!std::filesystem::exists(p, ec) || std::filesystem::is_directory(p, ec)) {
    debug::fail(debug::kSpriteFileNotFound, loc);
  }
  return sprites::load(number, p, mode) ? 1 : 0;
}

void DrawSprite(int number, int x, int y, std::source_location loc) {
  sprites::draw(number, x, y, false, loc);
}

void DrawSpriteKeyed(int number, int x, int y, std::source_location loc) {
  sprites::draw(number, x, y, true, loc);
}

int SpritesTouch(int sprite1, int x1, int y1, int sprite2, int x2, int y2,
                 std::source_location loc) {
  const sprites::Sprite& a = sprites::checked(sprite1, loc);
  const sprites::Sprite& b = sprites::checked(sprite2, loc);
  // 64-bit: any coordinates are allowed, and the sums must not wrap.
  const std::int64_t w1 = a.pixels.width(), h1 = a.pixels.height();
  const std::int64_t w2 = b.pixels.width(), h2 = b.pixels.height();
  const std::int64_t X1 = x1, Y1 = y1, X2 = x2, Y2 = y2;
  // Edges that meet count as touching: a sprite 32 wide at x 0 touches one at x 32 (32 <= 0 + 32),
  // but not one at x 33. Whole rectangles are compared, transparent pixels included.
  return (X2 <= X1 + w1 && X1 <= X2 + w2 && Y2 <= Y1 + h1 && Y1 <= Y2 + h2) ? 1 : 0;
}
