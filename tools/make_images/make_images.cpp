// Draws the course images the lessons load and writes them as 24-bit BMP files into a folder.
//
//   make_images <folder>   writes sprite.bmp, anim_1.bmp ... anim_16.bmp, hgrund.bmp, icon.bmp
//
// Black (0, 0, 0) is the key colour: DrawSpriteKeyed leaves it out, so the figures stand on black.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "image/bmp.hpp"

namespace {

using sk::PixelFormat;
using sk::Surface;
using sk::SurfaceView;

constexpr double kPi = 3.14159265358979323846;

std::uint32_t rgb(int r, int g, int b) {
  return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) |
         static_cast<std::uint32_t>(b);
}

void set(const SurfaceView& s, int x, int y, std::uint32_t c) {
  if (x >= 0 && y >= 0 && x < s.width && y < s.height) sk::put_pixel(s, x, y, c);
}

void disc(const SurfaceView& s, double cx, double cy, double r, std::uint32_t c) {
  for (int y = static_cast<int>(cy - r) - 1; y <= cy + r + 1; ++y) {
    for (int x = static_cast<int>(cx - r) - 1; x <= cx + r + 1; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      if (dx * dx + dy * dy <= r * r) set(s, x, y, c);
    }
  }
}

void box(const SurfaceView& s, int x0, int y0, int w, int h, std::uint32_t c) {
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) set(s, x, y, c);
  }
}

// Digits 0-9 in a 3x5 pattern, one bit a cell, top row first.
constexpr unsigned short kDigits[10] = {0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9,
                                        0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF};

void number(const SurfaceView& s, int x0, int y0, int value, int scale, std::uint32_t c) {
  const std::string text = std::to_string(value);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned bits = kDigits[text[i] - '0'];
    for (int row = 0; row < 5; ++row) {
      for (int col = 0; col < 3; ++col) {
        if (bits & (1u << (14 - (row * 3 + col)))) {
          box(s, x0 + static_cast<int>(i) * 4 * scale + col * scale, y0 + row * scale, scale, scale,
              c);
        }
      }
    }
  }
}

// A little robot: body, head, eyes and antenna on a black (key colour) ground.
Surface make_sprite() {
  Surface img(64, 64, PixelFormat::Xrgb32);
  const SurfaceView v = img.view();
  box(v, 16, 28, 32, 26, rgb(60, 110, 230));   // body
  box(v, 20, 12, 24, 16, rgb(200, 200, 210));  // head
  box(v, 25, 17, 5, 5, rgb(250, 60, 40));      // eyes
  box(v, 34, 17, 5, 5, rgb(250, 60, 40));
  box(v, 30, 4, 4, 8, rgb(200, 200, 210));  // antenna
  disc(v, 32, 4, 3, rgb(255, 220, 0));
  box(v, 8, 30, 8, 6, rgb(60, 110, 230));  // arms
  box(v, 48, 30, 8, 6, rgb(60, 110, 230));
  box(v, 20, 54, 8, 10, rgb(90, 90, 100));  // legs
  box(v, 36, 54, 8, 10, rgb(90, 90, 100));
  box(v, 24, 36, 16, 10, rgb(255, 255, 255));  // a window in the body, black inside
  box(v, 26, 38, 12, 6, rgb(0, 0, 0));
  return img;
}

// Frame n of the animation: a wheel turning once over frames 2 to 15, which the lesson loops.
// Frames 1 and 16 are loaded but never shown; they carry a red cross so a mistake would show.
Surface make_anim(int n) {
  Surface img(96, 96, PixelFormat::Xrgb32);
  const SurfaceView v = img.view();
  disc(v, 48, 48, 40, rgb(240, 200, 40));
  disc(v, 48, 48, 32, rgb(40, 40, 60));
  const double angle = 2 * kPi * (n - 2) / 14.0;
  for (int spoke = 0; spoke < 3; ++spoke) {
    const double a = angle + spoke * 2 * kPi / 3;
    for (double r = 0; r < 32; r += 0.5)
      disc(v, 48 + r * std::cos(a), 48 + r * std::sin(a), 2.5, rgb(240, 200, 40));
  }
  disc(v, 48 + 36 * std::cos(angle), 48 + 36 * std::sin(angle), 6, rgb(230, 40, 40));
  number(v, 4, 4, n, 3, rgb(255, 255, 255));
  if (n == 1 || n == 16) {
    for (int i = 0; i < 96; ++i) {
      box(v, i - 3, i - 3, 6, 6, rgb(255, 0, 0));
      box(v, 95 - i - 3, i - 3, 6, 6, rgb(255, 0, 0));
    }
  }
  return img;
}

// The background: a sky that darkens upwards, hills, and a grid of lighter dots.
Surface make_background() {
  Surface img(800, 600, PixelFormat::Xrgb32);
  const SurfaceView v = img.view();
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      const double hill = 420 + 40 * std::sin(x / 90.0) + 25 * std::sin(x / 37.0 + 1);
      std::uint32_t c;
      if (y > hill) {
        c = rgb(40, 120 + (y % 40 < 2 ? 30 : 0), 50);
      } else {
        c = rgb(40 + y / 6, 80 + y / 4, 160 + y / 8);
      }
      if (x % 50 == 0 && y % 50 == 0) c = rgb(255, 255, 255);
      sk::put_pixel(v, x, y, c);
    }
  }
  disc(v, 660, 110, 50, rgb(255, 230, 120));
  return img;
}

// The icon: a round badge with a star, on a black surround that the blend leaves out.
Surface make_icon() {
  Surface img(128, 128, PixelFormat::Xrgb32);
  const SurfaceView v = img.view();
  disc(v, 64, 64, 60, rgb(250, 250, 250));
  disc(v, 64, 64, 54, rgb(200, 30, 90));
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      const double dx = x + 0.5 - 64, dy = y + 0.5 - 64;
      const double r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
      const double edge = 20 + 18 * std::cos(5 * (a + kPi / 2));
      if (r < edge) sk::put_pixel(v, x, y, rgb(255, 215, 0));
    }
  }
  return img;
}

bool save(const std::filesystem::path& dir, const std::string& name, const Surface& img) {
  const auto path = (dir / name).string();
  if (!sk::write_file(path, sk::encode_bmp24(img.view()))) {
    std::fprintf(stderr, "make_images: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_images <folder>\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  bool ok = save(dir, "sprite.bmp", make_sprite());
  for (int n = 1; n <= 16; ++n)
    ok = save(dir, "anim_" + std::to_string(n) + ".bmp", make_anim(n)) && ok;
  ok = save(dir, "hgrund.bmp", make_background()) && ok;
  ok = save(dir, "icon.bmp", make_icon()) && ok;
  return ok ? 0 : 1;
}
