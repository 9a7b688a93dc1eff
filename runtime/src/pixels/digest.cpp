// A picture's digest: eight lanes of multiply-and-add over blocks of colours, mixed at the end;
// one plain path, and SSE2 and AVX2 paths that give its results.
#include "pixels/digest.hpp"

#include <cstdio>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
// Reduces a picture's size and colours to 64 bits. picture_digest feeds the colours to add, which
// sends whole blocks to the path chosen in the constructor and keeps the remainder in pending_;
// finish pads that remainder and mixes the lanes into one number. The paths share the lanes' state
// and do the same arithmetic modulo 2^64, so a change to the rule in one must be made in all
// three.
#define SPIELKURS_DIGEST_X86 1
#endif

namespace sk {

namespace {

// 256 / 16 gives 16 stripes. A stripe is 64 bytes, one 64-bit pair of colours for each of the
// eight lanes.
constexpr int kStripes = PictureDigest::kBlock / 16;  // a stripe: two colours for each lane
// Clears the top byte of both colours in a pair, so 0xFF123456 and 0x00123456 count alike.
constexpr std::uint64_t kColourBits = 0x00FFFFFF00FFFFFFull;
// Odd constants of mixed bits (the digits of pi and e), one a lane.
alignas(32) constexpr std::uint64_t kLaneKey[8] = {
    0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull, 0x082EFA98EC4E6C89ull,
    0x452821E638D01377ull, 0xBE5466CF34E90C6Cull, 0xB7E151628AED2A6Bull, 0xC0AC29B7C97C50DDull};
// Must fit in 32 bits, because the vector paths multiply by it in 32-bit halves, and must be odd,
// so that the multiplication loses no bits of a lane.
constexpr std::uint32_t kStir = 0x9E3779B1u;
constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;

// Each step can be undone (a shift folded in, an odd multiplier), so different inputs keep
// different results. Zero stays zero.
constexpr std::uint64_t avalanche(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

// The rule itself. Each lane keeps the sum of its colour pairs and the sum of the pairs' halves
// multiplied after a key; after a block the sum is folded into the product's lane, and the lane
// is stirred so that no later block can cancel an earlier one.
void blocks_plain(PictureDigest::Lanes& l, const std::uint32_t* c, std::size_t count) {
  for (std::size_t b = 0; b < count; ++b) {
    for (int s = 0; s < kStripes; ++s, c += 16) {
      std::uint64_t v[8];
      // Copying lets the colours start at an address that is not a multiple of 8. On a
      // little-endian machine the first colour of a pair is the low half.
      std::memcpy(v, c, sizeof v);
      for (int i = 0; i < 8; ++i) {
        const std::uint64_t x = v[i] & kColourBits;
        const std::uint64_t k = x ^ kLaneKey[i];
        l.sum[i] += x;
        // The mask leaves the top byte of each half zero, while each key half has a nonzero top
        // byte. So neither factor can become zero, and changing one colour of the pair changes the
        // product. 32 by 32 bits fits in 64; the running sums wrap.
        l.acc[i] += (k & 0xFFFFFFFFu) * (k >> 32);
      }
    }
    for (int i = 0; i < 8; ++i) {
      // Only the product is rewritten after a block. The sum is not reset and runs on into the
      // next one.
      std::uint64_t a = l.acc[i];
      a ^= a >> 47;
      a ^= l.sum[i] ^ (l.sum[i] >> 29);
      l.acc[i] = a * kStir;
    }
  }
}

#if defined(SPIELKURS_DIGEST_X86)

// A 64-bit lane times kStir, as two 32-bit multiplications.
__m128i stir_sse2(__m128i a, __m128i s) {
  a = _mm_xor_si128(a, _mm_srli_epi64(a, 47));
  a = _mm_xor_si128(a, _mm_xor_si128(s, _mm_srli_epi64(s, 29)));
  const __m128i m = _mm_set1_epi64x(kStir);
  // With a split into halves, a * m is low * m plus high * m moved up 32 bits; what overflows is
  // dropped, as in the plain multiplication. For a = 0x0000000300000002 that is 2 * m + (3 * m <<
  // 32).
  return _mm_add_epi64(_mm_mul_epu32(a, m),
                       _mm_slli_epi64(_mm_mul_epu32(_mm_srli_epi64(a, 32), m), 32));
}

// Two lanes to a register: register i holds lanes 2i and 2i + 1. The lanes stay in registers over
// all blocks and are written back once at the end.
void blocks_sse2(PictureDigest::Lanes& l, const std::uint32_t* c, std::size_t count) {
  const __m128i mask = _mm_set1_epi64x(static_cast<long long>(kColourBits));
  __m128i acc[4], sum[4], key[4];
  for (int i = 0; i < 4; ++i) {
    // Loaded unaligned because Lanes only promises the alignment of its 64-bit members; the keys
    // are aligned to 32 bytes and can use the aligned load.
    acc[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l.acc + 2 * i));
    sum[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l.sum + 2 * i));
    key[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(kLaneKey + 2 * i));
  }
  for (std::size_t b = 0; b < count; ++b) {
    for (int s = 0; s < kStripes; ++s, c += 16) {
      for (int i = 0; i < 4; ++i) {
        const __m128i x =
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 4 * i)), mask);
        const __m128i k = _mm_xor_si128(x, key[i]);
        sum[i] = _mm_add_epi64(sum[i], x);
        // The multiplication reads only the low 32 bits of each 64-bit lane, so the shift brings
        // the high half down as the second factor.
        acc[i] = _mm_add_epi64(acc[i], _mm_mul_epu32(k, _mm_srli_epi64(k, 32)));
      }
    }
    for (int i = 0; i < 4; ++i) acc[i] = stir_sse2(acc[i], sum[i]);
  }
  for (int i = 0; i < 4; ++i) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(l.acc + 2 * i), acc[i]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(l.sum + 2 * i), sum[i]);
  }
}

