// The sprite operations: LoadSpriteFile, DrawSprite, DrawSpriteKeyed, SpritesTouch.
#include "state/sprites.hpp"

#include <cstdint>
#include <filesystem>
#include <string>

#include "conductor/debug.hpp"
#include "pixels/kernels.hpp"
#include "pixels/key_spans.hpp"
#include "spielkurs/runtime.hpp"
#include "state/display.hpp"

using namespace sk;

namespace {

// The checks every operation on a sprite number makes first; the loaded sprite.
const sprites::Sprite& checked(int number, const spielkurs::CallerPlace& loc) {
  // The range is checked before the lookup, and the lookup's result is tested before it is
  // dereferenced.
  debug::check_sprite_number(number, loc);
  const sprites::Sprite* s = sprites::find(number);
  if (s == nullptr) debug::fail_empty_sprite(number, loc);
  return *s;
}

// The shared body of both draw operations; keyed selects the name in the message and the copy. A
// closed display or an empty slot is reported even while the display is inactive, because the
// active test comes after both checks.
void draw(int number, int x, int y, bool keyed, const spielkurs::CallerPlace& loc) {
  debug::check_display_open(keyed ? "DrawSpriteKeyed" : "DrawSprite", loc);
  const sprites::Sprite& s = checked(number, loc);
  const display::State& d = display::state();
  if (!d.active) return;
  if (d.lost || s.lost) {
    // The copy finds the surfaces lost: reload the sprite, and it misses this frame.
    const std::string path = s.path;
    // s refers to the very sprite that load is asked to replace, so path and mode are copied out
    // first and cannot change under the call.
    const int mode = s.mode;
    sprites::load(number, path, mode, d.format, true);
    return;
  }
  const SurfaceView dst = display::drawing_surface();
  // The keyed copy works from the spans kept with the sprite, so no key colour is passed here.
  if (keyed) {
    copy_keyed_spans(dst, s.pixels.view(), s.spans, x, y);
  } else {
    copy_opaque(dst, s.pixels.view(), x, y);
  }
}

}  // namespace

int LoadSpriteFile(int number, const char* path, int mode, spielkurs::CallerPlace loc) {
  debug::check_display_open("LoadSpriteFile", loc);
  debug::check_sprite_number(number, loc);
  const std::string p = sprites::native_path(path);
  std::error_code ec;
  // A directory passes the existence test, so it is ruled out separately.
  if (!std::filesystem::exists(p, ec) || std::filesystem::is_directory(p, ec)) {
    debug::fail_file_not_found(path, p, loc);
  }
  // The sprite is loaded in the display's format, which is why an open display is required above.
  return sprites::load(number, p, mode, display::state().format) ? 1 : 0;
}

void DrawSprite(int number, int x, int y, spielkurs::CallerPlace loc) {
  draw(number, x, y, false, loc);
}

void DrawSpriteKeyed(int number, int x, int y, spielkurs::CallerPlace loc) {
  draw(number, x, y, true, loc);
}

int SpritesTouch(int sprite1, int x1, int y1, int sprite2, int x2, int y2,
                 spielkurs::CallerPlace loc) {
  const sprites::Sprite& a = checked(sprite1, loc);
  const sprites::Sprite& b = checked(sprite2, loc);
  // 64-bit: any coordinates are allowed, and the sums must not wrap.
  const std::int64_t w1 = a.pixels.width(), h1 = a.pixels.height();
  const std::int64_t w2 = b.pixels.width(), h2 = b.pixels.height();
  const std::int64_t X1 = x1, Y1 = y1, X2 = x2, Y2 = y2;
  // Compares the whole rectangles, not the pixels, so transparent corners count. Shared edges
  // count as well: with a first sprite 32 wide at x 0, a second at x 32 touches it and one at x 33
  // does not, provided their heights meet.
  return (X2 <= X1 + w1 && X1 <= X2 + w2 && Y2 <= Y1 + h1 && Y1 <= Y2 + h2) ? 1 : 0;
}
