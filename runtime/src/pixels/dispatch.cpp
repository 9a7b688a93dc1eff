// The public kernels: each runs the set chosen once for this process (SPIELKURS_SIMD, processor).
#include "pixels/dispatch.hpp"

#include <cstring>
#include <cwchar>
#include <optional>
#include <string>

#include "pixels/kernels_fast.hpp"
#include "settings/settings.hpp"

namespace sk {

// Forwards the drawing kernels to a table of functions that is picked on first use. The vector
// sets wrap row loops: a wrapper checks format and overlap, clips the rectangle, lets the loops do
// the leading columns and gives the remaining columns to the plain path. A case the loops cannot
// take goes to the plain path whole. kernel_paths limits a requested level to what the processor
// can run, and active_kernel_paths applies the setting.
void fill(const SurfaceView& dst, std::uint32_t value) {
  active_kernel_paths().fill(dst, value);
}
void copy_opaque(const SurfaceView& dst, const SurfaceView& src, int x, int y) {
  active_kernel_paths().copy_opaque(dst, src, x, y);
}
void copy_keyed(const SurfaceView& dst, const SurfaceView& src, int x, int y, std::uint32_t key) {
  active_kernel_paths().copy_keyed(dst, src, x, y, key);
}
void blend_faded(const SurfaceView& dst, const SurfaceView& src, int x, int y, int strength,
                 const BlendTable& table) {
  active_kernel_paths().blend_faded(dst, src, x, y, strength, table);
}
void tint(const SurfaceView& dst, int x, int y, int width, int height, int red, int green,
          int blue) {
  active_kernel_paths().tint(dst, x, y, width, height, red, green, blue);
}

// True means only that overlap cannot be ruled out. It compares the byte ranges from first to last
// row, so two side-by-side areas of one surface count as overlapping, as does any view with a
// negative stride. Views must not be empty, since a height of 0 would ask for row -1; the callers
// test that first.
bool views_may_overlap(const SurfaceView& a, const SurfaceView& b) {
  if (a.stride < 0 || b.stride < 0) return true;
  auto end = [](const SurfaceView& v) {
    return v.row(v.height - 1) + static_cast<std::ptrdiff_t>(v.width) * bytes_per_pixel(v.format);
  };
  // The ends are exclusive: a view that starts exactly where the other stops does not overlap it.
  return a.pixels < end(b) && b.pixels < end(a);
}

namespace {

// The entries are positional, so their order must follow the members of KernelPaths. This set is
// also the fallback when no vector set fits.
const KernelPaths kPlain = {KernelLevel::Plain, "plain",           plain::fill,
                            plain::copy_opaque, plain::copy_keyed, plain::blend_faded,
                            plain::tint};
#if defined(SPIELKURS_HAVE_SSE2_LOOPS)

// The columns from `from` on of a clipped rectangle, as views the plain path draws at (0, 0).
SurfaceView columns(const SurfaceView& v, int x, int y, int from, int width, int height) {
  // With x 10, from 8 and width 13 the view starts at pixel 18 and is 5 wide. The stride stays
  // that of the whole surface, so rows still line up.
  const int bpp = bytes_per_pixel(v.format);
  return {v.row(y) + static_cast<std::ptrdiff_t>(x + from) * bpp, width - from, height, v.stride,
          v.format};
}

// The clipped rectangle as the loops take it; the source is only read where the kernel has one.
fast::Rect rect_of(const SurfaceView& dst, const SurfaceView& src, const ClipRect& r) {
  // The target's pixel size is used for both surfaces, so callers make sure first that the formats
  // agree.
  const int bpp = bytes_per_pixel(dst.format);
  return {dst.row(r.dst_y) + static_cast<std::ptrdiff_t>(r.dst_x) * bpp,
          dst.stride,
          src.row(r.src_y) + static_cast<std::ptrdiff_t>(r.src_x) * bpp,
          src.stride,
          r.width,
          r.height};
}

// Fills and copies are the C library's job: it already picks the widest stores this machine has.
// A pixel whose four bytes are equal (black, white) is a memset; any other a wmemset, except in
// the browser build, whose C library fills wide characters four bytes a store: the SSE2 loop
// fills there, sixteen bytes a store.
void libc_fill(const SurfaceView& dst, std::uint32_t value) {
  static_assert(sizeof(wchar_t) == 4, "wmemset fills 32-bit pixels");
  // wmemset needs every row to start at a multiple of 4, so both the first address and the stride
  // are tested.
  const bool aligned =
      (reinterpret_cast<std::uintptr_t>(dst.pixels) & 3) == 0 && (dst.stride & 3) == 0;
  if (dst.empty() || dst.format != PixelFormat::Xrgb32 || !aligned) return plain::fill(dst, value);
  const std::size_t row_pixels = static_cast<std::size_t>(dst.width);
  auto each_run = [&](const auto& fill_pixels) {
    // Rows without gaps are filled as one run. Otherwise each row is filled alone, which leaves
    // the bytes between rows untouched.
    if (dst.stride == static_cast<std::ptrdiff_t>(row_pixels * 4)) {
      fill_pixels(dst.pixels, row_pixels * dst.height);
    } else {
      for (int y = 0; y < dst.height; ++y) fill_pixels(dst.row(y), row_pixels);
    }
  };
  // Repeats the low byte four times and compares: 0x80808080 matches, while 0x00FF0000 repeats to
  // 0 and does not. The unused top byte counts too, since it is written as well.
  if ((value & 0xFFu) * 0x01010101u == value) {
    each_run([&](std::uint8_t* p, std::size_t n) {
      std::memset(p, static_cast<int>(value & 0xFF), n * 4);
    });
    return;
  }
#if defined(__wasm__)
  each_run([&](std::uint8_t* p, std::size_t n) { fast::fill32(p, n, value); });
#else
  each_run([&](std::uint8_t* p, std::size_t n) {
    std::wmemset(reinterpret_cast<wchar_t*>(p), static_cast<wchar_t>(value), n);
  });
#endif
}

void libc_copy_opaque(const SurfaceView& dst, const SurfaceView& src, int x, int y) {
  // memcpy must not be given overlapping ranges, so views that may share memory go to the plain
  // path. The empty tests come first because views_may_overlap needs rows to look at.
  if (src.empty() || dst.empty() || views_may_overlap(dst, src))
    return plain::copy_opaque(dst, src, x, y);
  const ClipRect r = clip_to_target(dst.width, dst.height, x, y, src.width, src.height);
  // Nothing is converted between formats: a mismatch draws nothing.
  if (r.empty() || dst.format != src.format) return;
  const int bpp = bytes_per_pixel(dst.format);
  const std::size_t row_bytes = static_cast<std::size_t>(r.width) * bpp;
  // One memcpy can cover all rows only if they adjoin in both surfaces. At 800 pixels of four
  // bytes, row_bytes is 3200 and both strides must be 3200 too. Clipping at top or bottom does no
  // harm, as only r.height rows are copied.
  const bool whole = r.width == dst.width && r.width == src.width &&
                     dst.stride == static_cast<std::ptrdiff_t>(row_bytes) &&
                     src.stride == dst.stride;
  if (whole) {
    std::memcpy(dst.row(r.dst_y), src.row(r.src_y), row_bytes * r.height);
    return;
  }
  for (int row = 0; row < r.height; ++row) {
    std::memcpy(dst.row(r.dst_y + row) + r.dst_x * bpp, src.row(r.src_y + row) + r.src_x * bpp,
                row_bytes);
  }
}

// The loop set is a template argument, so each set gets an ordinary function whose address fits in
// a KernelPaths table.
template <const fast::RowLoops* L>
void simd_copy_keyed(const SurfaceView& dst, const SurfaceView& src, int x, int y,
                     std::uint32_t key) {
  const bool handled = dst.format == PixelFormat::Xrgb32 || dst.format == PixelFormat::Rgb565;
  if (src.empty() || dst.empty() || !handled || views_may_overlap(dst, src)) {
    return plain::copy_keyed(dst, src, x, y, key);
  }
  const ClipRect r = clip_to_target(dst.width, dst.height, x, y, src.width, src.height);
  if (r.empty() || dst.format != src.format) return;
  const bool wide = dst.format == PixelFormat::Xrgb32;
  const fast::Rect rect = rect_of(dst, src, r);
  const int done = wide ? L->keyed32(rect, key) : L->keyed16(rect, static_cast<std::uint16_t>(key));
  // done is the number of leading columns finished in every row. If the loops return 8 for a width
  // of 13, the plain path draws columns 8 to 12. Both views move by the same amount, so source and
  // target stay matched.
  if (done < r.width) {
    plain::copy_keyed(columns(dst, r.dst_x, r.dst_y, done, r.width, r.height),
                      columns(src, r.src_x, r.src_y, done, r.width, r.height), 0, 0, key);
  }
}

template <const fast::RowLoops* L>
void simd_blend_faded(const SurfaceView& dst, const SurfaceView& src, int x, int y, int strength,
                      const BlendTable& table) {
  const bool handled = dst.format == PixelFormat::Xrgb32 || dst.format == PixelFormat::Rgb565;
  const BlendStrength bs = blend_strength(strength);
  const WeightMultiplier* wm = weight_multipliers();
  // The loops compute the table's values; they stand in only for the table they were checked on.
  const bool computable =
      bs.even_mix || (&table == &blend_table() && wm[bs.k].exact && wm[256 - bs.k].exact);
  // Unlike the copies, differing formats are passed on to the plain path here instead of being
  // dropped before it.
  if (src.empty() || dst.empty() || src.format != dst.format || !handled || !computable ||
      views_may_overlap(dst, src)) {
    return plain::blend_faded(dst, src, x, y, strength, table);
  }
  const ClipRect r = clip_to_target(dst.width, dst.height, x, y, src.width, src.height);
  if (r.empty()) return;
  const bool wide = dst.format == PixelFormat::Xrgb32;
  const fast::Rect rect = rect_of(dst, src, r);
  // The two weights add up to 256: a k of 64 is paired with 192. Both multipliers had to be exact
  // above, because each blended pixel uses both.
  const WeightMultiplier k = wm[bs.k], j = wm[256 - bs.k];
  // An even mix has loops of its own that take no multipliers, which is why it counts as
  // computable with any table.
  const int done = bs.even_mix ? (wide ? L->even32(rect) : L->even16(rect))
                               : (wide ? L->blend32(rect, k, j) : L->blend16(rect, k, j));
  if (done < r.width) {
    // The rest gets the caller's own strength and table, so the columns on both sides of the seam
    // follow the same values.
    plain::blend_faded(columns(dst, r.dst_x, r.dst_y, done, r.width, r.height),
                       columns(src, r.src_x, r.src_y, done, r.width, r.height), 0, 0, strength,
                       table);
  }
}

template <const fast::RowLoops* L>
void simd_tint(const SurfaceView& dst, int x, int y, int width, int height, int red, int green,
               int blue) {
  const bool handled = dst.format == PixelFormat::Xrgb32 || dst.format == PixelFormat::Rgb565;
  if (dst.empty() || !handled) return plain::tint(dst, x, y, width, height, red, green, blue);
  const ClipRect r = clip_to_target(dst.width, dst.height, x, y, width, height);
  if (r.empty()) return;
  // Beyond +-256 an amount saturates every channel just as +-256 does.
  auto lim = [](int a) { return a < -256 ? -256 : a > 256 ? 256 : a; };
  const bool wide = dst.format == PixelFormat::Xrgb32;
  const int bpp = bytes_per_pixel(dst.format);
  // Built by hand because a tint has no source view: the source pointer is null and its stride 0.
  const fast::Rect rect = {dst.row(r.dst_y) + static_cast<std::ptrdiff_t>(r.dst_x) * bpp,
                           dst.stride,
                           nullptr,
                           0,
                           r.width,
                           r.height};
  const int done = wide ? L->tint32(rect, lim(red), lim(green), lim(blue))
                        : L->tint16(rect, lim(red), lim(green), lim(blue));
  if (done < r.width) {
    const SurfaceView rest = columns(dst, r.dst_x, r.dst_y, done, r.width, r.height);
    // The rest is already clipped, so it is tinted over its full size from (0, 0).
    plain::tint(rest, 0, 0, rest.width, rest.height, red, green, blue);
  }
}

// Fills and copies are the same functions as in the AVX2 set; only the keyed copy, the blend and
// the tint depend on the row loops.
const KernelPaths kSse2 = {KernelLevel::Sse2,
#if defined(__wasm_simd128__)
                           "sse2 (wasm simd128)",
#else
                           "sse2",
#endif
                           libc_fill,
                           libc_copy_opaque,
                           simd_copy_keyed<&fast::kSse2Loops>,
                           simd_blend_faded<&fast::kSse2Loops>,
                           simd_tint<&fast::kSse2Loops>};
#endif
#if defined(SPIELKURS_HAVE_AVX2_LOOPS)
const KernelPaths kAvx2 = {KernelLevel::Avx2,
                           "avx2",
                           libc_fill,
                           libc_copy_opaque,
                           simd_copy_keyed<&fast::kAvx2Loops>,
                           simd_blend_faded<&fast::kAvx2Loops>,
                           simd_tint<&fast::kAvx2Loops>};
#endif

}  // namespace

KernelLevel best_kernel_level() {
#if defined(__x86_64__)
  static const KernelLevel best = [] {
    // Needed in case a kernel is first called from a static initialiser, before the compiler's
    // start-up code has read the processor's features.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? KernelLevel::Avx2 : KernelLevel::Sse2;
  }();
  return best;
#elif defined(SPIELKURS_HAVE_SSE2_LOOPS)
  // A WebAssembly module with SIMD instructions only loads where the engine runs them.
  return KernelLevel::Sse2;
#else
  return KernelLevel::Plain;
#endif
}

const KernelPaths& kernel_paths(KernelLevel level) {
  const KernelLevel best = best_kernel_level();
  // Relies on the levels being ordered from plain to widest. Asking for more than the processor
  // has is no error: AVX2 on a machine without it becomes SSE2.
  if (level > best) level = best;
#if defined(SPIELKURS_HAVE_AVX2_LOOPS)
  if (level == KernelLevel::Avx2) return kAvx2;
#endif
#if defined(SPIELKURS_HAVE_SSE2_LOOPS)
  if (level == KernelLevel::Sse2) return kSse2;
#endif
  return kPlain;
}

// The choice is made on the first call, which C++ lets only one thread do, and kept: changing the
// setting afterwards has no effect.
const KernelPaths& active_kernel_paths() {
  static const KernelPaths& chosen = []() -> const KernelPaths& {
    const std::optional<std::string> wanted = settings::get("SPIELKURS_SIMD");
    // No setting asks for the highest level and leaves kernel_paths to lower it; "on" and "avx2"
    // end up the same way below.
    if (!wanted) return kernel_paths(KernelLevel::Avx2);
    const std::string w =
        settings::one_of("SPIELKURS_SIMD", *wanted, {"off", "plain", "sse2", "avx2", "on"});
    if (w == "off" || w == "plain") return kPlain;
    // Caps the level, so SSE2 is used even where AVX2 would run.
    if (w == "sse2") return kernel_paths(KernelLevel::Sse2);
    return kernel_paths(KernelLevel::Avx2);
  }();
  return chosen;
}

}  // namespace sk