// The attribute allows AVX2 instructions in this function alone. It may run only where usable has
// found the processor able to.
__attribute__((target("avx2"))) __m256i stir_avx2(__m256i a, __m256i s) {
  a = _mm256_xor_si256(a, _mm256_srli_epi64(a, 47));
  a = _mm256_xor_si256(a, _mm256_xor_si256(s, _mm256_srli_epi64(s, 29)));
  const __m256i m = _mm256_set1_epi64x(kStir);
  return _mm256_add_epi64(_mm256_mul_epu32(a, m),
                          _mm256_slli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(a, 32), m), 32));
}

// The same steps as blocks_sse2 with four lanes to a register, so two registers hold what took
// four.
__attribute__((target("avx2"))) void blocks_avx2(PictureDigest::Lanes& l, const std::uint32_t* c,
                                                 std::size_t count) {
  const __m256i mask = _mm256_set1_epi64x(static_cast<long long>(kColourBits));
  __m256i acc[2], sum[2], key[2];
  for (int i = 0; i < 2; ++i) {
    acc[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(l.acc + 4 * i));
    sum[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(l.sum + 4 * i));
    key[i] = _mm256_load_si256(reinterpret_cast<const __m256i*>(kLaneKey + 4 * i));
  }
  for (std::size_t b = 0; b < count; ++b) {
    for (int s = 0; s < kStripes; ++s, c += 16) {
      for (int i = 0; i < 2; ++i) {
        const __m256i x =
            _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + 8 * i)), mask);
        const __m256i k = _mm256_xor_si256(x, key[i]);
        sum[i] = _mm256_add_epi64(sum[i], x);
        acc[i] = _mm256_add_epi64(acc[i], _mm256_mul_epu32(k, _mm256_srli_epi64(k, 32)));
      }
    }
    for (int i = 0; i < 2; ++i) acc[i] = stir_avx2(acc[i], sum[i]);
  }
  for (int i = 0; i < 2; ++i) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(l.acc + 4 * i), acc[i]);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(l.sum + 4 * i), sum[i]);
  }
}

#endif

// Turns a wish into a path that can run here: Best becomes the widest one, and Avx2 falls back to
// Sse2 on a processor without it. SSE2 needs no test, as it is part of x86-64. On other processors
// every wish becomes Plain.
PictureDigest::Path usable(PictureDigest::Path path) {
#if defined(SPIELKURS_DIGEST_X86)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (path == PictureDigest::Path::Best)
    return avx2 ? PictureDigest::Path::Avx2 : PictureDigest::Path::Sse2;
  if (path == PictureDigest::Path::Avx2 && !avx2) return PictureDigest::Path::Sse2;
  return path;
#else
  (void)path;
  return PictureDigest::Path::Plain;
#endif
}

}  // namespace

// The path is settled here, so blocks can switch on it without asking the processor again. All
// paths start from the same lanes.
PictureDigest::PictureDigest(Path path) : path_(usable(path)) {
  for (int i = 0; i < 8; ++i) {
    lanes_.acc[i] = kLaneKey[i];
    lanes_.sum[i] = 0;
  }
}

