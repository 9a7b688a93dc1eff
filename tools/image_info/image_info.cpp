// kurs inspect: loads a BMP file as the runtime would on the 800x600x32 display and says how it
// went.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "image/bmp.hpp"
#include "image/png.hpp"

int main(int argc, char** argv) {
  const char* file = nullptr;
  const char* png = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
      png = argv[++i];
    } else if (file == nullptr && argv[i][0] != '-') {
      file = argv[i];
    } else {
      file = nullptr;
      break;
    }
  }
  if (file == nullptr) {
    std::fprintf(stderr, "usage: kurs inspect <file.bmp> [--png out.png]\n");
    return 2;
  }
  std::string path = file;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  std::string error;
  const auto bytes = sk::read_file(path, &error);
  if (!bytes) {
    // The runtime's check stops a program only where no file is; other unreadable files load
    // as nothing, and the first draw of that sprite stops it instead.
    std::error_code ec;
    const bool missing =
        !std::filesystem::exists(path, ec) || std::filesystem::is_directory(path, ec);
    std::printf(missing
                    ? "%s: refused: %s (the runtime stops at the load with \"Sprite filename not "
                      "found !\")\n"
                    : "%s: refused: %s (the sprite stays empty: the runtime stops at its first "
                      "use with \"#Sprite object not initialized.\")\n",
                file, error.c_str());
    return 1;
  }
  const sk::BmpResult r = sk::decode_bmp(*bytes, sk::PixelFormat::Xrgb32);
  if (!r.image) {
    std::printf("%s: refused: %s\n", file, r.error.c_str());
    return 1;
  }
  std::printf("%s: loads: %d x %d pixels (%d bits per pixel, %s)\n", file, r.image->width(),
              r.image->height(), r.header.bits_per_pixel,
              r.header.height < 0 ? "stored top row first" : "stored bottom row first");
  if (png != nullptr) {
    if (!sk::write_png(png, r.image->view(), &error)) {
      std::fprintf(stderr, "%s: cannot write: %s\n", png, error.c_str());
      return 1;
    }
    std::printf("wrote %s\n", png);
  }
  return 0;
}
