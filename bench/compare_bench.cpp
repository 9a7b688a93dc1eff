// Our kernels beside SDL2's and pixman's software paths and memset/memcpy, all in one run.
//
// Every benchmark is named <group>/<who>; in each group `ref` is the C library doing the same
// bytes (memset for fills, memcpy per row at the same positions for copies), so that
// tools/bench_table can give every figure as a ratio to a reference measured in the same run.
// `ours` is what the runtime runs on this processor (for keyed copies: the sprite's runs found at
// load, or the vector copy where they were not chosen), `vector` the fastest vector keyed copy,
// `sse2` and `plain` those paths. The lesson passes run the lessons' own code (demos/*/main.cpp)
// through the runtime on the headless platform.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "frame.hpp"
#include "image/bmp.hpp"
#include "lessons/lesson_frame.hpp"
#include "pixels/dispatch.hpp"
#include "pixels/kernels.hpp"
#include "pixels/key_spans.hpp"
#include "spielkurs/runtime.hpp"

// The full-screen lessons compiled into this benchmark (bench/CMakeLists.txt lists them), each
// main() under the name <lesson>_main.
#define SPIELKURS_LESSON(name) int name##_main();
#include "bench_lessons.inc"
#undef SPIELKURS_LESSON
// tools/make_images, compiled in the same way: the course's own images for the lessons.
int make_images_main(int argc, char** argv);

namespace {

using sk::ClipRect;
using sk::KernelLevel;
using sk::KernelPaths;
using sk::PixelFormat;
using sk::Surface;
using sk::SurfaceView;

constexpr int kW = 800, kH = 600;
constexpr std::uint32_t kGreen = 0x00FF00;

const KernelPaths& ours() {
  return sk::kernel_paths(KernelLevel::Avx2);
}
const KernelPaths& plain() {
  return sk::kernel_paths(KernelLevel::Plain);
}
const KernelPaths& sse2() {
  return sk::kernel_paths(KernelLevel::Sse2);
}

// ---- pictures ----------------------------------------------------------------------------

std::uint32_t colour(std::mt19937& rng) {
  std::uint32_t v;
  do v = rng() & 0xFFFFFF;
  while (v == 0);
  return v;
}

// About 30% black pixels, scattered at random.
Surface scattered(int w, int h, std::uint32_t seed) {
  Surface s(w, h, PixelFormat::Xrgb32);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) sk::put_pixel(s.view(), x, y, rng() % 100 < 30 ? 0 : colour(rng));
  return s;
}

// A filled ellipse over about 70% of the picture, black around it: runs of key pixels.
Surface shape(int w, int h, std::uint32_t seed) {
  Surface s(w, h, PixelFormat::Xrgb32);
  std::mt19937 rng(seed);
  const double k = 0.944;  // pi/4 * k^2 = 0.70
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double dx = (x + 0.5 - w / 2.0) / (w / 2.0 * k),
                   dy = (y + 0.5 - h / 2.0) / (h / 2.0 * k);
      sk::put_pixel(s.view(), x, y, dx * dx + dy * dy <= 1 ? colour(rng) : 0);
    }
  }
  return s;
}

Surface solid(int w, int h, std::uint32_t v) {
  Surface s(w, h, PixelFormat::Xrgb32);
  sk::plain::fill(s.view(), v);
  return s;
}

// ---- the peers' views of the same bytes -----------------------------------------------------

struct SdlFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SdlSurface = std::unique_ptr<SDL_Surface, SdlFree>;
struct PixmanFree {
  void operator()(pixman_image_t* p) const { pixman_image_unref(p); }
};
using PixmanImage = std::unique_ptr<pixman_image_t, PixmanFree>;

