// Says whether a captured PNG frame has the expected colour at one pixel: check_pixel <png> x y
// rrggbb.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: check_pixel <file.png> <x> <y> <rrggbb>\n");
    return 2;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, argv[1]) == 0) {
    std::fprintf(stderr, "check_pixel: %s: %s\n", argv[1], image.message);
    return 2;
  }
  image.format = PNG_FORMAT_RGB;
  std::string pixels(PNG_IMAGE_SIZE(image), '\0');
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
    std::fprintf(stderr, "check_pixel: %s: %s\n", argv[1], image.message);
    return 2;
  }
  const long x = std::strtol(argv[2], nullptr, 10), y = std::strtol(argv[3], nullptr, 10);
  if (x < 0 || y < 0 || x >= static_cast<long>(image.width) ||
      y >= static_cast<long>(image.height)) {
    std::fprintf(stderr, "check_pixel: (%ld, %ld) lies outside %s\n", x, y, argv[1]);
    return 2;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(pixels.data()) + (y * image.width + x) * 3;
  char found[7];
  std::snprintf(found, sizeof found, "%02x%02x%02x", p[0], p[1], p[2]);
  if (std::string(found) != argv[4]) {
    std::fprintf(stderr, "check_pixel: %s at (%ld, %ld) is %s, expected %s\n", argv[1], x, y, found,
                 argv[4]);
    return 1;
  }
  return 0;
}
