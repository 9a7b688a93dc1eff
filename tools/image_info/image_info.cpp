// kurs inspect: loads a BMP or PNG file as the runtime would on the 800x600x32 display and says how
// it went.
//
// Exit status: 0 the file loads (and the picture was written, if asked for); 1 the file is
// refused; 2 the command line is wrong; 3 the file loads, but the picture could not be written.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "image/image_file.hpp"
#include "image/png.hpp"

namespace {

constexpr int kLoads = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;
constexpr int kNotWritten = 3;

}  // namespace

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
    std::fprintf(stderr, "usage: kurs inspect <file.bmp|file.png> [--png out.png]\n");
    return kUsage;
  }
  std::string path = file;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  const sk::ImageFile r = sk::load_image_file(path, sk::PixelFormat::Xrgb32);
  if (r.unreadable) {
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
                file, r.error.c_str());
    return kRefused;
  }
  if (!r.image) {
    std::printf("%s: refused: %s\n", file, r.error.c_str());
    return kRefused;
  }
  std::printf("%s: loads: %d x %d pixels (%s)\n", file, r.image->width(), r.image->height(),
              r.description.c_str());
  if (png != nullptr) {
    // The answer above stands; only the picture is missing, which its own status tells apart.
    std::fflush(stdout);
    std::string error;
    // The writer removes what it could not finish: never hand it a device or a folder.
    std::error_code ec;
    const auto st = std::filesystem::status(png, ec);
    if (std::filesystem::exists(st) && !std::filesystem::is_regular_file(st)) {
      error = std::filesystem::is_directory(st) ? "a folder, not a file" : "not a plain file";
    }
    if (!error.empty() || !sk::write_png(png, r.image->view(), &error)) {
      std::fprintf(stderr, "%s: the picture could not be written: %s\n", png, error.c_str());
      return kNotWritten;
    }
    std::printf("wrote %s\n", png);
  }
  return kLoads;
}
