// The AVX2 row loops, 8 or 16 pixels a step; only run where the processor reports AVX2.
#include "pixels/kernels_fast.hpp"

#if defined(SPIELKURS_HAVE_AVX2_LOOPS)
#include <immintrin.h>

// Only the functions below are built for AVX2: inline code from the headers above stays
// baseline, so nothing of this file can leak into a path that older processors run.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace sk::fast {
namespace {

__m256i load(const std::uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
void store(std::uint8_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}
// Where `keep` is all ones take `a`, elsewhere `b`.
__m256i select(__m256i keep, __m256i a, __m256i b) {
  return _mm256_blendv_epi8(b, a, keep);
}
// T(v, w) for 16-bit lanes holding v * 256.
__m256i table(__m256i v256, __m256i m, __m128i shift) {
  return _mm256_srl_epi16(_mm256_mulhi_epu16(v256, m), shift);
}

// Runs `op` over every 32-bit pixel of rows of 8 pixels or more (narrower ones go to the plain
// path). The steps in between are placed on 32-byte boundaries of the target, so that none
// splits a cache line; the unaligned first and last steps overlap them. Every result depends
// only on the pixel's own original source and target values, so those two are computed before
// anything is written and stored last: the overlapped pixels get the same values twice.
template <typename Op>
int each32(const Rect& r, const Op& op) {
  const int n = r.width;
  if (n < 8) return 0;
  for (int y = 0; y < r.height; ++y) {
    std::uint8_t* d = r.d + y * r.d_stride;
    const std::uint8_t* s = Op::kReadsSource ? r.s + y * r.s_stride : d;
    const auto address = reinterpret_cast<std::uintptr_t>(d);
    const int head = (address & 3) == 0 ? static_cast<int>(((32 - (address & 31)) & 31) / 4) : 0;
    const int end = head + (n - head) / 8 * 8;
    // Only rows that do not start or end on a step boundary need the overlapping steps.
    const __m256i first = head != 0 ? op(load(s), load(d)) : __m256i{};
    const __m256i last = end != n ? op(load(s + 4 * (n - 8)), load(d + 4 * (n - 8))) : __m256i{};
    int i = head;
    for (; i + 16 <= end; i += 16) {
      const __m256i s0 = load(s + 4 * i), s1 = load(s + 4 * i + 32);
      const __m256i d0 = load(d + 4 * i), d1 = load(d + 4 * i + 32);
      store(d + 4 * i, op(s0, d0));
      store(d + 4 * i + 32, op(s1, d1));
    }
    if (i < end) store(d + 4 * i, op(load(s + 4 * i), load(d + 4 * i)));
    if (head != 0) store(d, first);
    if (end != n) store(d + 4 * (n - 8), last);
  }
  return n;
}

// Every row of the rectangle through a 16-bit row loop (no masked 16-bit stores in AVX2).
template <typename Row>
int each16(const Rect& r, const Row& row) {
  int done = 0;
  for (int y = 0; y < r.height; ++y) {
    done = row(r.d + y * r.d_stride, Row::kReadsSource ? r.s + y * r.s_stride : nullptr, r.width);
  }
  return done;
}

struct Keyed32 {
  static constexpr bool kReadsSource = true;
  __m256i key;
  __m256i operator()(__m256i sv, __m256i dv) const {
    return select(_mm256_cmpeq_epi32(sv, key), dv, sv);
  }
};
// Branchless: a branch on steps of nothing but key pays off only on long runs of it, and is
// mispredicted at every edge of a shape and everywhere on scattered key pixels (measured).
int keyed32(const Rect& r, std::uint32_t key) {
  return each32(r, Keyed32{_mm256_set1_epi32(static_cast<int>(key))});
}

struct Keyed16 {
  static constexpr bool kReadsSource = true;
  __m256i key;
  int operator()(std::uint8_t* d, const std::uint8_t* s, int n) const {
    const int end = n - n % 16;
    for (int i = 0; i < end; i += 16) {
      const __m256i sv = load(s + 2 * i);
      store(d + 2 * i, select(_mm256_cmpeq_epi16(sv, key), load(d + 2 * i), sv));
    }
    return end;
  }
};
int keyed16(const Rect& r, std::uint16_t key) {
  return each16(r, Keyed16{_mm256_set1_epi16(static_cast<short>(key))});
}

struct Blend32 {
  static constexpr bool kReadsSource = true;
  __m256i mk, mj;
  __m128i sk, sj;
  __m256i operator()(__m256i sv, __m256i bv) const {
    const __m256i zero = _mm256_setzero_si256();
    // Unpack and pack both work inside 128-bit halves, so the pixel order comes back intact;
    // unpacking under zero bytes puts each channel value v as v * 256 into a 16-bit lane.
    const __m256i lo = _mm256_add_epi16(table(_mm256_unpacklo_epi8(zero, sv), mk, sk),
                                        table(_mm256_unpacklo_epi8(zero, bv), mj, sj));
    const __m256i hi = _mm256_add_epi16(table(_mm256_unpackhi_epi8(zero, sv), mk, sk),
                                        table(_mm256_unpackhi_epi8(zero, bv), mj, sj));
    // Packing saturates each sum at 255, the rule's limit; the top byte becomes 0.
    const __m256i out = _mm256_and_si256(_mm256_packus_epi16(lo, hi), _mm256_set1_epi32(0xFFFFFF));
    return select(_mm256_cmpeq_epi32(sv, zero), bv, out);
  }
};
// The same by the weights' direct forms, on v itself: no shifts, which compete with the unpacks
// for the same execution ports.
using Direct = WeightMultiplier::Direct;
template <Direct Form>
__m256i direct(__m256i v, __m256i m) {
  if constexpr (Form == Direct::Multiply) {
    return _mm256_mulhi_epu16(v, m);
  } else if constexpr (Form == Direct::Same) {
    return v;
  } else {
    return _mm256_sub_epi16(v, _mm256_cmpeq_epi16(v, _mm256_set1_epi16(255)));
  }
}
template <Direct K, Direct J>
struct Blend32Direct {
  static constexpr bool kReadsSource = true;
  __m256i mk, mj;
  __m256i operator()(__m256i sv, __m256i bv) const {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = _mm256_add_epi16(direct<K>(_mm256_unpacklo_epi8(sv, zero), mk),
                                        direct<J>(_mm256_unpacklo_epi8(bv, zero), mj));
    const __m256i hi = _mm256_add_epi16(direct<K>(_mm256_unpackhi_epi8(sv, zero), mk),
                                        direct<J>(_mm256_unpackhi_epi8(bv, zero), mj));
    const __m256i out = _mm256_and_si256(_mm256_packus_epi16(lo, hi), _mm256_set1_epi32(0xFFFFFF));
    return select(_mm256_cmpeq_epi32(sv, zero), bv, out);
  }
};
template <Direct K>
int blend32_direct(const Rect& r, __m256i mk, __m256i mj, Direct j) {
  switch (j) {
    case Direct::Multiply:
      return each32(r, Blend32Direct<K, Direct::Multiply>{mk, mj});
    case Direct::Same:
      return each32(r, Blend32Direct<K, Direct::Same>{mk, mj});
    case Direct::SameAndTop:
      return each32(r, Blend32Direct<K, Direct::SameAndTop>{mk, mj});
    case Direct::None:
      break;
  }
  return 0;
}

int blend32(const Rect& r, WeightMultiplier k, WeightMultiplier j) {
  const __m256i mk = _mm256_set1_epi16(static_cast<short>(k.direct_m));
  const __m256i mj = _mm256_set1_epi16(static_cast<short>(j.direct_m));
  if (k.direct != Direct::None && j.direct != Direct::None) {
    switch (k.direct) {
      case Direct::Multiply:
        return blend32_direct<Direct::Multiply>(r, mk, mj, j.direct);
      case Direct::Same:
        return blend32_direct<Direct::Same>(r, mk, mj, j.direct);
      case Direct::SameAndTop:
        return blend32_direct<Direct::SameAndTop>(r, mk, mj, j.direct);
      case Direct::None:
        break;
    }
  }
  return each32(r, Blend32{_mm256_set1_epi16(static_cast<short>(k.m)),
                           _mm256_set1_epi16(static_cast<short>(j.m)), _mm_cvtsi32_si128(k.shift),
                           _mm_cvtsi32_si128(j.shift)});
}

struct Even32 {
  static constexpr bool kReadsSource = true;
  __m256i operator()(__m256i sv, __m256i bv) const {
    const __m256i half = _mm256_set1_epi32(0x7F7F7F);
    const __m256i out = _mm256_add_epi32(_mm256_and_si256(_mm256_srli_epi32(sv, 1), half),
                                         _mm256_and_si256(_mm256_srli_epi32(bv, 1), half));
    return select(_mm256_cmpeq_epi32(sv, _mm256_setzero_si256()), bv, out);
  }
};
int even32(const Rect& r) {
  return each32(r, Even32{});
}

// A field's blend sum as the rule limits it: the maximum above 255, else sum >> shift.
__m256i limit(__m256i sum, int shift, short max) {
  const __m256i over = _mm256_cmpgt_epi16(sum, _mm256_set1_epi16(255));
  return select(over, _mm256_set1_epi16(max), _mm256_srl_epi16(sum, _mm_cvtsi32_si128(shift)));
}

struct Blend16 {
  static constexpr bool kReadsSource = true;
  __m256i mk, mj;
  __m128i sk, sj;
  int operator()(std::uint8_t* d, const std::uint8_t* s, int n) const;
};
int Blend16::operator()(std::uint8_t* d, const std::uint8_t* s, int n) const {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i five = _mm256_set1_epi16(0x7C00), six = _mm256_set1_epi16(0x7E00);
  const int end = n - n % 16;
  for (int i = 0; i < end; i += 16) {
    const __m256i sv = load(s + 2 * i);
    const __m256i bv = load(d + 2 * i);
    // 5-6-5 fields as channel values times 256: red and blue 4 * field, green 2 * field.
    const __m256i sr = _mm256_and_si256(_mm256_srli_epi16(sv, 1), five);
    const __m256i sg = _mm256_and_si256(_mm256_slli_epi16(sv, 4), six);
    const __m256i sb = _mm256_and_si256(_mm256_slli_epi16(sv, 10), five);
    const __m256i br = _mm256_and_si256(_mm256_srli_epi16(bv, 1), five);
    const __m256i bg = _mm256_and_si256(_mm256_slli_epi16(bv, 4), six);
    const __m256i bb = _mm256_and_si256(_mm256_slli_epi16(bv, 10), five);
    const __m256i r = limit(_mm256_add_epi16(table(sr, mk, sk), table(br, mj, sj)), 2, 31);
    const __m256i g = limit(_mm256_add_epi16(table(sg, mk, sk), table(bg, mj, sj)), 1, 63);
    const __m256i b = limit(_mm256_add_epi16(table(sb, mk, sk), table(bb, mj, sj)), 2, 31);
    const __m256i out =
        _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(r, 11), _mm256_slli_epi16(g, 5)), b);
    store(d + 2 * i, select(_mm256_cmpeq_epi16(sv, zero), bv, out));
  }
  return end;
}

