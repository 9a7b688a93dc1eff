// BMP decoding and writing. Every field of the file is outside input and is checked before use.
#include "image/bmp.hpp"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace sk {

namespace {

std::uint16_t u16(std::span<const std::uint8_t> f, std::size_t at) {
  return static_cast<std::uint16_t>(f[at] | (f[at + 1] << 8));
}
std::uint32_t u32(std::span<const std::uint8_t> f, std::size_t at) {
  return f[at] | (f[at + 1] << 8) | (f[at + 2] << 16) | (static_cast<std::uint32_t>(f[at + 3]) << 24);
}

constexpr std::size_t kFileHeader = 14;
constexpr std::size_t kInfoHeaderMin = 40;  // the fields we read end at byte 34

std::string describe_depth(int bits, PixelFormat display) {
  const int d = bits_per_pixel(display);
  std::string accepted = d == 24 ? "24-bit" : "24-bit or " + std::to_string(d) + "-bit";
  return std::to_string(bits) + " bits per pixel: this display takes " + accepted + " files";
}

std::uint32_t convert_24(const std::uint8_t* p, PixelFormat display) {
  const unsigned b = p[0], g = p[1], r = p[2];
  switch (display) {
    case PixelFormat::Rgb565:
      return (r / 8) * 2048 + (g / 4) * 32 + b / 8;
    case PixelFormat::Bgr24:
    case PixelFormat::Xrgb32:
      return b | (g << 8) | (r << 16);
  }
  return 0;
}

}  // namespace

BmpResult decode_bmp(std::span<const std::uint8_t> f, PixelFormat display) {
  BmpResult res;
  auto refuse = [&res](std::string why) {
    res.error = std::move(why);
    return std::move(res);
  };
  if (f.size() < 2 || f[0] != 'B' || f[1] != 'M') return refuse("not a BMP file (no \"BM\" signature)");
  if (f.size() < kFileHeader + 4) return refuse("file cut short inside its header");
  BmpHeader& h = res.header;
  h.pixel_offset = u32(f, 10);
  h.header_size = u32(f, 14);
  if (h.header_size < kInfoHeaderMin) {
    return refuse("header of " + std::to_string(h.header_size) +
                  " bytes: only Windows BMP headers of 40 bytes or more are read");
  }
  if (f.size() < kFileHeader + kInfoHeaderMin) return refuse("file cut short inside its header");
  h.width = static_cast<std::int32_t>(u32(f, 18));
  h.height = static_cast<std::int32_t>(u32(f, 22));
  h.bits_per_pixel = u16(f, 28);
  h.compression = u32(f, 30);

  if (h.compression != 0) {
    return refuse("compressed (type " + std::to_string(h.compression) +
                  "): only uncompressed files are read");
  }
  const int bits = h.bits_per_pixel;
  const int display_bits = bits_per_pixel(display);
  if (!(bits == 24 || bits == display_bits)) return refuse(describe_depth(bits, display));
  if (h.width <= 0) {
    return refuse(h.width == 0 ? "width 0" : "negative width " + std::to_string(h.width));
  }
  if (h.height == 0) return refuse("height 0");
  const std::int64_t width = h.width;
  const std::int64_t height = h.height < 0 ? -static_cast<std::int64_t>(h.height) : h.height;
  if (width > 32767 || height > 32767) {
    return refuse("size " + std::to_string(width) + " x " + std::to_string(height) +
                  " beyond the sprite limit of 32767 pixels a side");
  }
  if (width * height > kMaxImagePixels) {
    return refuse("size " + std::to_string(width) + " x " + std::to_string(height) + " too large");
  }
  if (h.pixel_offset < kFileHeader + h.header_size) {
    return refuse("pixel data offset " + std::to_string(h.pixel_offset) + " lies inside the header");
  }
  const std::int64_t row_bytes = (width * bits + 31) / 32 * 4;
  const std::int64_t need = static_cast<std::int64_t>(h.pixel_offset) + row_bytes * height;
  if (static_cast<std::int64_t>(h.pixel_offset) >= static_cast<std::int64_t>(f.size())) {
    return refuse("pixel data offset " + std::to_string(h.pixel_offset) + " past the end of the " +
                  std::to_string(f.size()) + "-byte file");
  }
  if (need > static_cast<std::int64_t>(f.size())) {
    return refuse("rows cut short: " + std::to_string(width) + " x " + std::to_string(height) +
                  " needs " + std::to_string(need) + " bytes, the file has " +
                  std::to_string(f.size()));
  }

  Surface out(static_cast<int>(width), static_cast<int>(height), display);
  const SurfaceView v = out.view();
  const bool top_down = h.height < 0;
  for (std::int64_t stored = 0; stored < height; ++stored) {
    const std::uint8_t* src = f.data() + h.pixel_offset + stored * row_bytes;
    const int y = static_cast<int>(top_down ? stored : height - 1 - stored);
    std::uint8_t* dst = v.row(y);
    if (bits == 24) {
      if (display == PixelFormat::Bgr24) {
        std::memcpy(dst, src, static_cast<std::size_t>(width) * 3);
      } else if (display == PixelFormat::Xrgb32) {
        // The common case, a row at a time: blue, green, red bytes into one word, top byte zero.
        for (int x = 0; x < width; ++x) {
          const std::uint8_t* p = src + 3 * x;
          const std::uint32_t word = p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
          std::memcpy(dst + 4 * x, &word, 4);
        }
      } else {
        for (int x = 0; x < width; ++x) put_pixel(v, x, y, convert_24(src + 3 * x, display));
      }
    } else if (bits == 32) {  // blue, green, red, and a fourth byte we drop
      for (int x = 0; x < width; ++x) put_pixel(v, x, y, convert_24(src + 4 * x, display));
    } else if (bits == 16) {  // uncompressed 16-bit files are 5-5-5; widen green to six bits
      for (int x = 0; x < width; ++x) {
        const unsigned p = u16(f, static_cast<std::size_t>(src - f.data()) + 2 * x);
        const unsigned r5 = (p >> 10) & 31, g5 = (p >> 5) & 31, b5 = p & 31;
        put_pixel(v, x, y, (r5 << 11) | (((g5 << 1) | (g5 >> 4)) << 5) | b5);
      }
    }
  }
  res.image = std::move(out);
  return res;
}

