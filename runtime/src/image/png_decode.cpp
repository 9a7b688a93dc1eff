// PNG decoding for the sprite table. Every field of the file is outside input: the header is
// judged before libpng decodes anything, and libpng's own limits stand behind that.
//
// libpng reports errors by longjmp. Each step that lets libpng run (the header, the rows) is a
// function of its own holding only plain values, with its own setjmp: a jump never passes over a
// C++ object, and everything that owns memory lives in the caller.
#include "image/png_decode.hpp"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "image/bmp.hpp"

namespace sk {

namespace {

// Where libpng's bytes come from: a file in memory, or an open file of a known size.
struct Source {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t at = 0;
  std::FILE* file = nullptr;
};

// libpng's message of the error that ended a step.
struct Failure {
  char message[160] = {};
};

void on_error(png_structp png, png_const_charp message) {
  auto* f = static_cast<Failure*>(png_get_error_ptr(png));
  std::snprintf(f->message, sizeof f->message, "%s", message != nullptr ? message : "?");
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}  // a warning changes nothing we keep

void read_bytes(png_structp png, png_bytep out, std::size_t n) {
  auto* s = static_cast<Source*>(png_get_io_ptr(png));
  if (s->file != nullptr) {
    if (std::fread(out, 1, n, s->file) != n) png_error(png, "file cut short");
    return;
  }
  if (n > s->size - s->at) png_error(png, "file cut short");
  std::memcpy(out, s->data + s->at, n);
  s->at += n;
}

std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

// The first bytes a header judgement looks at: the signature and the IHDR chunk's fields.
constexpr std::size_t kHeadBytes = kPngSignatureBytes + 8 + 13;

// A PNG's rows are deflate data, and deflate gives at most 1032 bytes for each byte it reads:
// a file too small to hold its rows at that rate is cut short or lies about its size.
constexpr std::int64_t kDeflateMostRatio = 1032;

struct Header {
  std::int64_t width = 0, height = 0;
  int depth = 0;        // bits per sample
  int colour_type = 0;  // PNG_COLOR_TYPE_...
  bool interlaced = false;
};

int samples_of(int colour_type) {
  switch (colour_type) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
      return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    case PNG_COLOR_TYPE_RGB:
      return 3;
    default:
      return 4;
  }
}

std::string kind_of(int colour_type) {
  switch (colour_type) {
    case PNG_COLOR_TYPE_GRAY:
      return "grey";
    case PNG_COLOR_TYPE_PALETTE:
      return "palette";
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return "grey with alpha";
    case PNG_COLOR_TYPE_RGB:
      return "RGB";
    default:
      return "RGB with alpha";
  }
}

// Judges the signature and the IHDR fields in `head` (the file's first bytes) against the file's
// size; an empty result means libpng may decode the file.
std::string judge_header(std::span<const std::uint8_t> head, std::int64_t file_size,
                         PixelFormat display, Header& h) {
  if (head.size() < kHeadBytes) return "PNG file cut short inside its header";
  const std::uint8_t* ihdr = head.data() + kPngSignatureBytes;
  if (be32(ihdr) != 13 || std::memcmp(ihdr + 4, "IHDR", 4) != 0) {
    return "PNG file without its IHDR header chunk first";
  }
  h.width = be32(ihdr + 8);
  h.height = be32(ihdr + 12);
  h.depth = ihdr[16];
  h.colour_type = ihdr[17];
  h.interlaced = ihdr[20] != 0;
  if (h.width == 0 || h.height == 0) return h.width == 0 ? "width 0" : "height 0";
  if (h.width > 32767 || h.height > 32767) {
    return "size " + std::to_string(h.width) + " x " + std::to_string(h.height) +
           " beyond the sprite limit of 32767 pixels a side";
  }
  if (h.width * h.height > kMaxImagePixels) {
    return "size " + std::to_string(h.width) + " x " + std::to_string(h.height) + " too large";
  }
  const int c = h.colour_type;
  const int d = h.depth;
  const bool valid =
      (c == PNG_COLOR_TYPE_GRAY && (d == 1 || d == 2 || d == 4 || d == 8 || d == 16)) ||
      (c == PNG_COLOR_TYPE_PALETTE && (d == 1 || d == 2 || d == 4 || d == 8)) ||
      ((c == PNG_COLOR_TYPE_RGB || c == PNG_COLOR_TYPE_GRAY_ALPHA ||
        c == PNG_COLOR_TYPE_RGB_ALPHA) &&
       (d == 8 || d == 16));
  if (!valid) {
    return "colour type " + std::to_string(c) + " at " + std::to_string(d) + " bits: no such PNG";
  }
  if (indexed(display)) {
    const int bits = bits_per_pixel(display);
    if (c != PNG_COLOR_TYPE_PALETTE || d > bits) {
      return kind_of(c) + " PNG of " + std::to_string(d) + " bits: this display takes palette " +
             "PNG files of up to " + std::to_string(bits) + " bits";
    }
  }
  const std::int64_t row_bytes = (h.width * samples_of(c) * d + 7) / 8 + 1;
  const std::int64_t data = row_bytes * h.height;
  if (data > file_size * kDeflateMostRatio) {
    return "rows cut short: " + std::to_string(h.width) + " x " + std::to_string(h.height) +
           " needs more compressed data than the " + std::to_string(file_size) +
           "-byte file can hold";
  }
  return {};
}

// libpng's structures, given back whatever happens.
struct Reader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  Failure failure;

