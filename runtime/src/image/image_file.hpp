// Image files as the sprite table loads them: BMP or PNG, told apart by their first bytes.
#pragma once

#include <optional>
#include <string>

#include "pixels/surface.hpp"

namespace sk {

struct ImageFile {
  std::optional<Surface> image;  // set when the file loads, in the display's format
  std::string error;             // the plain reason when it does not
  // What the file is, for ./kurs inspect: "24 bits per pixel, stored bottom row first", "PNG,
  // RGB with alpha, 8 bits per sample".
  std::string description;
  // The file itself could not be had (missing, a folder or device, too large, unreadable), as
  // opposed to a file whose content is refused.
  bool unreadable = false;
};

// Loads the file at `path` for a display of `display` format: a PNG file by its signature, else
// a BMP file; a file with neither signature is refused as such. Every size is judged before
// anything of its size is made.
ImageFile load_image_file(const std::string& path, PixelFormat display);

}  // namespace sk