std::optional<std::vector<std::uint8_t>> read_file(const std::string& path, std::string* error) {
  // A folder, a pipe or a device would fail, block the program or never end: only plain files.
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(path, ec);
  if (std::filesystem::exists(st) && !std::filesystem::is_regular_file(st)) {
    if (error) {
      *error = std::filesystem::is_directory(st) ? "a folder, not a file" : "not a plain file";
    }
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    if (error) *error = "cannot open the file";
    return std::nullopt;
  }
  const std::streamoff size = in.tellg();
  if (size < 0 || size > kMaxImageFileBytes) {
    if (error) *error = size < 0 ? "cannot read the file" : "file too large";
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.seekg(0);
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    if (error) *error = "cannot read the file";
    return std::nullopt;
  }
  return bytes;
}

std::vector<std::uint8_t> encode_bmp24(const SurfaceView& image) {
  const std::size_t row_bytes = (static_cast<std::size_t>(image.width) * 3 + 3) / 4 * 4;
  const std::size_t data = row_bytes * static_cast<std::size_t>(image.height);
  std::vector<std::uint8_t> out(54 + data, 0);
  auto put16 = [&](std::size_t at, unsigned v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, static_cast<std::uint32_t>(out.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(image.width));
  put32(22, static_cast<std::uint32_t>(image.height));
  put16(26, 1);
  put16(28, 24);
  put32(34, static_cast<std::uint32_t>(data));
  put32(38, 2835);  // 72 dpi
  put32(42, 2835);
  for (int y = 0; y < image.height; ++y) {
    std::uint8_t* row = out.data() + 54 + row_bytes * static_cast<std::size_t>(image.height - 1 - y);
    for (int x = 0; x < image.width; ++x) {
      const Rgb c = unpack_colour(image.format, get_pixel(image, x, y));
      row[3 * x] = c.b;
      row[3 * x + 1] = c.g;
      row[3 * x + 2] = c.r;
    }
  }
  return out;
}

bool write_file(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace sk