  Reader() {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, on_error, on_warning);
    if (png != nullptr) info = png_create_info_struct(png);
  }
  ~Reader() { png_destroy_read_struct(&png, &info, nullptr); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
};

// What the rows step needs, all of it made by the caller.
struct Rows {
  SurfaceView out;
  std::uint8_t* row = nullptr;    // one decoded row
  std::uint8_t** rows = nullptr;  // every decoded row, for an interlaced file; else null
  bool indices = false;           // a palette file on an indexed display
  std::uint8_t transparent[256];  // for indices: 1 where the palette entry's alpha is below 128
};

void store_row(const Rows& r, int y) {
  const std::uint8_t* src = r.rows != nullptr ? r.rows[y] : r.row;
  const SurfaceView& v = r.out;
  const int w = v.width;
  std::uint8_t* dst = v.row(y);
  if (r.indices) {
    const std::uint8_t mask = static_cast<std::uint8_t>(pixel_mask(v.format));
    for (int x = 0; x < w; ++x) dst[x] = r.transparent[src[x]] ? 0 : src[x] & mask;
    return;
  }
  // Red, green, blue and alpha bytes; alpha below 128 is the colour key.
  switch (v.format) {
    case PixelFormat::Xrgb32:
      for (int x = 0; x < w; ++x, src += 4) {
        const std::uint32_t word =
            src[3] < 128 ? 0u
                         : (std::uint32_t{src[0]} << 16) | (std::uint32_t{src[1]} << 8) | src[2];
        std::memcpy(dst + 4 * x, &word, 4);
      }
      break;
    case PixelFormat::Bgr24:
      for (int x = 0; x < w; ++x, src += 4) {
        const bool key = src[3] < 128;
        dst[3 * x] = key ? 0 : src[2];
        dst[3 * x + 1] = key ? 0 : src[1];
        dst[3 * x + 2] = key ? 0 : src[0];
      }
      break;
    default:  // Rgb565
      for (int x = 0; x < w; ++x, src += 4) {
        put_pixel(v, x, y, src[3] < 128 ? 0u : pack_colour(v.format, src[0], src[1], src[2]));
      }
      break;
  }
}

bool read_info(Reader& r, Source& source) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_set_read_fn(r.png, &source, read_bytes);
  png_set_sig_bytes(r.png, static_cast<int>(kPngSignatureBytes));  // checked already
  png_set_user_limits(r.png, 32767, 32767);
  // Text, colour profiles and other ancillary chunks are not kept beyond these.
  png_set_chunk_malloc_max(r.png, 8u << 20);
  png_set_chunk_cache_max(r.png, 1000);
  png_read_info(r.png, r.info);
  return true;
}

// The transparent palette entries, for a palette file on an indexed display.
bool read_transparency(Reader& r, Rows& rows) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  std::memset(rows.transparent, 0, sizeof rows.transparent);
  png_bytep alpha = nullptr;
  int count = 0;
  if (png_get_tRNS(r.png, r.info, &alpha, &count, nullptr) != 0 && alpha != nullptr) {
    for (int i = 0; i < std::min(count, 256); ++i) rows.transparent[i] = alpha[i] < 128;
  }
  return true;
}