SdlSurface sdl_view(Surface& s) {
  SdlSurface out(SDL_CreateRGBSurfaceWithFormatFrom(
      s.data(), s.width(), s.height(), 32, static_cast<int>(s.stride()), SDL_PIXELFORMAT_RGB888));
  SDL_SetSurfaceBlendMode(out.get(), SDL_BLENDMODE_NONE);
  return out;
}
// An SDL copy of `s` that owns its pixels (RLE re-encodes a surface, so never on our bytes).
SdlSurface sdl_copy(const Surface& s) {
  SdlSurface out(
      SDL_CreateRGBSurfaceWithFormat(0, s.width(), s.height(), 32, SDL_PIXELFORMAT_RGB888));
  for (int y = 0; y < s.height(); ++y)
    std::memcpy(static_cast<std::uint8_t*>(out->pixels) + y * out->pitch, s.view().row(y),
                static_cast<std::size_t>(s.stride()));
  SDL_SetSurfaceBlendMode(out.get(), SDL_BLENDMODE_NONE);
  return out;
}
PixmanImage pixman_view(Surface& s) {
  return PixmanImage(pixman_image_create_bits(PIXMAN_x8r8g8b8, s.width(), s.height(),
                                              reinterpret_cast<std::uint32_t*>(s.data()),
                                              static_cast<int>(s.stride())));
}
// The a8r8g8b8 copy pixman needs for a key: black transparent, everything else opaque.
struct PixmanKeyed {
  std::vector<std::uint32_t> bits;
  PixmanImage image;
};
std::shared_ptr<PixmanKeyed> pixman_keyed(const Surface& s) {
  auto out = std::make_shared<PixmanKeyed>();
  out->bits.resize(static_cast<std::size_t>(s.width()) * s.height());
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) {
      const std::uint32_t v = sk::get_pixel(s.view(), x, y);
      out->bits[static_cast<std::size_t>(y) * s.width() + x] = v == 0 ? 0 : v | 0xFF000000u;
    }
  out->image.reset(pixman_image_create_bits(PIXMAN_a8r8g8b8, s.width(), s.height(),
                                            out->bits.data(), s.width() * 4));
  return out;
}
PixmanImage pixman_solid(int r, int g, int b, int a) {
  const pixman_color_t c = {
      static_cast<std::uint16_t>(r * 257), static_cast<std::uint16_t>(g * 257),
      static_cast<std::uint16_t>(b * 257), static_cast<std::uint16_t>(a * 257)};
  return PixmanImage(pixman_image_create_solid_fill(&c));
}

// The reference for copies: memcpy of the rows our kernel would touch, at the same places.
void memcpy_rows(const SurfaceView& dst, const SurfaceView& src, int x, int y) {
  const ClipRect r = sk::clip_to_target(dst.width, dst.height, x, y, src.width, src.height);
  for (int row = 0; row < r.height; ++row)
    std::memcpy(dst.row(r.dst_y + row) + r.dst_x * 4, src.row(r.src_y + row) + r.src_x * 4,
                static_cast<std::size_t>(r.width) * 4);
}

// ---- registration ---------------------------------------------------------------------------

