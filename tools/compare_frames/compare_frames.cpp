// kurs-compare: the frames of a run against those of a reference run, picture by picture.
//
//   kurs-compare <frames> <reference frames> <difference folder>
//
// Status 0 when every picture of the reference is there and the same and no picture is extra;
// 1 otherwise, with the first differing picture and pixel, how many pixels differ, and in the
// difference folder that picture as it is, as it should be, and a picture of the difference; 2
// when a folder or a picture cannot be read.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "image/png.hpp"
#include "pixels/surface.hpp"

namespace fs = std::filesystem;

namespace {

std::set<std::string> pictures(const fs::path& dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (e.path().extension() == ".png") names.insert(e.path().filename().string());
  }
  if (ec) {
    std::fprintf(stderr, "kurs-compare: cannot read %s: %s\n", dir.c_str(), ec.message().c_str());
    std::exit(2);
  }
  return names;
}

sk::Surface read(const fs::path& p) {
  std::string error;
  auto s = sk::read_png(p.string(), &error);
  if (!s) {
    std::fprintf(stderr, "kurs-compare: cannot read %s: %s\n", p.c_str(), error.c_str());
    std::exit(2);
  }
  return std::move(*s);
}

struct Difference {
  long pixels = 0;
  int x = -1, y = -1;
  sk::Rgb is{}, was{};
};

// Compares as colours; a different size counts every pixel of the larger picture.
Difference compare(const sk::Surface& a, const sk::Surface& e) {
  Difference d;
  if (a.width() != e.width() || a.height() != e.height()) {
    d.pixels = static_cast<long>(std::max(a.width(), e.width())) * std::max(a.height(), e.height());
    d.x = d.y = 0;
    return d;
  }
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const sk::Rgb p = sk::unpack_colour(a.format(), sk::get_pixel(a.view(), x, y));
      const sk::Rgb q = sk::unpack_colour(e.format(), sk::get_pixel(e.view(), x, y));
      if (p == q) continue;
      if (d.pixels++ == 0) {
        d.x = x;
        d.y = y;
        d.is = p;
        d.was = q;
      }
    }
  }
  return d;
}

// The reference dimmed, with every differing pixel in full red.
sk::Surface difference_picture(const sk::Surface& a, const sk::Surface& e) {
  sk::Surface out(e.width(), e.height(), sk::PixelFormat::Xrgb32);
  for (int y = 0; y < e.height(); ++y) {
    for (int x = 0; x < e.width(); ++x) {
      const sk::Rgb q = sk::unpack_colour(e.format(), sk::get_pixel(e.view(), x, y));
      const bool same = x < a.width() && y < a.height() &&
                        sk::unpack_colour(a.format(), sk::get_pixel(a.view(), x, y)) == q;
      sk::put_pixel(
          out.view(), x, y,
          same ? sk::pack_colour(sk::PixelFormat::Xrgb32, q.r / 4, q.g / 4, q.b / 4) : 0xFF0000u);
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: kurs-compare <frames> <reference frames> <difference folder>\n");
    return 2;
  }
  const fs::path actual = argv[1], expected = argv[2], out = argv[3];
  const std::set<std::string> have = pictures(actual), want = pictures(expected);
  int status = 0;
  for (const std::string& name : want) {
    if (have.count(name) == 0) {
      std::printf("missing: %s (the reference has it)\n", name.c_str());
      status = 1;
    }
  }
  for (const std::string& name : have) {
    if (want.count(name) == 0) {
      std::printf("extra: %s (the reference has no such picture)\n", name.c_str());
      status = 1;
    }
  }
  // In the order they were shown: the numbered pictures first, the last pictures at the end.
  std::vector<std::string> order(want.begin(), want.end());
  std::stable_partition(order.begin(), order.end(),
                        [](const std::string& n) { return n.find("final") == std::string::npos; });
  int differing = 0;
  for (const std::string& name : order) {
    if (have.count(name) == 0) continue;
    const sk::Surface a = read(actual / name), e = read(expected / name);
    const Difference d = compare(a, e);
    if (d.pixels == 0) continue;
    if (differing++ == 0) {
      std::printf(
          "first difference: %s, pixel (%d, %d) is (%d, %d, %d), the reference has (%d, %d, %d)\n",
          name.c_str(), d.x, d.y, d.is.r, d.is.g, d.is.b, d.was.r, d.was.g, d.was.b);
      std::printf("%ld pixels of %s differ\n", d.pixels, name.c_str());
      std::error_code ec;
      fs::create_directories(out, ec);
      const std::string stem = (out / fs::path(name).stem()).string();
      std::string error;
      if (!sk::write_png(stem + "-difference.png", difference_picture(a, e).view(), &error) ||
          !sk::write_png(stem + "-actual.png", a.view(), &error) ||
          !sk::write_png(stem + "-reference.png", e.view(), &error)) {
        std::fprintf(stderr, "kurs-compare: cannot write into %s: %s\n", out.c_str(),
                     error.c_str());
        return 2;
      }
      std::printf("pictures of it: %s-difference.png, -actual.png, -reference.png\n", stem.c_str());
    }
    status = 1;
  }
  if (differing > 1) std::printf("%d pictures differ in all\n", differing);
  if (status == 0) std::printf("all %zu pictures are the same\n", want.size());
  return status;
}