int blend16(const Rect& r, WeightMultiplier k, WeightMultiplier j) {
  return each16(r, Blend16{_mm256_set1_epi16(static_cast<short>(k.m)),
                           _mm256_set1_epi16(static_cast<short>(j.m)), _mm_cvtsi32_si128(k.shift),
                           _mm_cvtsi32_si128(j.shift)});
}

struct Even16 {
  static constexpr bool kReadsSource = true;
  int operator()(std::uint8_t* d, const std::uint8_t* s, int n) const;
};
int Even16::operator()(std::uint8_t* d, const std::uint8_t* s, int n) const {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i half = _mm256_set1_epi16(0x7BEF);
  const int end = n - n % 16;
  for (int i = 0; i < end; i += 16) {
    const __m256i sv = load(s + 2 * i);
    const __m256i bv = load(d + 2 * i);
    const __m256i out = _mm256_add_epi16(_mm256_and_si256(_mm256_srli_epi16(sv, 1), half),
                                         _mm256_and_si256(_mm256_srli_epi16(bv, 1), half));
    store(d + 2 * i, select(_mm256_cmpeq_epi16(sv, zero), bv, out));
  }
  return end;
}

int up(int a) {
  return a < 0 ? 0 : a > 255 ? 255 : a;
}
int down(int a) {
  return a > 0 ? 0 : a < -255 ? 255 : -a;
}

