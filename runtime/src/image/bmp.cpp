// BMP decoding and writing. Every field of the file is outside input and is checked before use.
#include "image/bmp.hpp"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>

namespace sk {

namespace {

std::uint16_t u16(std::span<const std::uint8_t> f, std::size_t at) {
  return static_cast<std::uint16_t>(f[at] | (f[at + 1] << 8));
}
std::uint32_t u32(std::span<const std::uint8_t> f, std::size_t at) {
  return f[at] | (f[at + 1] << 8) | (f[at + 2] << 16) |
         (static_cast<std::uint32_t>(f[at + 3]) << 24);
}

constexpr std::size_t kFileHeader = 14;
constexpr std::size_t kInfoHeaderMin = 40;  // the fields we read end at byte 34

// A 24-bit file goes on every display of 16 bits and more, and a file of the display's own depth
// on any.
bool depth_fits(int bits, PixelFormat display) {
  const int d = bits_per_pixel(display);
  return bits == d || (bits == 24 && d >= 16);
}

std::string describe_depth(int bits, PixelFormat display) {
  const int d = bits_per_pixel(display);
  std::string accepted = d == 24  ? "24-bit"
                         : d < 16 ? std::to_string(d) + "-bit"
                                  : "24-bit or " + std::to_string(d) + "-bit";
  return std::to_string(bits) + " bits per pixel: this display takes " + accepted + " files";
}

// A colour of 8 bits a component in the layout of a display of 16 bits or more.
std::uint32_t pack_rgb(unsigned r, unsigned g, unsigned b, PixelFormat display) {
  switch (display) {
    case PixelFormat::Rgb565:
      return (r / 8) * 2048 + (g / 4) * 32 + b / 8;
    case PixelFormat::Bgr24:
    case PixelFormat::Xrgb32:
      return b | (g << 8) | (r << 16);
    case PixelFormat::Indexed8:
    case PixelFormat::Indexed4:
      break;  // files of 16 bits and more are refused on these displays
  }
  return 0;
}

std::uint32_t convert_24(const std::uint8_t* p, PixelFormat display) {
  return pack_rgb(p[2], p[1], p[0], display);
}

// Where one colour's bits lie in a pixel of a file with bit fields.
struct Channel {
  int shift = 0, bits = 0;
};

constexpr const char* kChannelNames[4] = {"red", "green", "blue", "alpha"};

std::string hex_mask(std::uint32_t mask, int bits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", bits / 4, static_cast<unsigned>(mask));
  return text;
}

// Masks are read when each is one run of adjacent bits inside the pixel and no two share a bit;
// alpha may have none. Fills the colours' places in `out`; an empty result means they are read.
std::string judge_masks(const std::uint32_t* masks, int count, int bits, Channel* out) {
  const std::uint64_t pixel = (std::uint64_t{1} << bits) - 1;
  for (int i = 0; i < count; ++i) {
    const std::uint32_t m = masks[i];
    const std::string name = kChannelNames[i];
    if (m == 0) {
      if (i == 3) continue;
      return "bit fields: the " + name + " mask is empty (a colour without bits)";
    }
    if (m > pixel) {
      return "bit fields: the " + name + " mask " + hex_mask(m, bits) + " reaches beyond the " +
             std::to_string(bits) + " bits of a pixel";
    }
    const int shift = std::countr_zero(m);
    const std::uint32_t run = m >> shift;
    if ((run & (run + 1)) != 0) {
      return "bit fields: the " + name + " mask " + hex_mask(m, bits) +
             " is not one run of adjacent bits";
    }
    for (int j = 0; j < i; ++j) {
      if ((masks[j] & m) != 0) {
        return "bit fields: the " + std::string(kChannelNames[j]) + " and " + name +
               " masks share bits (" + hex_mask(masks[j], bits) + ", " + hex_mask(m, bits) + ")";
      }
    }
    if (i < 3) out[i] = {shift, std::popcount(m)};
  }
  return {};
}

// A colour's bits widened (or cut) to 8: a short field is repeated into the low bits, so that its
// largest value becomes 255, as 5-bit fields are widened elsewhere.
unsigned widen(std::uint32_t v, int bits) {
  if (bits >= 8) return v >> (bits - 8);
  std::uint32_t out = v;
  int n = bits;
  for (; n < 8; n += bits) out = (out << bits) | v;
  return out >> (n - 8);
}

unsigned channel_value(std::uint32_t pixel, const Channel& c) {
  const std::uint32_t low = c.bits >= 32 ? ~0u : (1u << c.bits) - 1;
  return widen((pixel >> c.shift) & low, c.bits);
}

// Where the stored rows lie and how they are read, once the header has passed every check.
struct Layout {
  std::int64_t width = 0, height = 0;  // height as a count of rows
  std::int64_t row_bytes = 0;          // a stored row with its padding to 4 bytes
  int bits = 0;
  bool top_down = false;
  bool fields = false;  // the pixels' colours lie where `channels` say
  Channel channels[3];  // red, green, blue
};

// Judges the header of a file of `file_size` bytes whose first bytes are `head` (all of them up
// to kBmpHeaderBytes); the sizes and offsets are judged against `file_size`, so that nothing
// beyond the header needs to be read first. Fills `h` as far as it is read; an empty result means
// the file can be decoded as `out` says.
std::string judge_header(std::span<const std::uint8_t> head, std::int64_t file_size,
                         PixelFormat display, BmpHeader& h, Layout& out) {
  if (file_size < 2 || head[0] != 'B' || head[1] != 'M') {
    return "not a BMP file (no \"BM\" signature)";
  }
  if (file_size < static_cast<std::int64_t>(kFileHeader + 4)) {
    return "file cut short inside its header";
  }
  h.pixel_offset = u32(head, 10);
  h.header_size = u32(head, 14);
  if (h.header_size < kInfoHeaderMin) {
    return "header of " + std::to_string(h.header_size) +
           " bytes: only Windows BMP headers of 40 bytes or more are read";
  }
  if (file_size < static_cast<std::int64_t>(kFileHeader + kInfoHeaderMin)) {
    return "file cut short inside its header";
  }
  h.width = static_cast<std::int32_t>(u32(head, 18));
  h.height = static_cast<std::int32_t>(u32(head, 22));
  h.bits_per_pixel = u16(head, 28);
  h.compression = u32(head, 30);

  const bool fields = h.compression == kBmpBitFields || h.compression == kBmpAlphaBitFields;
  if (h.compression != kBmpPlain && !fields) {
    return "compressed (type " + std::to_string(h.compression) +
           "): only uncompressed files and bit fields are read";
  }
  const int bits = h.bits_per_pixel;
  if (!depth_fits(bits, display)) return describe_depth(bits, display);
  // The masks follow the 40-byte header, or are its longer forms' next fields: at byte 54 always.
  // A header of 56 bytes and more holds the alpha mask too.
  int mask_count = 0;
  std::int64_t masks_end = 0;
  Channel channels[3];
  if (fields) {
    if (bits != 16 && bits != 32) {
      return "bit fields at " + std::to_string(bits) +
             " bits per pixel: only 16- and 32-bit files have them";
    }
    mask_count = h.compression == kBmpAlphaBitFields || h.header_size >= 56 ? 4 : 3;
    masks_end = static_cast<std::int64_t>(kFileHeader + kInfoHeaderMin) + 4 * mask_count;
    if (file_size < masks_end) return "file cut short inside its bit fields";
    for (int i = 0; i < mask_count; ++i) {
      h.masks[i] = u32(head, kFileHeader + kInfoHeaderMin + 4 * i);
    }
  }
  if (h.width <= 0) return h.width == 0 ? "width 0" : "negative width " + std::to_string(h.width);
  if (h.height == 0) return "height 0";
  const std::int64_t width = h.width;
  const std::int64_t height = h.height < 0 ? -static_cast<std::int64_t>(h.height) : h.height;
  if (width > 32767 || height > 32767) {
    return "size " + std::to_string(width) + " x " + std::to_string(height) +
           " beyond the sprite limit of 32767 pixels a side";
  }
  if (width * height > kMaxImagePixels) {
    return "size " + std::to_string(width) + " x " + std::to_string(height) + " too large";
  }
  if (h.pixel_offset < kFileHeader + h.header_size) {
    return "pixel data offset " + std::to_string(h.pixel_offset) + " lies inside the header";
  }
  if (h.pixel_offset < masks_end) {
    return "pixel data offset " + std::to_string(h.pixel_offset) +
           " lies inside the header's bit fields";
  }
  if (fields) {
    std::string why = judge_masks(h.masks, mask_count, bits, channels);
    if (!why.empty()) return why;
  }
  const std::int64_t row_bytes = (width * bits + 31) / 32 * 4;
  const std::int64_t need = static_cast<std::int64_t>(h.pixel_offset) + row_bytes * height;
  if (static_cast<std::int64_t>(h.pixel_offset) >= file_size) {
    return "pixel data offset " + std::to_string(h.pixel_offset) + " past the end of the " +
           std::to_string(file_size) + "-byte file";
  }
  if (need > file_size) {
    return "rows cut short: " + std::to_string(width) + " x " + std::to_string(height) + " needs " +
           std::to_string(need) + " bytes, the file has " + std::to_string(file_size);
  }
  out = Layout{};
  out.width = width;
  out.height = height;
  out.row_bytes = row_bytes;
  out.bits = bits;
  out.top_down = h.height < 0;
  // The masks of the plain layouts (8-8-8 at 32 bits, 5-5-5 at 16) are read as plain rows.
  const std::uint32_t plain[2][3] = {{0xFF0000, 0xFF00, 0xFF}, {0x7C00, 0x3E0, 0x1F}};
  const auto& same = plain[bits == 16 ? 1 : 0];
  if (fields && !(h.masks[0] == same[0] && h.masks[1] == same[1] && h.masks[2] == same[2])) {
    out.fields = true;
    std::copy(std::begin(channels), std::end(channels), out.channels);
  }
  return {};
}

// Converts the stored row `src` (row_bytes long) into row `y` of `v`.
void convert_row(const std::uint8_t* src, const Layout& l, const SurfaceView& v, int y) {
  const PixelFormat display = v.format;
  const int width = static_cast<int>(l.width);
  std::uint8_t* dst = v.row(y);
  if (l.fields) {
    const int bytes = l.bits / 8;
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = src + bytes * x;
      const std::uint32_t pixel =
          bytes == 2 ? p[0] | (p[1] << 8)
                     : p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
      put_pixel(v, x, y,
                pack_rgb(channel_value(pixel, l.channels[0]), channel_value(pixel, l.channels[1]),
                         channel_value(pixel, l.channels[2]), display));
    }
  } else if (l.bits == 24) {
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
  } else if (l.bits == 32) {  // blue, green, red, and a fourth byte we drop
    for (int x = 0; x < width; ++x) put_pixel(v, x, y, convert_24(src + 4 * x, display));
  } else if (l.bits ==
             8) {  // an index a byte, copied as it is; the file's colour table is not read
    std::memcpy(dst, src, static_cast<std::size_t>(width));
  } else if (l.bits == 4) {  // two indices a byte, the left pixel in the high four bits
    for (int x = 0; x < width; ++x)
      dst[x] = static_cast<std::uint8_t>((src[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F);
  } else if (l.bits == 16) {  // uncompressed 16-bit files are 5-5-5; widen green to six bits
    for (int x = 0; x < width; ++x) {
      const unsigned p = static_cast<unsigned>(src[2 * x] | (src[2 * x + 1] << 8));
      const unsigned r5 = (p >> 10) & 31, g5 = (p >> 5) & 31, b5 = p & 31;
      put_pixel(v, x, y, (r5 << 11) | (((g5 << 1) | (g5 >> 4)) << 5) | b5);
    }
  }
}

// The image row that stored row `stored` becomes.
int image_row(const Layout& l, std::int64_t stored) {
  return static_cast<int>(l.top_down ? stored : l.height - 1 - stored);
}

// Opens `path` for reading if it is a plain file and gives its size; else the reason.
std::optional<std::int64_t> open_plain_file(const std::string& path, std::ifstream& in,
                                            std::string& error) {
  // A folder, a pipe or a device would fail, block the program or never end: only plain files.
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(path, ec);
  if (std::filesystem::exists(st) && !std::filesystem::is_regular_file(st)) {
    error = std::filesystem::is_directory(st) ? "a folder, not a file" : "not a plain file";
    return std::nullopt;
  }
  in.open(path, std::ios::binary | std::ios::ate);
  if (!in) {
    error = "cannot open the file";
    return std::nullopt;
  }
  const std::streamoff size = in.tellg();
  if (size < 0 || size > kMaxImageFileBytes) {
    error = size < 0 ? "cannot read the file" : "file too large";
    return std::nullopt;
  }
  return static_cast<std::int64_t>(size);
}

bool read_at(std::ifstream& in, std::int64_t at, std::uint8_t* to, std::int64_t n) {
  in.seekg(static_cast<std::streamoff>(at));
  return n == 0 || static_cast<bool>(in.read(reinterpret_cast<char*>(to), n));
}

// Stored rows are read this many bytes at a time (at least one row): enough to keep the reads
// few, little beside the image itself.
constexpr std::int64_t kRowSliceBytes = std::int64_t{1} << 20;

}  // namespace

BmpResult decode_bmp(std::span<const std::uint8_t> f, PixelFormat display) {
  BmpResult res;
  Layout l;
  res.error = judge_header(f.first(std::min(f.size(), kBmpHeaderBytes)),
                           static_cast<std::int64_t>(f.size()), display, res.header, l);
  if (!res.error.empty()) return res;
  Surface out(static_cast<int>(l.width), static_cast<int>(l.height), display);
  const SurfaceView v = out.view();
  for (std::int64_t stored = 0; stored < l.height; ++stored) {
    convert_row(f.data() + res.header.pixel_offset + stored * l.row_bytes, l, v,
                image_row(l, stored));
  }
  res.image = std::move(out);
  return res;
}

BmpResult load_bmp_file(const std::string& path, PixelFormat display) {
  BmpResult res;
  std::ifstream in;
  const std::optional<std::int64_t> size = open_plain_file(path, in, res.error);
  if (!size) {
    res.unreadable = true;
    return res;
  }
  std::uint8_t head[kBmpHeaderBytes];
  const std::int64_t head_bytes = std::min<std::int64_t>(*size, kBmpHeaderBytes);
  if (!read_at(in, 0, head, head_bytes)) {
    res.error = "cannot read the file";
    res.unreadable = true;
    return res;
  }
  Layout l;
  res.error = judge_header(std::span(head, static_cast<std::size_t>(head_bytes)), *size, display,
                           res.header, l);
  if (!res.error.empty()) return res;

  // The file holds every row the header claims, so the image is no larger than what is on disk.
  // Made straight in the result (GCC 12 misjudges a local optional moved into it at -O3).
  std::vector<std::uint8_t> slice;
  const std::int64_t slice_rows = std::max<std::int64_t>(1, kRowSliceBytes / l.row_bytes);
  try {
    res.image.emplace(static_cast<int>(l.width), static_cast<int>(l.height), display);
    slice.resize(static_cast<std::size_t>(std::min(slice_rows, l.height) * l.row_bytes));
  } catch (const std::bad_alloc&) {
    res.image.reset();
    res.error = "not enough memory for " + std::to_string(l.width) + " x " +
                std::to_string(l.height) + " pixels";
    return res;
  }
  const SurfaceView v = res.image->view();
  for (std::int64_t first = 0; first < l.height; first += slice_rows) {
    const std::int64_t rows = std::min(slice_rows, l.height - first);
    // The size was seen to suffice; a file cut meanwhile is refused, not decoded from stale bytes.
    if (!read_at(in, res.header.pixel_offset + first * l.row_bytes, slice.data(),
                 rows * l.row_bytes)) {
      res.image.reset();
      res.error = "cannot read the file (it changed while it was read)";
      res.unreadable = true;
      return res;
    }
    for (std::int64_t r = 0; r < rows; ++r) {
      convert_row(slice.data() + r * l.row_bytes, l, v, image_row(l, first + r));
    }
  }
  return res;
}

std::optional<std::vector<std::uint8_t>> read_file(const std::string& path, std::string* error) {
  std::string why;
  std::ifstream in;
  const std::optional<std::int64_t> size = open_plain_file(path, in, why);
  if (!size) {
    if (error) *error = why;
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(*size));
  if (!read_at(in, 0, bytes.data(), *size)) {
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
    std::uint8_t* row =
        out.data() + 54 + row_bytes * static_cast<std::size_t>(image.height - 1 - y);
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