void add(const std::string& name, std::int64_t pixels, std::function<void()> op) {
  benchmark::RegisterBenchmark(name.c_str(), [op, pixels](benchmark::State& st) {
    for (auto _ : st) {
      op();
      benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(st.iterations() * pixels * 4);
    st.counters["px"] = static_cast<double>(pixels);
  })->Unit(benchmark::kMicrosecond);
}

// Everything the benchmarks draw on, made once and kept for the whole run.
struct Frames {
  Surface back = solid(kW, kH, 0x203040), fx = solid(kW, kH, 0x405060);
  Surface background = scattered(kW, kH, 1);
  SdlSurface sdl_back = sdl_view(back), sdl_fx = sdl_view(fx),
             sdl_background = sdl_view(background);
  PixmanImage px_back = pixman_view(back), px_fx = pixman_view(fx),
              px_background = pixman_view(background);
};
Frames* g = nullptr;

// Positions with odd x and y at which a w x h sprite lies inside the frame.
std::vector<std::pair<int, int>> odd_positions(int w, int h, int count) {
  std::mt19937 rng(99);
  std::vector<std::pair<int, int>> p;
  for (int i = 0; i < count; ++i)
    p.emplace_back(1 + 2 * static_cast<int>(rng() % ((kW - w - 1) / 2)),
                   1 + 2 * static_cast<int>(rng() % ((kH - h - 1) / 2)));
  return p;
}

void add_clear() {
  const std::int64_t px = std::int64_t{kW} * kH;
  add("clear/ref", px, [] { std::memset(g->back.data(), 0, g->back.size_bytes()); });
  add("clear/ours", px, [] { ours().fill(g->back.view(), kGreen); });
  add("clear/plain", px, [] { plain().fill(g->back.view(), kGreen); });
  add("clear/sdl", px, [] { SDL_FillRect(g->sdl_back.get(), nullptr, kGreen); });
  add("clear/pixman", px, [] {
    pixman_fill(reinterpret_cast<std::uint32_t*>(g->back.data()), kW, 32, 0, 0, kW, kH, kGreen);
  });
}

// A sprite copied opaque or keyed, at each of `where`; `key` adds the peers' keyed paths.
void add_copies(const std::string& group, std::shared_ptr<Surface> sprite,
                std::vector<std::pair<int, int>> where, bool keyed) {
  const std::int64_t px =
      std::int64_t{sprite->width()} * sprite->height() * static_cast<std::int64_t>(where.size());
  auto src = std::shared_ptr<SDL_Surface>(sdl_copy(*sprite).release(), SdlFree{});
  add(group + "/ref", px, [=] {
    for (auto [x, y] : where) memcpy_rows(g->fx.view(), sprite->view(), x, y);
  });
  if (keyed) {
    // Built once, as a sprite's load does it.
    auto spans = std::make_shared<sk::KeySpans>(sk::build_key_spans(sprite->view(), 0));
    std::fprintf(stderr, "compare_bench: %s: %s (%.2f runs a row, %.0f%% of pixels in them)\n",
                 group.c_str(), spans->uses_spans() ? "copied by its runs" : "vector keyed copy",
                 static_cast<double>(spans->span_count()) / sprite->height(),
                 100.0 * static_cast<double>(spans->opaque_pixels()) /
                     (static_cast<double>(sprite->width()) * sprite->height()));
    add(group + "/ours", px, [=] {
      for (auto [x, y] : where) sk::copy_keyed_spans(g->fx.view(), sprite->view(), *spans, x, y);
    });
    add(group + "/vector", px, [=] {
      for (auto [x, y] : where) ours().copy_keyed(g->fx.view(), sprite->view(), x, y, 0);
    });
    add(group + "/plain", px, [=] {
      for (auto [x, y] : where) plain().copy_keyed(g->fx.view(), sprite->view(), x, y, 0);
    });
    add(group + "/sse2", px, [=] {
      for (auto [x, y] : where) sse2().copy_keyed(g->fx.view(), sprite->view(), x, y, 0);
    });
    SDL_SetColorKey(src.get(), SDL_TRUE, 0);
    add(group + "/sdl", px, [=] {
      for (auto [x, y] : where) {
        SDL_Rect r = {x, y, 0, 0};
        SDL_BlitSurface(src.get(), nullptr, g->sdl_fx.get(), &r);
      }
    });
    auto rle = std::shared_ptr<SDL_Surface>(sdl_copy(*sprite).release(), SdlFree{});
    SDL_SetColorKey(rle.get(), SDL_TRUE, 0);
    SDL_SetSurfaceRLE(rle.get(), 1);
    add(group + "/sdl_rle", px, [=] {
      for (auto [x, y] : where) {
        SDL_Rect r = {x, y, 0, 0};
        SDL_BlitSurface(rle.get(), nullptr, g->sdl_fx.get(), &r);
      }
    });
    auto pk = pixman_keyed(*sprite);
    add(group + "/pixman", px, [=] {
      for (auto [x, y] : where)
        pixman_image_composite32(PIXMAN_OP_OVER, pk->image.get(), nullptr, g->px_fx.get(), 0, 0, 0,
                                 0, x, y, sprite->width(), sprite->height());
    });
  } else {
    add(group + "/ours", px, [=] {
      for (auto [x, y] : where) ours().copy_opaque(g->fx.view(), sprite->view(), x, y);
    });
    add(group + "/plain", px, [=] {
      for (auto [x, y] : where) plain().copy_opaque(g->fx.view(), sprite->view(), x, y);
    });
    add(group + "/sdl", px, [=] {
      for (auto [x, y] : where) {
        SDL_Rect r = {x, y, 0, 0};
        SDL_BlitSurface(src.get(), nullptr, g->sdl_fx.get(), &r);
      }
    });
    auto pv = std::shared_ptr<pixman_image_t>(pixman_view(*sprite).release(), PixmanFree{});
    add(group + "/pixman", px, [=] {
      for (auto [x, y] : where)
        pixman_image_composite32(PIXMAN_OP_SRC, pv.get(), nullptr, g->px_fx.get(), 0, 0, 0, 0, x, y,
                                 sprite->width(), sprite->height());
    });
  }
}

// The faded blend of `sprite` at (x, y); the peers use alpha 255 * k / 256 and are not exact.
void add_blend(const std::string& group, std::shared_ptr<Surface> sprite, int x, int y,
               int strength) {
  const std::int64_t px = std::int64_t{sprite->width()} * sprite->height();
  const int alpha = strength == -1 ? 128 : strength;
  add(group + "/ref", px, [=] { memcpy_rows(g->fx.view(), sprite->view(), x, y); });
  add(group + "/ours", px,
      [=] { ours().blend_faded(g->fx.view(), sprite->view(), x, y, strength, sk::blend_table()); });
  add(group + "/plain", px, [=] {
    plain().blend_faded(g->fx.view(), sprite->view(), x, y, strength, sk::blend_table());
  });
  add(group + "/sse2", px,
      [=] { sse2().blend_faded(g->fx.view(), sprite->view(), x, y, strength, sk::blend_table()); });
  auto src = std::shared_ptr<SDL_Surface>(sdl_copy(*sprite).release(), SdlFree{});
  SDL_SetColorKey(src.get(), SDL_TRUE, 0);
  SDL_SetSurfaceAlphaMod(src.get(), static_cast<Uint8>(alpha));
  SDL_SetSurfaceBlendMode(src.get(), SDL_BLENDMODE_BLEND);
  add(group + "/sdl", px, [=] {
    SDL_Rect r = {x, y, 0, 0};
    SDL_BlitSurface(src.get(), nullptr, g->sdl_fx.get(), &r);
  });
  auto pk = pixman_keyed(*sprite);
  auto mask = std::shared_ptr<pixman_image_t>(pixman_solid(0, 0, 0, alpha).release(), PixmanFree{});
  add(group + "/pixman", px, [=] {
    pixman_image_composite32(PIXMAN_OP_OVER, pk->image.get(), mask.get(), g->px_fx.get(), 0, 0, 0,
                             0, x, y, sprite->width(), sprite->height());
  });
}

// A 100 x 100 filter at 16 places in turn (the lesson's filters sweep the frame; one fixed place
// would stay in the cache), beside memcpy of a 100 x 100 block to the same places.
void add_tint() {
  const int n = 100;
  const auto where = odd_positions(n, n, 16);
  const std::int64_t px = std::int64_t{n} * n * static_cast<std::int64_t>(where.size());
  auto block = std::make_shared<Surface>(scattered(n, n, 5));
  add("tint_100x100/ref", px, [=] {
    for (auto [x, y] : where) memcpy_rows(g->fx.view(), block->view(), x, y);
  });
  for (const KernelPaths* k : {&ours(), &plain(), &sse2()}) {
    const std::string who = k == &ours() ? "ours" : k == &plain() ? "plain" : "sse2";
    add("tint_100x100/" + who, px, [=] {
      for (auto [x, y] : where) k->tint(g->fx.view(), x, y, n, n, 255, 0, 0);
    });
  }
  auto red = std::shared_ptr<SDL_Surface>(sdl_copy(solid(n, n, 0xFF0000)).release(), SdlFree{});
  SDL_SetSurfaceBlendMode(red.get(), SDL_BLENDMODE_ADD);
  add("tint_100x100/sdl", px, [=] {
    for (auto [x, y] : where) {
      SDL_Rect r = {x, y, 0, 0};
      SDL_BlitSurface(red.get(), nullptr, g->sdl_fx.get(), &r);
    }
  });
  auto px_red =
      std::shared_ptr<pixman_image_t>(pixman_solid(255, 0, 0, 255).release(), PixmanFree{});
  add("tint_100x100/pixman", px, [=] {
    for (auto [x, y] : where)
      pixman_image_composite32(PIXMAN_OP_ADD, px_red.get(), nullptr, g->px_fx.get(), 0, 0, 0, 0, x,
                               y, n, n);
  });
}

void add_buffer_copy() {
  const std::int64_t px = std::int64_t{kW} * kH;
  add("buffer_copy/ref", px, [] { std::memcpy(g->back.data(), g->fx.data(), g->fx.size_bytes()); });
  add("buffer_copy/ours", px, [] { ours().copy_opaque(g->back.view(), g->fx.view(), 0, 0); });
  add("buffer_copy/plain", px, [] { plain().copy_opaque(g->back.view(), g->fx.view(), 0, 0); });
  add("buffer_copy/sdl", px,
      [] { SDL_BlitSurface(g->sdl_fx.get(), nullptr, g->sdl_back.get(), nullptr); });
  add("buffer_copy/pixman", px, [] {
    pixman_image_composite32(PIXMAN_OP_SRC, g->px_fx.get(), nullptr, g->px_back.get(), 0, 0, 0, 0,
                             0, 0, kW, kH);
  });
}

// The kernel work of one sprite_effects pass: clear, background, icon blend, two tints, copy.
// Strength 128 (mid fade-in), so that no peer can turn its blend into a plain keyed copy; the
// filters at 300 and 450, both whole. The floor is one memset and two memcpy of the frame.
void add_effects_pass() {
  const std::int64_t px = std::int64_t{kW} * kH;
  auto icon = std::make_shared<Surface>(shape(128, 128, 7));
  add("effects_pass/ref", px, [] {
    std::memset(g->back.data(), 0, g->back.size_bytes());
    std::memcpy(g->fx.data(), g->background.data(), g->fx.size_bytes());
    std::memcpy(g->back.data(), g->fx.data(), g->fx.size_bytes());
  });
  auto kernels = [icon](const KernelPaths& k) {
    return [icon, &k] {
      k.fill(g->back.view(), 0);
      k.copy_opaque(g->fx.view(), g->background.view(), 0, 0);
      k.blend_faded(g->fx.view(), icon->view(), 200, 200, 128, sk::blend_table());
      k.tint(g->fx.view(), 300, 200, 100, 100, 255, 0, 0);
      k.tint(g->fx.view(), 450, 200, 100, 100, 0, 255, 0);
      k.copy_opaque(g->back.view(), g->fx.view(), 0, 0);
    };
  };
  add("effects_pass/ours", px, kernels(ours()));
  add("effects_pass/plain", px, kernels(plain()));
  auto sicon = std::shared_ptr<SDL_Surface>(sdl_copy(*icon).release(), SdlFree{});
  SDL_SetColorKey(sicon.get(), SDL_TRUE, 0);
  SDL_SetSurfaceAlphaMod(sicon.get(), 128);
  SDL_SetSurfaceBlendMode(sicon.get(), SDL_BLENDMODE_BLEND);
  auto red = std::shared_ptr<SDL_Surface>(sdl_copy(solid(100, 100, 0xFF0000)).release(), SdlFree{});
  auto green =
      std::shared_ptr<SDL_Surface>(sdl_copy(solid(100, 100, 0x00FF00)).release(), SdlFree{});
  SDL_SetSurfaceBlendMode(red.get(), SDL_BLENDMODE_ADD);
  SDL_SetSurfaceBlendMode(green.get(), SDL_BLENDMODE_ADD);
  add("effects_pass/sdl", px, [=] {
    SDL_FillRect(g->sdl_back.get(), nullptr, 0);
    SDL_BlitSurface(g->sdl_background.get(), nullptr, g->sdl_fx.get(), nullptr);
    SDL_Rect at_icon = {200, 200, 0, 0}, at_red = {300, 200, 0, 0}, at_green = {450, 200, 0, 0};
    SDL_BlitSurface(sicon.get(), nullptr, g->sdl_fx.get(), &at_icon);
    SDL_BlitSurface(red.get(), nullptr, g->sdl_fx.get(), &at_red);
    SDL_BlitSurface(green.get(), nullptr, g->sdl_fx.get(), &at_green);
    SDL_BlitSurface(g->sdl_fx.get(), nullptr, g->sdl_back.get(), nullptr);
  });
  auto pk = pixman_keyed(*icon);
  auto mask = std::shared_ptr<pixman_image_t>(pixman_solid(0, 0, 0, 128).release(), PixmanFree{});
  auto pred = std::shared_ptr<pixman_image_t>(pixman_solid(255, 0, 0, 255).release(), PixmanFree{});
  auto pgreen =
      std::shared_ptr<pixman_image_t>(pixman_solid(0, 255, 0, 255).release(), PixmanFree{});
  add("effects_pass/pixman", px, [=] {
    pixman_fill(reinterpret_cast<std::uint32_t*>(g->back.data()), kW, 32, 0, 0, kW, kH, 0);
    pixman_image_composite32(PIXMAN_OP_SRC, g->px_background.get(), nullptr, g->px_fx.get(), 0, 0,
                             0, 0, 0, 0, kW, kH);
    pixman_image_composite32(PIXMAN_OP_OVER, pk->image.get(), mask.get(), g->px_fx.get(), 0, 0, 0,
                             0, 200, 200, 128, 128);
    pixman_image_composite32(PIXMAN_OP_ADD, pred.get(), nullptr, g->px_fx.get(), 0, 0, 0, 0, 300,
                             200, 100, 100);
    pixman_image_composite32(PIXMAN_OP_ADD, pgreen.get(), nullptr, g->px_fx.get(), 0, 0, 0, 0, 450,
                             200, 100, 100);
    pixman_image_composite32(PIXMAN_OP_SRC, g->px_fx.get(), nullptr, g->px_back.get(), 0, 0, 0, 0,
                             0, 0, kW, kH);
  });
}

void add_bmp_load() {
  auto file = std::make_shared<std::vector<std::uint8_t>>(sk::encode_bmp24(g->background.view()));
  const std::int64_t px = std::int64_t{kW} * kH;
  add("bmp_load_800x600/ref", px,
      [] { std::memcpy(g->back.data(), g->fx.data(), g->fx.size_bytes()); });
  add("bmp_load_800x600/ours", px, [file] {
    sk::BmpResult r = sk::decode_bmp(*file, PixelFormat::Xrgb32);
    benchmark::DoNotOptimize(r.image->data());
  });
  add("bmp_load_800x600/sdl", px, [file] {
    SDL_Surface* loaded =
        SDL_LoadBMP_RW(SDL_RWFromConstMem(file->data(), static_cast<int>(file->size())), 1);
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
    benchmark::DoNotOptimize(converted->pixels);
    SDL_FreeSurface(converted);
    SDL_FreeSurface(loaded);
  });
}

// Cost over sprite sizes on a target big enough to hold the largest one whole.
void add_scale() {
  auto target = std::make_shared<Surface>(solid(1040, 1040, 0x405060));
  for (int n = 16; n <= 1024; n *= 2) {
    const std::string size = std::to_string(n) + "x" + std::to_string(n);
    auto sprite = std::make_shared<Surface>(scattered(n, n, static_cast<std::uint32_t>(n)));
    const std::int64_t px = std::int64_t{n} * n;
    for (const char* kind : {"keyed", "blend"}) {
      const std::string group = std::string("scale_") + kind + "_" + size;
      const bool keyed = kind[0] == 'k';
      add(group + "/ref", px, [=] { memcpy_rows(target->view(), sprite->view(), 9, 7); });
      for (const KernelPaths* k : {&ours(), &plain()}) {
        add(group + "/" + (k == &plain() ? "plain" : "ours"), px, [=] {
          if (keyed) {
            k->copy_keyed(target->view(), sprite->view(), 9, 7, 0);
          } else {
            k->blend_faded(target->view(), sprite->view(), 9, 7, 128, sk::blend_table());
          }
        });
      }
    }
  }
}

// ---- whole passes: the lessons' own code through the runtime, on the headless platform -------

std::filesystem::path g_files;

struct Lesson {
  const char* name;
  int (*main)();
};
const Lesson kLessons[] = {
#define SPIELKURS_LESSON(name) {#name, name##_main},
#include "bench_lessons.inc"
#undef SPIELKURS_LESSON
};

// Each timing starts the lesson's main() afresh: its loading runs (into the sprite slots the
// lessons share) and its pass comes back; then the pass runs with the frame's Escape test after
// it, as RunPasses has it.
void add_demo_passes() {
  const std::int64_t px = std::int64_t{kW} * kH;
  add("demo_pass/ref", px, [] { std::memcpy(g->back.data(), g->fx.data(), g->fx.size_bytes()); });
  for (const Lesson& lesson : kLessons) {
    benchmark::RegisterBenchmark((std::string("demo_pass/") + lesson.name).c_str(),
                                 [lesson](benchmark::State& st) {
                                   void (*pass)() = bench::lesson_pass(lesson.main);
                                   for (auto _ : st) {
                                     pass();
                                     benchmark::DoNotOptimize(KeyboardPushed(kKeyEscape));
                                   }
                                   st.counters["px"] = kW * kH;
                                 })
        ->Unit(benchmark::kMicrosecond);
  }

  // The sprite table: drawing stays constant time however many slots it has.
  benchmark::RegisterBenchmark("sprite_table/load_slot_20", [](benchmark::State& st) {
    for (auto _ : st) LoadSpriteFile(20, "files/small.bmp", 1);
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("sprite_table/load_slot_10000", [](benchmark::State& st) {
    for (auto _ : st) LoadSpriteFile(10000, "files/small.bmp", 1);
  })->Unit(benchmark::kMicrosecond);
  for (int slot : {20, 10000}) {
    benchmark::RegisterBenchmark(("sprite_table/draw_slot_" + std::to_string(slot)).c_str(),
                                 [slot](benchmark::State& st) {
                                   LoadSpriteFile(slot, "files/small.bmp", 1);
                                   for (auto _ : st) DrawSpriteKeyed(slot, 301, 203);
                                 })
        ->Unit(benchmark::kMicrosecond);
  }
}

// How far the peers' blends land from ours (the exact one), to print beside the timings.
void report_peer_blend_error() {
  Surface sprite = shape(256, 256, 6), under = scattered(256, 256, 8);
  for (int k : {3, 128, 255}) {
    Surface want = under, by_sdl = under, by_pixman = under;
    ours().blend_faded(want.view(), sprite.view(), 0, 0, k, sk::blend_table());
    SdlSurface src = sdl_copy(sprite), dst = sdl_view(by_sdl);
    SDL_SetColorKey(src.get(), SDL_TRUE, 0);
    SDL_SetSurfaceAlphaMod(src.get(), static_cast<Uint8>(k));
    SDL_SetSurfaceBlendMode(src.get(), SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(src.get(), nullptr, dst.get(), nullptr);
    auto pk = pixman_keyed(sprite);
    PixmanImage mask = pixman_solid(0, 0, 0, k), pdst = pixman_view(by_pixman);
    pixman_image_composite32(PIXMAN_OP_OVER, pk->image.get(), mask.get(), pdst.get(), 0, 0, 0, 0, 0,
                             0, 256, 256);
    for (const auto& [who, got] : {std::pair{"sdl", &by_sdl}, std::pair{"pixman", &by_pixman}}) {
      int worst = 0;
      long differing = 0;
      for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
          const sk::Rgb a =
              sk::unpack_colour(PixelFormat::Xrgb32, sk::get_pixel(want.view(), x, y));
          const sk::Rgb b =
              sk::unpack_colour(PixelFormat::Xrgb32, sk::get_pixel(got->view(), x, y));
          const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
          worst = std::max(worst, d);
          differing += d != 0;
        }
      }
      std::fprintf(stderr,
                   "compare_bench: %s's blend at strength %d: %ld of 65536 pixels differ from the "
                   "exact one, by up to %d per channel\n",
                   who, k, differing, worst);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The runtime's settings, before its first call: the headless platform, with no end to its
  // passes and nothing captured or scripted whatever the caller's environment says.
  setenv("SPIELKURS_PLATFORM", "headless", 1);
  setenv("SPIELKURS_SNAPSHOT_LIMIT", "2147483647", 1);
  for (const char* name :
       {"SPIELKURS_CAPTURE", "SPIELKURS_CAPTURE_FRAMES", "SPIELKURS_INPUT", "SPIELKURS_FAIL"}) {
    unsetenv(name);
  }
  // A folder of its own, with the course's images as the lessons load them.
  g_files =
      std::filesystem::temp_directory_path() / ("spielkurs-bench-" + std::to_string(getpid()));
  const std::string files = (g_files / "files").string();
  char tool[] = "make_images";
  char* images_argv[] = {tool, const_cast<char*>(files.c_str()), nullptr};
  if (make_images_main(2, images_argv) != 0) {
    std::fprintf(stderr, "compare_bench: the course images could not be written\n");
    return 1;
  }
  // And the files the lessons keep in their own folders (demos/<lesson>/files/).
  for (const auto& lesson : std::filesystem::directory_iterator(SPIELKURS_DEMOS_DIR)) {
    if (!std::filesystem::is_directory(lesson.path() / "files")) continue;
    for (const auto& file : std::filesystem::directory_iterator(lesson.path() / "files")) {
      std::filesystem::copy_file(file.path(), g_files / "files" / file.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
  sk::write_file((g_files / "files" / "small.bmp").string(),
                 sk::encode_bmp24(shape(16, 16, 5).view()));
  const auto old_dir = std::filesystem::current_path();
  std::filesystem::current_path(g_files);
  if (!bench::start_runtime()) {
    std::fprintf(stderr, "compare_bench: the headless runtime did not start\n");
    return 1;
  }

  // Loading sprite 10000 into the fresh table of 50 slots grows it once; later benchmarks run
  // in shuffled order, so this one is timed here, first.
  const auto started = std::chrono::steady_clock::now();
  LoadSpriteFile(10000, "files/small.bmp", 1);
  const std::chrono::duration<double, std::micro> first_load =
      std::chrono::steady_clock::now() - started;
  benchmark::AddCustomContext("first_load_of_sprite_10000_us", std::to_string(first_load.count()));

  Frames frames;
  g = &frames;
  add_clear();
  add_copies("copy_800x600", std::make_shared<Surface>(scattered(kW, kH, 2)), {{0, 0}}, false);
  add_copies("copy_64x64_odd", std::make_shared<Surface>(scattered(64, 64, 3)),
             odd_positions(64, 64, 32), false);
  for (const char* kind : {"shape", "scattered"}) {
    const bool s = kind[1] == 'h';
    add_copies(std::string("keyed_64x64_") + kind,
               std::make_shared<Surface>(s ? shape(64, 64, 4) : scattered(64, 64, 4)),
               odd_positions(64, 64, 32), true);
    add_copies(std::string("keyed_800x600_") + kind,
               std::make_shared<Surface>(s ? shape(kW, kH, 5) : scattered(kW, kH, 5)), {{0, 0}},
               true);
  }
  for (int n : {64, 256}) {
    auto sprite = std::make_shared<Surface>(shape(n, n, 6));
    for (int k : {3, 128, 255, -1}) {
      // Appended piece by piece: GCC 12 misjudges the chain of + at -O3 (-Wrestrict).
      std::string name = "blend_";
      name += std::to_string(n);
      name += 'x';
      name += std::to_string(n);
      name += k == -1 ? std::string("_even") : "_s" + std::to_string(k);
      add_blend(name, sprite, 201, 177, k);
    }
  }
  add_tint();
  add_buffer_copy();
  add_effects_pass();
  add_bmp_load();
  add_scale();
  add_demo_passes();

  benchmark::Initialize(&argc, argv);
  std::fprintf(stderr, "compare_bench: our kernels run the %s path\n", ours().name);
  report_peer_blend_error();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  CloseDisplay();
  CloseKeyboard();
  std::filesystem::current_path(old_dir);
  std::error_code ec;
  std::filesystem::remove_all(g_files, ec);
  return 0;
}