struct Tint32 {
  static constexpr bool kReadsSource = false;
  __m256i add, sub;
  __m256i operator()(__m256i, __m256i dv) const {
    return _mm256_subs_epu8(_mm256_adds_epu8(dv, add), sub);
  }
};
int tint32(const Rect& r, int red, int green, int blue) {
  // A saturating add of a positive amount or subtract of a negative one per channel;
  // subtracting 255 from the top byte keeps it zero.
  const __m256i add =
      _mm256_set1_epi32(static_cast<int>((up(red) << 16) | (up(green) << 8) | up(blue)));
  const __m256i sub = _mm256_set1_epi32(static_cast<int>(
      0xFF000000u | static_cast<unsigned>((down(red) << 16) | (down(green) << 8) | down(blue))));
  return each32(r, Tint32{add, sub});
}

__m256i clamp255(__m256i t) {
  return _mm256_min_epi16(_mm256_max_epi16(t, _mm256_setzero_si256()), _mm256_set1_epi16(255));
}

struct Tint16 {
  static constexpr bool kReadsSource = false;
  __m256i ar, ag, ab;
  int operator()(std::uint8_t* d, const std::uint8_t*, int n) const;
};
int Tint16::operator()(std::uint8_t* d, const std::uint8_t*, int n) const {
  const __m256i m5 = _mm256_set1_epi16(0xF8), m6 = _mm256_set1_epi16(0xFC);
  const int end = n - n % 16;
  for (int i = 0; i < end; i += 16) {
    const __m256i p = load(d + 2 * i);
    // t = amount + 8 * field (4 * field for green), limited to 0..255, then scaled back.
    const __m256i r = clamp255(_mm256_add_epi16(_mm256_and_si256(_mm256_srli_epi16(p, 8), m5), ar));
    const __m256i g = clamp255(_mm256_add_epi16(_mm256_and_si256(_mm256_srli_epi16(p, 3), m6), ag));
    const __m256i b = clamp255(_mm256_add_epi16(_mm256_and_si256(_mm256_slli_epi16(p, 3), m5), ab));
    const __m256i out =
        _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(_mm256_srli_epi16(r, 3), 11),
                                        _mm256_slli_epi16(_mm256_srli_epi16(g, 2), 5)),
                        _mm256_srli_epi16(b, 3));
    store(d + 2 * i, out);
  }
  return end;
}

int even16(const Rect& r) {
  return each16(r, Even16{});
}

int tint16(const Rect& r, int red, int green, int blue) {
  return each16(r, Tint16{_mm256_set1_epi16(static_cast<short>(red)),
                          _mm256_set1_epi16(static_cast<short>(green)),
                          _mm256_set1_epi16(static_cast<short>(blue))});
}

}  // namespace

const RowLoops kAvx2Loops = {keyed32, keyed16, blend32, even32, blend16, even16, tint32, tint16};

}  // namespace sk::fast

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif  // SPIELKURS_HAVE_AVX2_LOOPS
