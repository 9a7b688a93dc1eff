// The runs of non-key pixels of a picture, found once, and the keyed copy that copies only them.
#include "pixels/key_spans.hpp"

#include <algorithm>
#include <cstring>

#include "pixels/dispatch.hpp"
#include "pixels/kernels.hpp"

namespace sk {

namespace {

// The value of pixel i of a row, in the layout's own width.
template <int Bpp>
std::uint32_t pixel_at(const std::uint8_t* row, int i) {
  const std::uint8_t* p = row + static_cast<std::ptrdiff_t>(i) * Bpp;
  if constexpr (Bpp == 1) {
    return p[0];
  } else if constexpr (Bpp == 2) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  } else if constexpr (Bpp == 3) {
    return p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
  } else {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
}

// Calls out(row, begin, end) for every run of non-key pixels, row by row, left to right.
template <int Bpp, typename Out>
void each_run(const SurfaceView& src, std::uint32_t key, const Out& out) {
  for (int y = 0; y < src.height; ++y) {
    const std::uint8_t* row = src.row(y);
    int x = 0;
    while (x < src.width) {
      while (x < src.width && pixel_at<Bpp>(row, x) == key) ++x;
      const int begin = x;
      while (x < src.width && pixel_at<Bpp>(row, x) != key) ++x;
      if (x > begin) out(y, begin, x);
    }
  }
}

template <typename Out>
void each_run_of(const SurfaceView& src, std::uint32_t key, const Out& out) {
  switch (src.format) {
    case PixelFormat::Indexed8:
    case PixelFormat::Indexed4:
      return each_run<1>(src, key & 0xFF, out);
    case PixelFormat::Rgb565:
      return each_run<2>(src, key & 0xFFFF, out);
    case PixelFormat::Bgr24:
      return each_run<3>(src, key, out);
    case PixelFormat::Xrgb32:
      return each_run<4>(src, key, out);
  }
}

// Whether copying the runs beats the vector keyed copy. The vector copy costs the same for every
// pixel of the picture, key or not; the runs cost something per run (its bounds, and a copy of a
// length the processor cannot predict) and per copied pixel, nothing per key pixel. Measured with
// kernels_bench's BM_KeyedCopyRuns against the AVX2 copy (runs of random lengths from 1 to 96
// pixels, and a filled ellipse), a run costs about as much as 20 pixels of the vector copy and a
// copied pixel about one: the ellipse (one run a row) takes 0.7 of the vector copy's time at
// 64 x 64 and 0.8 at 800 x 600, while keys scattered at random (runs of 2 to 4 pixels) would take
// 3 to 12 times as long and so stay with the vector copy. The SSE2 copy in WebAssembly gives the
// same picture (the ellipse by runs in 0.6 of its time).
constexpr double kRunCostInPixels = 20.0;

bool runs_are_faster(std::size_t pixels, std::size_t runs, std::size_t opaque) {
  return static_cast<double>(runs) * kRunCostInPixels + static_cast<double>(opaque) <
         static_cast<double>(pixels);
}

// Copies n >= 1 bytes, writing nothing outside [d, d + n). Each size class is a fixed set of
// 16-byte (or smaller) moves, the second half of them placed back from the end so that they
// overlap the first half instead of stepping down: any length costs a few moves and a short tree
// of branches, with no loop whose exit depends on the length.
template <std::size_t N>
inline void move(std::uint8_t* d, const std::uint8_t* s) {
  std::memcpy(d, s, N);
}
inline void copy_run(std::uint8_t* d, const std::uint8_t* s, std::size_t n) {
  if (n > 128) {
    std::memcpy(d, s, n);  // long runs: the C library has the widest moves this processor offers
  } else if (n > 64) {
    for (std::size_t i = 0; i < 64; i += 16) move<16>(d + i, s + i);
    for (std::size_t i = n - 64; i < n; i += 16) move<16>(d + i, s + i);
  } else if (n > 32) {
    move<16>(d, s);
    move<16>(d + 16, s + 16);
    move<16>(d + n - 32, s + n - 32);
    move<16>(d + n - 16, s + n - 16);
  } else if (n >= 16) {
    move<16>(d, s);
    move<16>(d + n - 16, s + n - 16);
  } else if (n >= 8) {
    move<8>(d, s);
    move<8>(d + n - 8, s + n - 8);
  } else if (n >= 4) {
    move<4>(d, s);
    move<4>(d + n - 4, s + n - 4);
  } else if (n >= 2) {
    move<2>(d, s);
    move<2>(d + n - 2, s + n - 2);
  } else {
    *d = *s;  // a lone pixel of an indexed picture
  }
}

}  // namespace

KeySpans build_key_spans(const SurfaceView& src, std::uint32_t key, SpanChoice choice) {
  KeySpans k;
  k.key_ = key;
  if (src.empty()) return k;
  k.width_ = src.width;
  k.height_ = src.height;
  k.format_ = src.format;
  // Count first, so that a picture left to the vector copy never holds its runs.
  each_run_of(src, key, [&k](int, int begin, int end) {
    ++k.span_count_;
    k.opaque_pixels_ += static_cast<std::size_t>(end - begin);
  });
  const std::size_t pixels = static_cast<std::size_t>(src.width) * src.height;
  // Rows and columns are kept in 16 bits, as large as any picture the runtime loads.
  const bool representable = src.width <= 65535 && src.height <= 65535;
  k.uses_spans_ = representable && (choice == SpanChoice::Always ||
                                    runs_are_faster(pixels, k.span_count_, k.opaque_pixels_));
  if (!k.uses_spans_) return k;
  k.spans_.reserve(k.span_count_);
  k.row_start_.assign(static_cast<std::size_t>(src.height) + 1, 0);
  each_run_of(src, key, [&k](int y, int begin, int end) {
    k.spans_.push_back({static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(begin),
                        static_cast<std::uint16_t>(end)});
    k.row_start_[static_cast<std::size_t>(y) + 1] = static_cast<std::uint32_t>(k.spans_.size());
  });
  // Rows without runs start where the row before them ended.
  for (std::size_t y = 1; y < k.row_start_.size(); ++y) {
    k.row_start_[y] = std::max(k.row_start_[y], k.row_start_[y - 1]);
  }
  return k;
}

namespace {

// The runs of rows [r.src_y, r.src_y + r.height) that show, copied to their places in `dst`.
template <int Bpp>
void copy_runs(const SurfaceView& dst, const SurfaceView& src, const KeySpans& spans,
               const ClipRect& r) {
  // Run (row, begin) lands at dst_at + (row - src_y) * dst.stride + (begin - src_x) * Bpp.
  std::uint8_t* const dst_at = dst.row(r.dst_y) + static_cast<std::ptrdiff_t>(r.dst_x) * Bpp;
  const KeySpan* k = spans.rows_begin(r.src_y);
  const KeySpan* const end = spans.rows_end(r.src_y + r.height);
  auto target = [&](const KeySpan& run, int begin) {
    return dst_at + (run.row - r.src_y) * dst.stride +
           static_cast<std::ptrdiff_t>(begin - r.src_x) * Bpp;
  };
  if (r.width == src.width) {
    // Every column shows (the usual case): each run whole, nothing to decide but its length.
    for (; k != end; ++k) {
      copy_run(target(*k, k->begin), src.row(k->row) + static_cast<std::ptrdiff_t>(k->begin) * Bpp,
               static_cast<std::size_t>(k->end - k->begin) * Bpp);
    }
    return;
  }
  const int first = r.src_x, last = r.src_x + r.width;
  for (; k != end; ++k) {
    const int b = std::max<int>(k->begin, first), e = std::min<int>(k->end, last);
    if (b < e) {
      copy_run(target(*k, b), src.row(k->row) + static_cast<std::ptrdiff_t>(b) * Bpp,
               static_cast<std::size_t>(e - b) * Bpp);
    }
  }
}

}  // namespace

void copy_keyed_spans(const SurfaceView& dst, const SurfaceView& src, const KeySpans& spans, int x,
                      int y) {
  // Views that share memory get the plain path's pixel-by-pixel order, as copy_keyed gives them.
  if (!spans.uses_spans() || !spans.fits(src) || src.empty() || dst.empty() ||
      dst.format != src.format || views_may_overlap(dst, src)) {
    return copy_keyed(dst, src, x, y, spans.key());
  }
  const ClipRect r = clip_to_target(dst.width, dst.height, x, y, src.width, src.height);
  if (r.empty()) return;
  switch (src.format) {
    case PixelFormat::Indexed8:
    case PixelFormat::Indexed4:
      return copy_runs<1>(dst, src, spans, r);
    case PixelFormat::Rgb565:
      return copy_runs<2>(dst, src, spans, r);
    case PixelFormat::Bgr24:
      return copy_runs<3>(dst, src, spans, r);
    case PixelFormat::Xrgb32:
      return copy_runs<4>(dst, src, spans, r);
  }
}

}  // namespace sk