// Sets the conversion up and reads every row into `rows.out`.
bool read_rows(Reader& r, Rows& rows, std::size_t row_bytes) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  if (rows.indices) {
    png_set_packing(r.png);  // an index a byte
  } else {
    png_set_expand(r.png);  // palette and small grey to 8 bits, tRNS to alpha
    png_set_scale_16(r.png);
    png_set_gray_to_rgb(r.png);
    png_set_add_alpha(r.png, 0xFF, PNG_FILLER_AFTER);
  }
  const int passes = png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);
  if (png_get_rowbytes(r.png, r.info) != row_bytes) png_error(r.png, "unexpected row layout");
  const int height = rows.out.height;
  if (rows.rows != nullptr) {
    png_read_image(r.png, rows.rows);
    for (int y = 0; y < height; ++y) store_row(rows, y);
    return true;
  }
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < height; ++y) {
      png_read_row(r.png, rows.row, nullptr);
      store_row(rows, y);
    }
  }
  return true;
}

std::string describe(const Header& h) {
  return "PNG, " + kind_of(h.colour_type) + ", " + std::to_string(h.depth) + " bits per sample" +
         (h.interlaced ? ", interlaced" : "");
}

ImageFile decode(Source& source, std::span<const std::uint8_t> head, std::int64_t file_size,
                 PixelFormat display) {
  ImageFile res;
  if (!has_png_signature(head)) {
    res.error = "not a PNG file (no PNG signature)";
    return res;
  }
  Header h;
  res.error = judge_header(head, file_size, display, h);
  if (!res.error.empty()) return res;
  res.description = describe(h);

  Reader r;
  if (r.info == nullptr) {
    res.error = "not enough memory to read the file";
    return res;
  }
  auto failed = [&](const char* stage) {
    res.image.reset();
    res.error = std::string(stage) + ": " + r.failure.message;
    return res;
  };
  if (!read_info(r, source)) return failed("refused by the PNG reader");

  Rows rows;
  rows.indices = indexed(display);
  if (rows.indices && !read_transparency(r, rows)) return failed("refused by the PNG reader");
  const std::size_t row_bytes = static_cast<std::size_t>(h.width) * (rows.indices ? 1 : 4);
  std::vector<std::uint8_t> row, whole;
  std::vector<std::uint8_t*> pointers;
  try {
    res.image.emplace(static_cast<int>(h.width), static_cast<int>(h.height), display);
    if (h.interlaced) {
      // Each pass adds pixels to every row: all of them are kept until the last.
      whole.resize(row_bytes * static_cast<std::size_t>(h.height));
      pointers.resize(static_cast<std::size_t>(h.height));
      for (std::size_t y = 0; y < pointers.size(); ++y) pointers[y] = whole.data() + y * row_bytes;
      rows.rows = pointers.data();
    } else {
      row.resize(row_bytes);
      rows.row = row.data();
    }
  } catch (const std::bad_alloc&) {
    res.image.reset();
    res.error = "not enough memory for " + std::to_string(h.width) + " x " +
                std::to_string(h.height) + " pixels";
    return res;
  }
  rows.out = res.image->view();
  if (!read_rows(r, rows, row_bytes)) return failed("broken PNG data");
  return res;
}

}  // namespace

ImageFile decode_png(std::span<const std::uint8_t> file, PixelFormat display) {
  Source source;
  source.data = file.data();
  source.size = file.size();
  source.at = kPngSignatureBytes;
  return decode(source, file.first(std::min(file.size(), kHeadBytes)),
                static_cast<std::int64_t>(file.size()), display);
}

ImageFile decode_png_file(std::FILE* file, std::int64_t file_size, PixelFormat display) {
  std::uint8_t head[kHeadBytes];
  const std::size_t got = std::fread(head, 1, kHeadBytes, file);
  // libpng goes on from the bytes after the signature.
  if (std::fseek(file, static_cast<long>(kPngSignatureBytes), SEEK_SET) != 0) {
    ImageFile res;
    res.error = "cannot read the file";
    res.unreadable = true;
    return res;
  }
  Source source;
  source.file = file;
  return decode(source, std::span(head, got), file_size, display);
}

}  // namespace sk
