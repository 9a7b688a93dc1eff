// The SSE2 row loops (the x86-64 baseline, and wasm SIMD in the browser): keyed copy, faded
// blend and tint, 4 or 8 pixels a step.
#include "pixels/kernels_fast.hpp"

#if defined(SPIELKURS_HAVE_SSE2_LOOPS)
#include <emmintrin.h>

#include <cstring>

namespace sk::fast {
namespace {

__m128i load(const std::uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
void store(std::uint8_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
// Where `keep` is all ones take `a`, elsewhere `b`.
__m128i select(__m128i keep, __m128i a, __m128i b) {
  return _mm_or_si128(_mm_and_si128(keep, a), _mm_andnot_si128(keep, b));
}
// T(v, w) for 16-bit lanes holding v * 256.
__m128i table(__m128i v256, __m128i m, __m128i shift) {
  return _mm_srl_epi16(_mm_mulhi_epu16(v256, m), shift);
}

int keyed32(std::uint8_t* d, const std::uint8_t* s, int n, std::uint32_t key) {
  const __m128i k = _mm_set1_epi32(static_cast<int>(key));
  const int end = n - n % 4;
  for (int i = 0; i < end; i += 4) {
    const __m128i sv = load(s + 4 * i);
    store(d + 4 * i, select(_mm_cmpeq_epi32(sv, k), load(d + 4 * i), sv));
  }
  return end;
}

int keyed16(std::uint8_t* d, const std::uint8_t* s, int n, std::uint16_t key) {
  const __m128i k = _mm_set1_epi16(static_cast<short>(key));
  const int end = n - n % 8;
  for (int i = 0; i < end; i += 8) {
    const __m128i sv = load(s + 2 * i);
    store(d + 2 * i, select(_mm_cmpeq_epi16(sv, k), load(d + 2 * i), sv));
  }
  return end;
}

int blend32_shifted(std::uint8_t* d, const std::uint8_t* s, int n, WeightMultiplier k,
                    WeightMultiplier j) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i mk = _mm_set1_epi16(static_cast<short>(k.m));
  const __m128i mj = _mm_set1_epi16(static_cast<short>(j.m));
  const __m128i sk = _mm_cvtsi32_si128(k.shift), sj = _mm_cvtsi32_si128(j.shift);
  const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
  const int end = n - n % 4;
  for (int i = 0; i < end; i += 4) {
    const __m128i sv = load(s + 4 * i);
    const __m128i bv = load(d + 4 * i);
    // Unpacking under zero bytes puts each channel value v as v * 256 into a 16-bit lane.
    const __m128i lo = _mm_add_epi16(table(_mm_unpacklo_epi8(zero, sv), mk, sk),
                                     table(_mm_unpacklo_epi8(zero, bv), mj, sj));
    const __m128i hi = _mm_add_epi16(table(_mm_unpackhi_epi8(zero, sv), mk, sk),
                                     table(_mm_unpackhi_epi8(zero, bv), mj, sj));
    // Packing saturates each sum at 255, the rule's limit.
    const __m128i out = _mm_and_si128(_mm_packus_epi16(lo, hi), rgb);
    store(d + 4 * i, select(_mm_cmpeq_epi32(sv, zero), bv, out));
  }
  return end;
}

int even32(std::uint8_t* d, const std::uint8_t* s, int n) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi32(0x7F7F7F);
  const int end = n - n % 4;
  for (int i = 0; i < end; i += 4) {
    const __m128i sv = load(s + 4 * i);
    const __m128i bv = load(d + 4 * i);
    const __m128i out = _mm_add_epi32(_mm_and_si128(_mm_srli_epi32(sv, 1), half),
                                      _mm_and_si128(_mm_srli_epi32(bv, 1), half));
    store(d + 4 * i, select(_mm_cmpeq_epi32(sv, zero), bv, out));
  }
  return end;
}

// 5-6-5 fields as the blend's channel values times 256: red and blue 4 * field, green 2 * field.
struct Fields {
  __m128i r, g, b;
};
Fields fields256(__m128i p) {
  const __m128i five = _mm_set1_epi16(0x7C00), six = _mm_set1_epi16(0x7E00);
  return {_mm_and_si128(_mm_srli_epi16(p, 1), five), _mm_and_si128(_mm_slli_epi16(p, 4), six),
          _mm_and_si128(_mm_slli_epi16(p, 10), five)};
}
// A field's blend sum as the rule limits it: the maximum above 255, else sum >> shift.
template <int Shift, int Max>
__m128i limit(__m128i sum) {
  const __m128i over = _mm_cmpgt_epi16(sum, _mm_set1_epi16(255));
  return select(over, _mm_set1_epi16(Max), _mm_srli_epi16(sum, Shift));
}

int blend16_shifted(std::uint8_t* d, const std::uint8_t* s, int n, WeightMultiplier k,
                    WeightMultiplier j) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i mk = _mm_set1_epi16(static_cast<short>(k.m));
  const __m128i mj = _mm_set1_epi16(static_cast<short>(j.m));
  const __m128i sk = _mm_cvtsi32_si128(k.shift), sj = _mm_cvtsi32_si128(j.shift);
  const int end = n - n % 8;
  for (int i = 0; i < end; i += 8) {
    const __m128i sv = load(s + 2 * i);
    const __m128i bv = load(d + 2 * i);
    const Fields a = fields256(sv), b = fields256(bv);
    const __m128i r = limit<2, 31>(_mm_add_epi16(table(a.r, mk, sk), table(b.r, mj, sj)));
    const __m128i g = limit<1, 63>(_mm_add_epi16(table(a.g, mk, sk), table(b.g, mj, sj)));
    const __m128i bl = limit<2, 31>(_mm_add_epi16(table(a.b, mk, sk), table(b.b, mj, sj)));
    const __m128i out = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 11), _mm_slli_epi16(g, 5)), bl);
    store(d + 2 * i, select(_mm_cmpeq_epi16(sv, zero), bv, out));
  }
  return end;
}

