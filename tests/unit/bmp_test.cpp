// BMP decoding: the accepted layouts, and a table of hostile and unusual files.
#include "image/bmp.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "support.hpp"

namespace sk {
namespace {

// Builds a BMP file field by field, so that each case can lie in exactly one place.
struct BmpFields {
  // The defaults make a file that loads: 54 header bytes, then two rows of 9 pixel bytes padded to
  // 12, 78 bytes in all. A case names just the fields in which it differs.
  int width = 3, height = 2, bits = 24;
  std::uint32_t compression = 0;
  // Written into the file as it stands and also used to place the pixels, so a false size has to
  // come with an explicit `offset`.
  std::uint32_t header_size = 40;
  std::int64_t offset = -1;     // -1: right after the header (and its masks)
  std::int64_t truncate = -1;   // -1: whole file
  // Fewer rows than the height declares let a case claim a huge picture without building one.
  std::int64_t data_rows = -1;  // rows actually stored; -1: |height|
  bool signature = true;
  std::vector<std::uint32_t> masks = {};  // bit fields at byte 54: red, green, blue, alpha
};

// Compression types of files that carry colour masks: three for the first, a fourth for alpha with
// the second.
constexpr std::uint32_t kFields = 3, kAlphaFields = 6;

// Works in layers: a zeroed buffer, the pixel pattern, the header fields over it, and the cut
// last. The order matters for cases whose offset points into the header, where the fields must win
// over the pattern.
std::vector<std::uint8_t> make_bmp(const BmpFields& s) {
  // The pixels start after the header or after the masks, whichever ends later. A 40-byte header
  // with three masks gives max(54, 66) = 66; a 108-byte header gives max(122, 66) = 122, as the
  // masks then lie inside it.
  const std::uint32_t offset =
      s.offset < 0 ? std::max<std::uint32_t>(14 + s.header_size, 54 + 4 * s.masks.size())
                   : static_cast<std::uint32_t>(s.offset);
  // Widened to 64 bits before abs, since the most negative int has no positive counterpart in 32
  // bits.
  const std::int64_t rows =
      s.data_rows >= 0 ? s.data_rows : std::abs(static_cast<std::int64_t>(s.height));
  // Rows are padded to 4 bytes: 3 pixels of 24 bits give (72 + 31) / 32 * 4 = 12. A negative width
  // counts as 0, so the size below cannot turn negative.
  const std::int64_t row_bytes =
      (static_cast<std::int64_t>(std::max(s.width, 0)) * s.bits + 31) / 32 * 4;
  // Even with an offset inside the header there is room for all of it: offset 20 still gives 54 +
  // 24 bytes. The sum with header_size is taken in 32 bits, so the size 0xFFFFFFFF wraps to 13 and
  // the buffer stays small.
  std::vector<std::uint8_t> f(std::max<std::int64_t>(offset, 14 + s.header_size) + row_bytes * rows,
                              0);
  auto put16 = [&](std::size_t at, unsigned v) {
    if (at + 1 < f.size()) {
      f[at] = static_cast<std::uint8_t>(v);
      f[at + 1] = static_cast<std::uint8_t>(v >> 8);
    }
  };
  // Lowest byte first, as BMP stores its numbers. Bytes past the end of the buffer are left out.
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4 && at + i < f.size(); ++i)
      f[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  // Pixel bytes: stored row r, byte i holds r * 16 + i + 1, never zero.
  for (std::int64_t r = 0; r < rows; ++r) {
    for (std::int64_t i = 0; i < row_bytes; ++i) {
      // For the default file row 0 holds 1 to 12 and row 1 holds 17 to 28, so a test can tell from
      // a colour which stored byte it came from. Wide rows run past 255 and start over.
      const std::size_t at = offset + r * row_bytes + i;
      if (at < f.size()) f[at] = static_cast<std::uint8_t>(r * 16 + i + 1);
    }
  }
  if (s.signature) {
    f[0] = 'B';
    f[1] = 'M';
  }
  // The size before any cut, so a truncated file claims more bytes than it has.
  put32(2, static_cast<std::uint32_t>(f.size()));
  put32(10, offset);
  put32(14, s.header_size);
  // The cast keeps the bit pattern: height -2 is stored as 0xFFFFFFFE, which marks a top-down
  // file.
  put32(18, static_cast<std::uint32_t>(s.width));
  put32(22, static_cast<std::uint32_t>(s.height));
  put16(26, 1);
  put16(28, static_cast<unsigned>(s.bits));
  put32(30, s.compression);
  // The masks follow the first 40 header bytes, and a 108-byte header keeps them at the same
  // place.
  for (std::size_t i = 0; i < s.masks.size(); ++i) put32(54 + 4 * i, s.masks[i]);
  if (s.truncate >= 0) f.resize(static_cast<std::size_t>(s.truncate));
  return f;
}

// One row of the table: `refusal` decides which half of the check applies, and the wanted size
// counts just for files that load.
struct HostileCase {
  const char* name;
  BmpFields fields;
  const char* refusal;  // part of the reason; nullptr: loads
  int want_w = 0, want_h = 0;
};

const std::vector<HostileCase>& hostile_cases() {
  // Built once and shared by the tests that decode from memory and load from disk. Where a case
  // declares a huge size, `data_rows` keeps the file small: 30000 x 30000 with no rows is 54 bytes
  // long. "One byte missing" cuts the default file to 54 + 24 - 1 = 77. New entries must name
  // their fields in the order of BmpFields, as designated initializers require.
  static const std::vector<HostileCase> cases = {
      {"plain 24-bit", {}, nullptr, 3, 2},
      {"no signature", {.signature = false}, "signature"},
      {"header cut at 2 bytes", {.truncate = 2}, "cut short"},
      {"header cut at 14 bytes", {.truncate = 14}, "cut short"},
      {"header cut at 30 bytes", {.truncate = 30}, "cut short"},
      {"header cut at 53 bytes", {.truncate = 53}, "cut short"},
      {"offset past the end", {.offset = 5000, .data_rows = 0}, "past the end"},
      {"offset into the header", {.offset = 20}, "inside the header"},
      {"rows cut short", {.data_rows = 1}, "rows cut short"},
      {"one byte missing", {.truncate = 54 + 24 - 1}, "rows cut short"},
      {"width 0", {.width = 0}, "width 0"},
      {"height 0", {.height = 0}, "height 0"},
      {"negative width", {.width = -3}, "negative width"},
      {"height beyond 16 bits", {.height = 40000, .data_rows = 1}, "32767"},
      {"sizes whose product overflows",
       {.width = 0x7FFFFFFF, .height = 0x7FFFFFFF, .data_rows = 0},
       "32767"},
      {"tiny file, huge image", {.width = 30000, .height = 30000, .data_rows = 0}, "too large"},
      {"tiny file, large image", {.width = 4000, .height = 4000, .data_rows = 1}, "rows cut short"},
      {"1 bit", {.bits = 1}, "1 bits per pixel"},
      {"4 bits", {.bits = 4}, "4 bits per pixel"},
      {"8 bits", {.bits = 8}, "8 bits per pixel: this display takes 24-bit or 32-bit files"},
      {"16 bits", {.bits = 16}, "16 bits per pixel"},
      {"RLE8", {.bits = 8, .compression = 1}, "compressed (type 1)"},
      {"bit fields, no masks: the pixels where they belong",
       {.bits = 32, .compression = kFields, .offset = 54},
       "pixel data offset 54 lies inside the header's bit fields"},
      {"bit fields of the plain layout",
       {.bits = 32, .compression = kFields, .masks = {0xFF0000, 0xFF00, 0xFF}},
       nullptr,
       3,
       2},
      {"bit fields with alpha",
       {.bits = 32, .compression = kAlphaFields, .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
       nullptr,
       3,
       2},
      {"bit fields of 10 bits",
       {.bits = 32, .compression = kFields, .masks = {0x3FF00000, 0xFFC00, 0x3FF}},
       nullptr,
       3,
       2},
      {"bit fields in a 108-byte header",
       {.bits = 32, .compression = kFields, .header_size = 108, .masks = {0xFF, 0xFF00, 0xFF0000}},
       nullptr,
       3,
       2},
      {"bit fields, a mask with a gap",
       {.bits = 32, .compression = kFields, .masks = {0xF0F000, 0xF00, 0xFF}},
       "the red mask 0x00F0F000 is not one run of adjacent bits"},
      {"bit fields, a mask of one bit and a lone bit",
       {.bits = 32, .compression = kFields, .masks = {0xFF0000, 0xFF00, 0x81}},
       "the blue mask 0x00000081 is not one run"},
      {"bit fields, two masks share bits",
       {.bits = 32, .compression = kFields, .masks = {0xFFFF00, 0xFF00, 0xFF}},
       "the red and green masks share bits (0x00FFFF00, 0x0000FF00)"},
      {"bit fields, alpha shares bits with blue",
       {.bits = 32, .compression = kAlphaFields, .masks = {0xFF0000, 0xFF00, 0xFF, 0x7F}},
       "the blue and alpha masks share bits"},
      {"bit fields, an empty colour",
       {.bits = 32, .compression = kFields, .masks = {0xFF0000, 0, 0xFF}},
       "the green mask is empty"},
      {"bit fields at 24 bits",
       {.bits = 24, .compression = kFields, .masks = {0xFF0000, 0xFF00, 0xFF}},
       "bit fields at 24 bits per pixel: only 16- and 32-bit files have them"},
      {"bit fields cut short",
       {.bits = 32, .compression = kFields, .truncate = 60, .masks = {0xFF0000, 0xFF00, 0xFF}},
       "file cut short inside its bit fields"},
      {"pixels among the masks",
       {.bits = 32, .compression = kFields, .offset = 58, .masks = {0xFF0000, 0xFF00, 0xFF}},
       "lies inside the header's bit fields"},
      {"pixels among the alpha mask",
       {.bits = 32,
        .compression = kAlphaFields,
        .offset = 66,
        .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
       "lies inside the header's bit fields"},
      {"bit fields of 16 bits, on this display",
       {.bits = 16, .compression = kFields, .masks = {0xF800, 0x7E0, 0x1F}},
       "16 bits per pixel"},
      {"OS/2 core header", {.header_size = 12}, "header of 12 bytes"},
      {"108-byte header", {.header_size = 108}, nullptr, 3, 2},
      {"124-byte header", {.header_size = 124}, nullptr, 3, 2},
      {"top-down", {.height = -2}, nullptr, 3, 2},
      {"32 bits", {.bits = 32}, nullptr, 3, 2},
      {"gap before the pixels", {.offset = 100}, nullptr, 3, 2},
      {"header cut at 17 bytes", {.truncate = 17}, "cut short"},
      {"header cut at 34 bytes", {.truncate = 34}, "cut short"},
      {"header size lies (4 GB)", {.header_size = 0xFFFFFFFF, .offset = 54}, "inside the header"},
      {"header size past the end",
       {.header_size = 4000, .offset = 4014, .data_rows = 0},
       "past the end"},
      {"offset at the very end", {.offset = 54, .truncate = 54}, "past the end"},
      {"offset 0", {.offset = 0}, "inside the header"},
      {"most negative height", {.height = -2147483647 - 1, .data_rows = 1}, "32767"},
      {"negative height beyond 16 bits", {.height = -40000, .data_rows = 1}, "32767"},
      {"widest sprite, cut short",
       {.width = 32767, .height = 1, .truncate = 1000},
       "rows cut short"},
      {"32767 x 32767 from a tiny file",
       {.width = 32767, .height = 32767, .data_rows = 0},
       "too large"},
      {"row bytes times height beyond 32 bits",
       {.width = 20000, .height = 30000, .bits = 32, .data_rows = 0},
       "too large"},
      {"1 x 1, row padded to 4 bytes", {.width = 1, .height = 1}, nullptr, 1, 1},
      {"RLE4", {.bits = 4, .compression = 2}, "compressed (type 2)"},
      {"JPEG inside", {.compression = 4}, "compressed (type 4)"},
      {"0 bits", {.bits = 0}, "0 bits per pixel"},
      {"depth beyond 16 bits", {.bits = 65535}, "65535 bits per pixel"},
  };
  return cases;
}

TEST(Bmp, HostileAndUnusualFiles) {
  for (const HostileCase& c : hostile_cases()) {
    // Names the case in every failure message, without which the loop would not show which row
    // failed.
    SCOPED_TRACE(c.name);
    const auto file = make_bmp(c.fields);
    const BmpResult r = decode_bmp(file, PixelFormat::Xrgb32);
    if (c.refusal) {
      EXPECT_FALSE(r.image.has_value());
      // A part of the message is enough, so the wording around it can change; the reason itself
      // must match, or a file refused for something else would pass.
      EXPECT_NE(r.error.find(c.refusal), std::string::npos) << "reason: " << r.error;
    } else {
      // Ends the whole test when a good file is refused, because the lines below look into the
      // image.
      ASSERT_TRUE(r.image.has_value()) << r.error;
      EXPECT_EQ(r.image->width(), c.want_w);
      EXPECT_EQ(r.image->height(), c.want_h);
    }
  }
}

// One format for each display depth: 32, 24 and 16 bits.
constexpr PixelFormat kFormats[] = {PixelFormat::Xrgb32, PixelFormat::Bgr24, PixelFormat::Rgb565};

// The file at `path` loads from disk exactly as its bytes decode in memory, at every depth: the
// same decision, the same reason, the same pixels.
void expect_load_matches_decode(const std::filesystem::path& path) {
  std::string error;
  const auto bytes = read_file(path.string(), &error);
  ASSERT_TRUE(bytes) << error;
  for (PixelFormat f : kFormats) {
    SCOPED_TRACE(bits_per_pixel(f));
    const BmpResult decoded = decode_bmp(*bytes, f);
    const BmpResult loaded = load_bmp_file(path.string(), f);
    // Compared before the images, so that refusals are held to the same words as well.
    EXPECT_EQ(loaded.error, decoded.error);
    // `unreadable` is for names that cannot be read as a file. A file refused for its content must
    // not carry it.
    EXPECT_FALSE(loaded.unreadable);
    ASSERT_EQ(loaded.image.has_value(), decoded.image.has_value());
    // Both refused, for the same reason: there are no pixels to compare.
    if (!decoded.image) continue;
    EXPECT_EQ(loaded.image->width(), decoded.image->width());
    EXPECT_EQ(loaded.image->height(), decoded.image->height());
    EXPECT_EQ(loaded.image->format(), f);
    // Has to hold before memcmp, which reads that many bytes from both images.
    ASSERT_EQ(loaded.image->size_bytes(), decoded.image->size_bytes());
    EXPECT_EQ(std::memcmp(loaded.image->data(), decoded.image->data(), loaded.image->size_bytes()),
              0);
  }
}

void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  // Opening cuts an existing file to nothing, which the loops rely on when they write one name
  // again and again. The temporary stream closes at the end of the statement, so the bytes are on
  // file when the function returns.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Runs the same table through the file system, so a case added there is tested on both paths.
TEST(Bmp, LoadingFromDiskDecidesEveryRowAsDecoding) {
  test::TempDir dir;
  for (const HostileCase& c : hostile_cases()) {
    SCOPED_TRACE(c.name);
    write_bytes(dir / "bild.bmp", make_bmp(c.fields));
    expect_load_matches_decode(dir / "bild.bmp");
  }
}

// A file of `size` bytes that takes no room on disk but its first bytes, `head`.
void write_sparse(const std::filesystem::path& path, const std::vector<std::uint8_t>& head,
                  std::int64_t size) {
  write_bytes(path, head);
  // Growing a file this way fills it with zeros. `size` must not be less than the length of
  // `head`, or the header itself is cut.
  std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size));
}

// What the loader refuses on the file alone, from the 54 header bytes and the file's real size,
// before it makes the image or reads a row (the memory this saves is measured on kurs inspect).
TEST(Bmp, LoaderJudgesTheHeaderAgainstTheFilesRealSize) {
  constexpr std::int64_t kGiB = std::int64_t{1} << 30;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> head;  // the file's first bytes
    std::int64_t size;               // its whole size, zeros after `head`
    const char* refusal;
  };
  // With no rows stored the builder returns the header alone, while width and height still claim
  // the full picture.
  auto head = [](BmpFields f) {
    f.data_rows = 0;
    return make_bmp(f);
  };
  // The builder would store the gap before a far offset; the header alone says it.
  auto far_offset = [&head](std::uint32_t offset) {
    auto f = head({});
    // Overwrites the offset field, bytes 10 to 13, lowest byte first. Passed through BmpFields
    // instead, 0xFFFFFF00 would make the builder fill almost 4 GiB.
    for (int i = 0; i < 4; ++i) f[10 + i] = static_cast<std::uint8_t>(offset >> (8 * i));
    return f;
  };
  // The first two cases mark the size limit: exactly 1 GiB is judged by its signature, one byte
  // more is too large. For 8192 x 8192 a row is 24576 bytes and needs no padding, so 54 + 24576 *
  // 8192 = 201326646 bytes are needed. A row of 32767 pixels is 98301 bytes, padded to 98304, and
  // the file holds 1024 of its 2048 rows.
  const Case cases[] = {
      {"1 GiB without a signature", {'P', 'K', 3, 4}, kGiB, "no \"BM\" signature"},
      {"1 GiB and a byte", head({}), kGiB + 1, "file too large"},
      {"8192 x 8192 in 1 MiB", head({.width = 8192, .height = 8192}), 1 << 20,
       "rows cut short: 8192 x 8192 needs 201326646 bytes, the file has 1048576"},
      {"8192 x 8192 at 32 bits, a byte short", head({.width = 8192, .height = 8192, .bits = 32}),
       54 + std::int64_t{8192} * 8192 * 4 - 1, "rows cut short"},
      {"offset beyond 1 GiB", far_offset(0xFFFFFF00), kGiB,
       "pixel data offset 4294967040 past the end of the 1073741824-byte file"},
      {"32767 x 2048 top-down, half its rows", head({.width = 32767, .height = -2048}),
       54 + std::int64_t{98304} * 1024, "rows cut short"},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_sparse(dir / "bild.bmp", c.head, c.size);
    const BmpResult r = load_bmp_file((dir / "bild.bmp").string(), PixelFormat::Xrgb32);
    EXPECT_FALSE(r.image);
    EXPECT_NE(r.error.find(c.refusal), std::string::npos) << "reason: " << r.error;
  }
}

// Names that are no file to read: refused before anything is read, and marked as such.
TEST(Bmp, LoaderRefusesWhatIsNoPlainFile) {
  test::TempDir dir;
  std::filesystem::create_directories(dir / "folder.bmp");
  // Opening a pipe for reading normally blocks until somebody writes, and /dev/zero has no end, so
  // a loader that simply read on would hang on either.
  ASSERT_EQ(mkfifo((dir / "pipe.bmp").c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/zero", dir / "zero.bmp");
  const std::pair<const char*, const char*> cases[] = {
      {"missing.bmp", "cannot open the file"},
      {"folder.bmp", "a folder, not a file"},
      {"pipe.bmp", "not a plain file"},
      {"zero.bmp", "not a plain file"},
  };
  for (const auto& [name, refusal] : cases) {
    SCOPED_TRACE(name);
    const BmpResult r = load_bmp_file((dir / name).string(), PixelFormat::Xrgb32);
    EXPECT_FALSE(r.image);
    // This flag separates a name that cannot be read from a file whose content is refused.
    EXPECT_TRUE(r.unreadable);
    EXPECT_EQ(r.error, refusal);
  }
}

// Rows are read a slice at a time: images of several slices, the last one partial, come out whole.
TEST(Bmp, LoaderReadsLargeImagesSliceBySlice) {
  test::TempDir dir;
  // Three shapes: 4.5 million pixel bytes bottom-up; a top-down file with a gap before the pixels
  // and rows of 2331 bytes padded to 2332; and 32-bit rows of 131068 bytes each, as wide as the
  // loader takes them.
  for (const BmpFields& f : {BmpFields{.width = 1000, .height = 1500},
                             BmpFields{.width = 777, .height = -900, .offset = 300},
                             BmpFields{.width = 32767, .height = 40, .bits = 32}}) {
    SCOPED_TRACE(f.width);
    write_bytes(dir / "bild.bmp", make_bmp(f));
    expect_load_matches_decode(dir / "bild.bmp");
  }
}

// 24-bit pixels: rows padded to 4 bytes, the last stored row on top, blue-green-red per pixel.
TEST(Bmp, ConvertsRowsBottomUpAtEveryDepth) {
  const auto file = make_bmp({.width = 3, .height = 2});
  // Stored row 1 (the top row) starts with bytes 17, 18, 19 = blue, green, red.
  const BmpResult r32 = decode_bmp(file, PixelFormat::Xrgb32);
  ASSERT_TRUE(r32.image);
  // Red is the third byte of the pixel, so bytes 17, 18, 19 read as 0x13, 0x12, 0x11 from red to
  // blue.
  EXPECT_EQ(get_pixel(r32.image->view(), 0, 0), 0x131211u);
  EXPECT_EQ(get_pixel(r32.image->view(), 2, 1), 0x090807u);  // stored row 0, bytes 7-9
  const BmpResult r24 = decode_bmp(file, PixelFormat::Bgr24);
  ASSERT_TRUE(r24.image);
  // The 24-bit surface gives the same number, since get_pixel puts its three bytes together with
  // blue lowest.
  EXPECT_EQ(get_pixel(r24.image->view(), 0, 0), 0x131211u);
  const BmpResult r16 = decode_bmp(file, PixelFormat::Rgb565);
  ASSERT_TRUE(r16.image);
  // 5-6-5 keeps the top bits: 19 / 8 = 2, 18 / 4 = 4 and 17 / 8 = 2 give 2 * 2048 + 4 * 32 + 2 =
  // 4226.
  EXPECT_EQ(get_pixel(r16.image->view(), 0, 0), (0x13u / 8) * 2048 + (0x12u / 4) * 32 + 0x11u / 8);
}

TEST(Bmp, TopDownAndThirtyTwoBitFiles) {
  const BmpResult top = decode_bmp(make_bmp({.height = -2}), PixelFormat::Xrgb32);
  ASSERT_TRUE(top.image);
  EXPECT_EQ(get_pixel(top.image->view(), 0, 0), 0x030201u);  // first stored row on top
  const BmpResult b32 =
      decode_bmp(make_bmp({.width = 2, .height = 1, .bits = 32}), PixelFormat::Xrgb32);
  ASSERT_TRUE(b32.image);
  // The only row holds 1 to 8, four bytes to a pixel, so the second pixel is 5, 6, 7 and an unused
  // 8.
  EXPECT_EQ(get_pixel(b32.image->view(), 1, 0), 0x070605u);  // fourth byte (8) dropped
}

// A file of one pixel, `value`, in bit fields of `masks`.
std::vector<std::uint8_t> one_pixel(int bits, std::vector<std::uint32_t> masks,
                                    std::uint32_t value) {
  // The number of masks picks the compression type: four mean that alpha is among them.
  auto f = make_bmp({.width = 1,
                     .height = 1,
                     .bits = bits,
                     .compression = masks.size() == 4 ? kAlphaFields : kFields,
                     .masks = masks});
  // Must agree with the offset make_bmp chooses for a 40-byte header: three masks put the pixel at
  // 66, four at 70.
  const std::size_t at = 54 + 4 * masks.size();
  // Two or four bytes, lowest first. At 16 bits the row's two padding bytes keep the builder's
  // pattern, which the decoder has to ignore.
  for (int i = 0; i < bits / 8; ++i) f[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  return f;
}

// Each colour comes from where its mask says, widened or cut to the display's bits; what alpha
// holds is dropped, as the fourth byte of a plain 32-bit file is.
TEST(Bmp, BitFieldsPutEachColourWhereItsMaskSays) {
  struct Case {
    const char* name;
    int bits;
    std::vector<std::uint32_t> masks;
    std::uint32_t stored;
    std::uint32_t shown;  // at 32 bits XRGB, at 16 bits 5-6-5
  };
  // Long fields lose their low bits: in 10-10-10, 0x200 >> 2 = 0x80. Short ones are widened by
  // repeating their bits: in 3-3-2, 0xA5 splits into 101, 001 and 01, which become 0xB6, 0x24 and
  // 0x55 before they are cut to 5-6-5. In 5-5-5, green 1 widens to 8, and 8 / 4 = 2 is the 0x40 in
  // 0x0841.
  const Case cases[] = {
      {"8-8-8", 32, {0xFF0000, 0xFF00, 0xFF}, 0xAB123456, 0x123456},
      {"8-8-8 and alpha", 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0x80123456, 0x123456},
      {"blue on top", 32, {0xFF, 0xFF00, 0xFF0000}, 0x00123456, 0x563412},
      {"alpha lowest", 32, {0xFF000000, 0xFF0000, 0xFF00, 0xFF}, 0x12345678, 0x123456},
      {"10-10-10: the top 8 bits",
       32,
       {0x3FF00000, 0xFFC00, 0x3FF},
       0x3FFu << 20 | 0x200u << 10 | 0x0FF,
       0xFF803F},
      {"5-6-5 on 32 bits", 32, {0xF800, 0x7E0, 0x1F}, 0xF81F, 0xFF00FF},
      {"5-6-5", 16, {0xF800, 0x7E0, 0x1F}, 0x1234, 0x1234},
      {"5-5-5, green widened", 16, {0x7C00, 0x3E0, 0x1F}, 0x0421, 0x0841},
      {"5-5-5, full", 16, {0x7C00, 0x3E0, 0x1F}, 0x7FFF, 0xFFFF},
      {"4-4-4 and alpha",
       16,
       {0xF00, 0xF0, 0xF, 0xF000},
       0x0F84,
       (0xFFu / 8) * 2048 + (0x88u / 4) * 32 + 0x44 / 8},
      {"3-3-2: short fields repeated",
       16,
       {0xE0, 0x1C, 0x3},
       0xA5,
       (0xB6u / 8) * 2048 + (0x24u / 4) * 32 + 0x55 / 8},
      {"1-bit red", 16, {0x8000, 0x7FE0, 0x1F}, 0x8000, 0xF800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The display follows the file's depth because the 32-bit display refuses 16-bit files before
    // it looks at their masks.
    const PixelFormat display = c.bits == 16 ? PixelFormat::Rgb565 : PixelFormat::Xrgb32;
    const BmpResult r = decode_bmp(one_pixel(c.bits, c.masks, c.stored), display);
    ASSERT_TRUE(r.image) << r.error;
    EXPECT_EQ(get_pixel(r.image->view(), 0, 0), c.shown);
  }
}

// At 16 bits a mask can reach no further than the pixel; the 32-bit display refuses such files
// by their depth already.
TEST(Bmp, SixteenBitFieldsStayInsideThePixel) {
  // 0x1F800 is one run and shares no bits with the other masks, so bit 16 is the one thing left to
  // refuse.
  const BmpResult r = decode_bmp(one_pixel(16, {0x1F800, 0x7E0, 0x1F}, 0), PixelFormat::Rgb565);
  EXPECT_FALSE(r.image);
  EXPECT_EQ(r.error, "bit fields: the red mask 0x1F800 reaches beyond the 16 bits of a pixel");
}

// A 16-bit file loads on the 16-bit display, a 32-bit file is refused on the 24-bit and 16-bit
// ones, and a 24-bit file is converted for a 16-bit display.
TEST(Bmp, DepthRulePerDisplay) {
  EXPECT_TRUE(decode_bmp(make_bmp({.bits = 16}), PixelFormat::Rgb565).image);
  EXPECT_FALSE(decode_bmp(make_bmp({.bits = 32}), PixelFormat::Rgb565).image);
  EXPECT_FALSE(decode_bmp(make_bmp({.bits = 32}), PixelFormat::Bgr24).image);
  EXPECT_TRUE(decode_bmp(make_bmp({.bits = 24}), PixelFormat::Rgb565).image);
}

// Files written by ImageMagick from one 5 x 3 picture (make_imagemagick.sh beside them).
TEST(Bmp, FilesWrittenByImageMagick) {
  struct Case {
    const char* file;
    const char* refusal;  // nullptr: loads
  };
  // The same picture behind headers of 40, 108 and 124 bytes must give the same pixels; the other
  // depths and the compressed file are refused with their own reasons.
  const Case cases[] = {
      {"im_40_24bit.bmp", nullptr},
      {"im_108_24bit.bmp", nullptr},
      {"im_124_24bit.bmp", nullptr},
      {"im_124_32bit_alpha.bmp", nullptr},
      {"im_124_16bit.bmp", "16 bits per pixel: this display takes 24-bit or 32-bit files"},
      {"im_124_4bit.bmp", "4 bits per pixel"},
      {"im_124_rle8.bmp", "compressed (type 1)"},
      {"im_108_1bit.bmp", "1 bits per pixel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string error;
    const auto bytes = read_file(std::string(SPIELKURS_BMP_DATA_DIR) + "/" + c.file, &error);
    ASSERT_TRUE(bytes) << error;
    const BmpResult r = decode_bmp(*bytes, PixelFormat::Xrgb32);
    if (c.refusal) {
      EXPECT_FALSE(r.image);
      EXPECT_NE(r.error.find(c.refusal), std::string::npos) << "reason: " << r.error;
      continue;
    }
    ASSERT_TRUE(r.image) << r.error;
    // The size is settled first because the pixels below are read at set places up to (4, 2).
    ASSERT_EQ(r.image->width(), 5);
    ASSERT_EQ(r.image->height(), 3);
    const SurfaceView v = r.image->view();
    EXPECT_EQ(get_pixel(v, 0, 0), 0xFF0000u);  // red, top left
    EXPECT_EQ(get_pixel(v, 3, 0), 0xFFFFFFu);
    EXPECT_EQ(get_pixel(v, 4, 0), 0x000000u);
    EXPECT_EQ(get_pixel(v, 2, 1), 0x46505Au);
    EXPECT_EQ(get_pixel(v, 1, 2), 0xFA8007u);
    EXPECT_EQ(get_pixel(v, 4, 2), 0xC86432u);  // bottom right, next to the row's padding byte
  }
}

// The same picture in ImageMagick's 16-bit files of bit fields, on a 16-bit display: every colour
// within two steps of the file's narrowest field (its own rounding, then the display's).
TEST(Bmp, SixteenBitFilesWrittenByImageMagick) {
  // The source picture as 8-bit colours. It mixes full and zero values, which survive the
  // narrowing exactly, with small and middle ones that get rounded.
  const Rgb picture[3][5] = {
      {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0}},
      {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}, {130, 140, 150}},
      {{1, 2, 3}, {250, 128, 7}, {0, 0, 1}, {9, 0, 0}, {200, 100, 50}},
  };
  // The number beside each file is the width in bits of its narrowest colour field, from which the
  // tolerance follows.
  const std::pair<const char*, int> files[] = {
      {"im_124_16bit.bmp", 5}, {"im_124_16bit_555.bmp", 5}, {"im_124_16bit_4444.bmp", 4}};
  for (const auto& [file, bits] : files) {
    SCOPED_TRACE(file);
    std::string error;
    const auto bytes = read_file(std::string(SPIELKURS_BMP_DATA_DIR) + "/" + file, &error);
    ASSERT_TRUE(bytes) << error;
    const BmpResult r = decode_bmp(*bytes, PixelFormat::Rgb565);
    ASSERT_TRUE(r.image) << r.error;
    ASSERT_EQ(r.image->width(), 5);
    ASSERT_EQ(r.image->height(), 3);
    // One step of a 5-bit field is 256 >> 5 = 8, so 16 is allowed; with 4 bits a step is 16 and
    // the tolerance 32.
    const int tolerance = 2 * (256 >> bits);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 5; ++x) {
        // Widened back to 8 bits per colour, so that it can be set against the source values.
        const Rgb got = unpack_colour(PixelFormat::Rgb565, get_pixel(r.image->view(), x, y));
        const Rgb& want = picture[y][x];
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_LE(std::abs(got.r - want.r), tolerance);
        EXPECT_LE(std::abs(got.g - want.g), tolerance);
        EXPECT_LE(std::abs(got.b - want.b), tolerance);
      }
    }
    // The colours a field holds exactly come out exactly.
    EXPECT_EQ(get_pixel(r.image->view(), 0, 0), 0xF800u);
    EXPECT_EQ(get_pixel(r.image->view(), 3, 0), 0xFFFFu);
    EXPECT_EQ(get_pixel(r.image->view(), 4, 0), 0u);
  }
}

// Every file kept for the decoder (regressions from the fuzzer among them) is decoded at every
// display depth without a fault, and loads from disk the same; the sanitizer builds check that
// no byte outside is read.
TEST(Bmp, KeptFilesDecodeWithoutFault) {
  for (const auto& entry : std::filesystem::directory_iterator(SPIELKURS_BMP_DATA_DIR)) {
    // Other files kept in this folder, such as the script that makes the pictures, are passed
    // over.
    if (entry.path().extension() != ".bmp") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::string error;
    const auto bytes = read_file(entry.path().string(), &error);
    ASSERT_TRUE(bytes) << error;
    for (PixelFormat f : kFormats) {
      const BmpResult r = decode_bmp(*bytes, f);
      // Exactly one of the two must be there: an image without a reason, or a reason without an
      // image. Which one is left open, since the folder holds good and bad files alike.
      EXPECT_NE(r.image.has_value(), !r.error.empty());
    }
    expect_load_matches_decode(entry.path());
  }
}

TEST(Bmp, WriterRoundTrips) {
  Surface img(5, 3, PixelFormat::Xrgb32);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x)
      put_pixel(img.view(), x, y, static_cast<std::uint32_t>(x * 40 + y * 0x10000 + 0x0101));
  }
  // Five pixels are 15 bytes, so the writer has to pad each row to 16, and the decoder has to skip
  // that byte.
  const BmpResult r = decode_bmp(encode_bmp24(img.view()), PixelFormat::Xrgb32);
  ASSERT_TRUE(r.image);
  EXPECT_TRUE(test::same_picture(*r.image, img, "bmp_round_trip"));
}

}  // namespace
}  // namespace sk
