// PNG files for captured frames and test pictures (libpng underneath).
#pragma once

#include <optional>
#include <string>

#include "pixels/surface.hpp"

namespace sk {

// Writes the view's colours as an 8-bit RGB PNG; false with `error` set on failure.
bool write_png(const std::string& path, const SurfaceView& image, std::string* error = nullptr);
// Reads a PNG as 32-bit XRGB.
std::optional<Surface> read_png(const std::string& path, std::string* error = nullptr);

}  // namespace sk