// The blend by the weights' direct forms, on v itself: no shift by a count held in a register,
// which in WebAssembly is a test and a select around every shift and made this loop slower than
// the plain one there; on x86 it saves the shifts too. Every weight has a direct form (checked
// when the multipliers are found); the shifted loops above stand in if one ever lacks it.
using Direct = WeightMultiplier::Direct;
template <Direct Form>
__m128i direct(__m128i v, __m128i m) {
  if constexpr (Form == Direct::Multiply) {
    return _mm_mulhi_epu16(v, m);
  } else if constexpr (Form == Direct::Same) {
    return v;
  } else {
    return _mm_sub_epi16(v, _mm_cmpeq_epi16(v, _mm_set1_epi16(255)));
  }
}

template <Direct K, Direct J>
int blend32_direct(const Rect& r, __m128i mk, __m128i mj) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
  const int end = r.width - r.width % 4;
  for (int y = 0; y < r.height; ++y) {
    std::uint8_t* d = r.d + y * r.d_stride;
    const std::uint8_t* s = r.s + y * r.s_stride;
    for (int i = 0; i < end; i += 4) {
      const __m128i sv = load(s + 4 * i);
      const __m128i bv = load(d + 4 * i);
      // Unpacking over zero bytes puts each channel value v into a 16-bit lane.
      const __m128i lo = _mm_add_epi16(direct<K>(_mm_unpacklo_epi8(sv, zero), mk),
                                       direct<J>(_mm_unpacklo_epi8(bv, zero), mj));
      const __m128i hi = _mm_add_epi16(direct<K>(_mm_unpackhi_epi8(sv, zero), mk),
                                       direct<J>(_mm_unpackhi_epi8(bv, zero), mj));
      const __m128i out = _mm_and_si128(_mm_packus_epi16(lo, hi), rgb);
      store(d + 4 * i, select(_mm_cmpeq_epi32(sv, zero), bv, out));
    }
  }
  return end;
}

