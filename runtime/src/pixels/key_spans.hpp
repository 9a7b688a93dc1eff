// Keyed copies of pictures that never change: each row's runs of non-key pixels, found once.
//
// A sprite's pixels and key are fixed from its load on, so the question "which pixels are the
// key?" has the same answer at every draw. build_key_spans answers it once and keeps the runs of
// pixels to copy; copy_keyed_spans then copies those runs and never looks at a key pixel again.
// That pays off for shapes on a key-coloured ground (a figure, a badge, a wheel: a few long runs
// a row); for key pixels scattered all over, the vector keyed copy, which decides pixel by pixel
// without a branch, stays faster, and the spans say so (uses_spans()) and hand the copy to it.
//
// How to use it:
//   1. When a picture's pixels are final (after loading and converting a sprite), build its spans:
//        sprite.spans = build_key_spans(sprite.pixels.view(), sprite.key);
//   2. Keep them beside the pixels. Whenever the pixels or the key change (a reload, a new
//      load into the slot), build them again; an empty slot needs none.
//   3. Draw with copy_keyed_spans(dst, sprite.pixels.view(), sprite.spans, x, y) in place of
//      copy_keyed(dst, src, x, y, key). The result is bit for bit that of plain::copy_keyed, with
//      the same clipping (any x and y, pictures partly or wholly off the target).
//
// Building reads the picture twice (0.6 ms for an 800 x 600 shape, 2 ms for 800 x 600 of noise);
// what is kept is 6 bytes a run and 4 a row (under 6 KiB for an 800 x 600 shape), and nothing for
// a picture left to the vector copy.
//
// Spans built for another picture (another size or format) are never trusted: the copy then runs
// copy_keyed with the key the spans were built for, so stale spans cost speed, not pixels. What
// they cannot notice is pixels changed in place after the build; rebuild after every change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pixels/surface.hpp"

namespace sk {

// One run of pixels to copy: columns [begin, end) of row `row`. Each run names its row, so that
// a copy walks one flat list of runs instead of a loop over rows with a loop over runs inside:
// the inner loop's exit, different from row to row, would be mispredicted on most rows, and a
// mispredicted branch stops the processor from starting the next row's stores early.
struct KeySpan {
  std::uint16_t row, begin, end;
};

// Whether build_key_spans may leave the copy to the vector keyed copy.
enum class SpanChoice : std::uint8_t {
  Fastest,  // the runs where they are faster, else the vector copy (what the runtime wants)
  Always,   // the runs whatever the picture (for tests and benchmarks of the runs themselves)
};

class KeySpans {
 public:
  KeySpans() = default;

  int width() const { return width_; }
  int height() const { return height_; }
  PixelFormat format() const { return format_; }
  std::uint32_t key() const { return key_; }
  // False when the copy is left to the vector keyed copy (scattered keys), or nothing was built.
  bool uses_spans() const { return uses_spans_; }
  // The runs of rows [y, y_end), top to bottom and left to right (only when uses_spans()).
  const KeySpan* rows_begin(int y) const { return spans_.data() + row_start_[y]; }
  const KeySpan* rows_end(int y_end) const { return spans_.data() + row_start_[y_end]; }
  // Runs and the pixels in them, over the whole picture (kept even when the vector copy is used).
  std::size_t span_count() const { return span_count_; }
  std::size_t opaque_pixels() const { return opaque_pixels_; }
  // Whether these spans describe a picture of this size and format.
  bool fits(const SurfaceView& src) const {
    return src.width == width_ && src.height == height_ && src.format == format_;
  }
  std::size_t memory_bytes() const {
    return spans_.capacity() * sizeof(KeySpan) + row_start_.capacity() * sizeof(std::uint32_t);
  }

 private:
  friend KeySpans build_key_spans(const SurfaceView& src, std::uint32_t key, SpanChoice choice);
  int width_ = 0, height_ = 0;
  PixelFormat format_ = PixelFormat::Xrgb32;
  std::uint32_t key_ = 0;
  bool uses_spans_ = false;
  std::size_t span_count_ = 0, opaque_pixels_ = 0;
  std::vector<std::uint32_t> row_start_;  // height + 1 entries into spans_
  std::vector<KeySpan> spans_;
};

// Finds the runs of pixels of `src` whose whole value is not `key` (16-, 24- and 32-bit), and
// decides whether copying them beats the vector keyed copy for this picture.
KeySpans build_key_spans(const SurfaceView& src, std::uint32_t key,
                         SpanChoice choice = SpanChoice::Fastest);

// copy_keyed(dst, src, x, y, spans.key()): by the runs where they were chosen and fit `src`.
void copy_keyed_spans(const SurfaceView& dst, const SurfaceView& src, const KeySpans& spans, int x,
                      int y);

}  // namespace sk