void PictureDigest::blocks(const std::uint32_t* colours, std::size_t count) {
  switch (path_) {
#if defined(SPIELKURS_DIGEST_X86)
    case Path::Avx2:
      blocks_avx2(lanes_, colours, count);
      return;
    case Path::Sse2:
      blocks_sse2(lanes_, colours, count);
      return;
#endif
    // Takes Plain, and is the only case on processors other than x86-64.
    default:
      blocks_plain(lanes_, colours, count);
      return;
  }
}

// How the colours are split over calls does not change the digest. Adding 100 and then 300 keeps
// 100, tops them up with 156 to a full block, and keeps the last 144. Between calls filled_ is
// below kBlock.
void PictureDigest::add(const std::uint32_t* colours, std::size_t count) {
  count_ += count;
  if (filled_ > 0) {
    const std::size_t n = std::min<std::size_t>(count, static_cast<std::size_t>(kBlock - filled_));
    std::memcpy(pending_ + filled_, colours, n * sizeof *colours);
    filled_ += static_cast<int>(n);
    colours += n;
    count -= n;
    // Still short of a block, so everything given has been stored.
    if (filled_ < kBlock) return;
    blocks(pending_, 1);
    filled_ = 0;
  }
  // Whole blocks are read straight from the caller's memory; a count of zero does nothing.
  blocks(colours, count / kBlock);
  colours += count / kBlock * kBlock;
  count %= kBlock;
  std::memcpy(pending_, colours, count * sizeof *colours);
  filled_ = static_cast<int>(count);
}

std::uint64_t PictureDigest::finish(int width, int height) const {
  // Padding and the last block are done on a copy, so the digest itself is unchanged and more
  // colours can be added afterwards.
  PictureDigest last = *this;
  if (last.filled_ > 0) {
    // Zeros fill the last block; the count of colours tells them from colours that are zero.
    std::memset(last.pending_ + last.filled_, 0,
                sizeof(std::uint32_t) * static_cast<std::size_t>(kBlock - last.filled_));
    last.blocks(last.pending_, 1);
  }
  // Width fills the upper half and height the lower, so 800x600 and 600x800 differ even with equal
  // colours. Going through 32 bits first keeps a negative height from spreading its sign over the
  // width.
  std::uint64_t h =
      last.count_ * kMul ^ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(width)) << 32 |
                            static_cast<std::uint32_t>(height));
  for (int i = 0; i < 8; ++i) {
    // The multiplication between lanes makes their order count, so swapping two lanes' contents
    // gives another result.
    h = (h ^ avalanche(last.lanes_.acc[i] + kLaneKey[i])) * kMul;
    h ^= avalanche(last.lanes_.sum[i] ^ kLaneKey[7 - i]);
    h ^= h >> 29;
  }
  return avalanche(h);
}

std::uint64_t picture_digest(const SurfaceView& view, PictureDigest::Path path) {
  PictureDigest d(path);
  std::vector<std::uint32_t> colours;
  // Rows can be read as 32-bit values only if each one starts at a multiple of 4; otherwise the
  // colours are fetched pixel by pixel.
  const bool rows_as_they_are = view.format == PixelFormat::Xrgb32 && view.stride % 4 == 0 &&
                                reinterpret_cast<std::uintptr_t>(view.pixels) % 4 == 0;
  // Padded rows and negative strides fail this test and are added row by row, which gives the same
  // digest.
  if (rows_as_they_are && view.stride == static_cast<std::ptrdiff_t>(view.width) * 4) {
    // Packed rows are one run of colours.
    d.add(reinterpret_cast<const std::uint32_t*>(view.pixels),
          static_cast<std::size_t>(view.width) * static_cast<std::size_t>(view.height));
    return d.finish(view.width, view.height);
  }
  for (int y = 0; y < view.height; ++y) {
    if (rows_as_they_are) {
      d.add(reinterpret_cast<const std::uint32_t*>(view.row(y)),
            static_cast<std::size_t>(view.width));
      continue;
    }
    colours.resize(static_cast<std::size_t>(view.width));
    for (int x = 0; x < view.width; ++x) {
      const Rgb c = unpack_colour(view.format, get_pixel(view, x, y));
      colours[static_cast<std::size_t>(x)] =
          static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
    }
    d.add(colours.data(), colours.size());
  }
  return d.finish(view.width, view.height);
}

std::string digest_text(const SurfaceView& view) {
  // Two ints take at most 11 characters each, so with the digest, separators and final zero the
  // text needs at most 41 bytes.
  char text[64];
  std::snprintf(text, sizeof text, "%dx%d %016llx", view.width, view.height,
                static_cast<unsigned long long>(picture_digest(view)));
  return text;
}

}  // namespace sk