template <Direct K, Direct J>
int blend16_direct(const Rect& r, __m128i mk, __m128i mj) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i five = _mm_set1_epi16(0x7C), six = _mm_set1_epi16(0x7E);
  // 5-6-5 fields as the blend's channel values: red and blue 4 * field, green 2 * field.
  auto red = [&](__m128i p) { return _mm_and_si128(_mm_srli_epi16(p, 9), five); };
  auto green = [&](__m128i p) { return _mm_and_si128(_mm_srli_epi16(p, 4), six); };
  auto blue = [&](__m128i p) { return _mm_and_si128(_mm_slli_epi16(p, 2), five); };
  const int end = r.width - r.width % 8;
  for (int y = 0; y < r.height; ++y) {
    std::uint8_t* d = r.d + y * r.d_stride;
    const std::uint8_t* s = r.s + y * r.s_stride;
    for (int i = 0; i < end; i += 8) {
      const __m128i sv = load(s + 2 * i);
      const __m128i bv = load(d + 2 * i);
      const __m128i rs =
          limit<2, 31>(_mm_add_epi16(direct<K>(red(sv), mk), direct<J>(red(bv), mj)));
      const __m128i gs =
          limit<1, 63>(_mm_add_epi16(direct<K>(green(sv), mk), direct<J>(green(bv), mj)));
      const __m128i bs =
          limit<2, 31>(_mm_add_epi16(direct<K>(blue(sv), mk), direct<J>(blue(bv), mj)));
      const __m128i out =
          _mm_or_si128(_mm_or_si128(_mm_slli_epi16(rs, 11), _mm_slli_epi16(gs, 5)), bs);
      store(d + 2 * i, select(_mm_cmpeq_epi16(sv, zero), bv, out));
    }
  }
  return end;
}

// Runs loop.operator()<K, J>() for the two weights' direct forms, chosen once per call.
template <Direct K, typename Loop>
int with_second(Direct j, const Loop& loop) {
  switch (j) {
    case Direct::Multiply:
      return loop.template operator()<K, Direct::Multiply>();
    case Direct::Same:
      return loop.template operator()<K, Direct::Same>();
    case Direct::SameAndTop:
      return loop.template operator()<K, Direct::SameAndTop>();
    case Direct::None:
      break;
  }
  return -1;
}
template <typename Loop>
int with_forms(Direct k, Direct j, const Loop& loop) {
  switch (k) {
    case Direct::Multiply:
      return with_second<Direct::Multiply>(j, loop);
    case Direct::Same:
      return with_second<Direct::Same>(j, loop);
    case Direct::SameAndTop:
      return with_second<Direct::SameAndTop>(j, loop);
    case Direct::None:
      break;
  }
  return -1;
}

int even16(std::uint8_t* d, const std::uint8_t* s, int n) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi16(0x7BEF);
  const int end = n - n % 8;
  for (int i = 0; i < end; i += 8) {
    const __m128i sv = load(s + 2 * i);
    const __m128i bv = load(d + 2 * i);
    const __m128i out = _mm_add_epi16(_mm_and_si128(_mm_srli_epi16(sv, 1), half),
                                      _mm_and_si128(_mm_srli_epi16(bv, 1), half));
    store(d + 2 * i, select(_mm_cmpeq_epi16(sv, zero), bv, out));
  }
  return end;
}

int tint32(std::uint8_t* d, int n, int red, int green, int blue) {
  // Each channel gets a saturating add of a positive amount or a saturating subtract of a
  // negative one; subtracting 255 from the top byte keeps it zero.
  auto up = [](int a) { return a < 0 ? 0 : a > 255 ? 255 : a; };
  auto down = [](int a) { return a > 0 ? 0 : a < -255 ? 255 : -a; };
  const __m128i add =
      _mm_set1_epi32(static_cast<int>((up(red) << 16) | (up(green) << 8) | up(blue)));
  const __m128i sub = _mm_set1_epi32(static_cast<int>(
      0xFF000000u | static_cast<unsigned>((down(red) << 16) | (down(green) << 8) | down(blue))));
  const int end = n - n % 4;
  for (int i = 0; i < end; i += 4) {
    store(d + 4 * i, _mm_subs_epu8(_mm_adds_epu8(load(d + 4 * i), add), sub));
  }
  return end;
}

int tint16(std::uint8_t* d, int n, int red, int green, int blue) {
  const __m128i ar = _mm_set1_epi16(static_cast<short>(red));
  const __m128i ag = _mm_set1_epi16(static_cast<short>(green));
  const __m128i ab = _mm_set1_epi16(static_cast<short>(blue));
  const __m128i zero = _mm_setzero_si128(), top = _mm_set1_epi16(255);
  const __m128i m5 = _mm_set1_epi16(0xF8), m6 = _mm_set1_epi16(0xFC);
  auto clamp = [&](__m128i t) { return _mm_min_epi16(_mm_max_epi16(t, zero), top); };
  const int end = n - n % 8;
  for (int i = 0; i < end; i += 8) {
    const __m128i p = load(d + 2 * i);
    // t = amount + 8 * field (4 * field for green), limited to 0..255, then scaled back.
    const __m128i r = clamp(_mm_add_epi16(_mm_and_si128(_mm_srli_epi16(p, 8), m5), ar));
    const __m128i g = clamp(_mm_add_epi16(_mm_and_si128(_mm_srli_epi16(p, 3), m6), ag));
    const __m128i b = clamp(_mm_add_epi16(_mm_and_si128(_mm_slli_epi16(p, 3), m5), ab));
    const __m128i out = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_srli_epi16(r, 3), 11),
                                                  _mm_slli_epi16(_mm_srli_epi16(g, 2), 5)),
                                     _mm_srli_epi16(b, 3));
    store(d + 2 * i, out);
  }
  return end;
}

// Every row of the rectangle through one row loop.
template <auto Row, typename... Args>
int rows(const Rect& r, Args... args) {
  int done = 0;
  for (int y = 0; y < r.height; ++y) {
    done = Row(r.d + y * r.d_stride, r.s + y * r.s_stride, r.width, args...);
  }
  return done;
}
template <auto Row, typename... Args>
int target_rows(const Rect& r, Args... args) {
  int done = 0;
  for (int y = 0; y < r.height; ++y) done = Row(r.d + y * r.d_stride, r.width, args...);
  return done;
}

int blend32(const Rect& r, WeightMultiplier k, WeightMultiplier j) {
  if (k.direct == Direct::None || j.direct == Direct::None) {
    return rows<blend32_shifted, WeightMultiplier, WeightMultiplier>(r, k, j);
  }
  const __m128i mk = _mm_set1_epi16(static_cast<short>(k.direct_m));
  const __m128i mj = _mm_set1_epi16(static_cast<short>(j.direct_m));
  return with_forms(k.direct, j.direct,
                    [&]<Direct K, Direct J>() { return blend32_direct<K, J>(r, mk, mj); });
}

int blend16(const Rect& r, WeightMultiplier k, WeightMultiplier j) {
  if (k.direct == Direct::None || j.direct == Direct::None) {
    return rows<blend16_shifted, WeightMultiplier, WeightMultiplier>(r, k, j);
  }
  const __m128i mk = _mm_set1_epi16(static_cast<short>(k.direct_m));
  const __m128i mj = _mm_set1_epi16(static_cast<short>(j.direct_m));
  return with_forms(k.direct, j.direct,
                    [&]<Direct K, Direct J>() { return blend16_direct<K, J>(r, mk, mj); });
}

}  // namespace

void fill32(std::uint8_t* d, std::size_t count, std::uint32_t value) {
  const __m128i v = _mm_set1_epi32(static_cast<int>(value));
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) store(d + 4 * i, v);
  for (; i < count; ++i) std::memcpy(d + 4 * i, &value, 4);
}

const RowLoops kSse2Loops = {rows<keyed32, std::uint32_t>,
                             rows<keyed16, std::uint16_t>,
                             blend32,
                             rows<even32>,
                             blend16,
                             rows<even16>,
                             target_rows<tint32, int, int, int>,
                             target_rows<tint16, int, int, int>};

}  // namespace sk::fast

#endif  // SPIELKURS_HAVE_SSE2_LOOPS
