// The web platform: pictures go to the page's canvas, plain events come from the page.
#include "backends/web/web_platform.hpp"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <memory>

#include "backends/replay/replay_platform.hpp"
#include "platform/keys.hpp"
#include "settings/settings.hpp"

// The page side (web_library.js). The ones marked "yields" unwind the program's stack into the
// browser and resume it from the page's event loop.
extern "C" {
int sk_web_has_page();
int sk_web_open_display(int width, int height, const char* title);
void sk_web_close_display();
// Takes the picture as it lies in memory (XRGB32); the page swaps the channels as it draws.
void sk_web_show(const std::uint8_t* pixels, int width, int height, int stride);
void sk_web_wait_frame();  // yields until the next animation frame
void sk_web_yield();       // yields until the page's pending events are handled
int sk_web_focused();      // the page has the keyboard
// Plays one pass of sound: `frames` left and right 16-bit values at 48000 Hz.
void sk_web_play_audio(const std::int16_t* samples, int frames);
// Writes the page's next event into `record` (and its key's KeyboardEvent.code into `name`);
// 0 when none is waiting.
int sk_web_next_event(std::int32_t* record, char* name, int name_size);
void sk_web_wait_event();  // yields until an event is waiting
int sk_web_show_message(const char* title, const char* text, int flags, int count,
                        const char* const* labels, const int* ids, const int* keys);  // yields
int sk_web_open_window(int number, int x, int y, int width, int height, int side, int top,
                       int bottom, int can_minimise, int can_maximise, const char* title);
void sk_web_close_window(int number);
void sk_web_show_window(int number, const std::uint8_t* rgba, int width, int height);
}

namespace sk::platform::web {

namespace {

// sk_web_next_event's record. The page numbers event kinds as platform::EventKind does.
enum Field {
  kKind,
  kWindow,
  kX,
  kY,
  kWidth,
  kHeight,
  kButton,
  kDown,
  kAlt,
  kChar,
  kSteps,
  kFields
};
constexpr int kKeyNameSize = 32;

// XRGB32 lies in memory as blue, green, red, unused; the canvas wants red, green, blue, alpha.
// A word at a time: wasm is little-endian, so red and blue trade places and the top byte is alpha.
void to_rgba(const SurfaceView& image, std::vector<std::uint8_t>& rgba) {
  rgba.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
  std::uint8_t* out = rgba.data();
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* in = image.row(y);
    for (int x = 0; x < image.width; ++x, in += 4, out += 4) {
      std::uint32_t p;
      std::memcpy(&p, in, 4);
      const std::uint32_t q =
          0xFF000000u | ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
      std::memcpy(out, &q, 4);
    }
  }
}

// Longest stretch the program runs without giving the page a turn.
constexpr double kYieldEveryMs = 8.0;

bool next_event(Event* e) {
  std::int32_t f[kFields] = {};
  char name[kKeyNameSize] = {};
  if (sk_web_next_event(f, name, kKeyNameSize) == 0) return false;
  e->kind = static_cast<EventKind>(f[kKind]);
  e->window = f[kWindow];
  e->x = f[kX];
  e->y = f[kY];
  e->width = f[kWidth];
  e->height = f[kHeight];
  e->button = f[kButton];
  e->down = f[kDown] != 0;
  e->alt = f[kAlt] != 0;
  e->ch = static_cast<char32_t>(f[kChar]);
  e->steps = f[kSteps];
  e->key = keys::from_web_name(name);
  return true;
}

}  // namespace

std::optional<int> WebPlatform::snapshot_time() {
  const auto ms = static_cast<std::int64_t>(emscripten_get_now() - started_ms_);
  return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms)));
}

std::optional<int> WebPlatform::clock_seed() {
  const auto now =
      static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  return static_cast<int>(static_cast<std::uint32_t>(now ^ (now >> 32)));
}

bool WebPlatform::open_video() {
  return sk_web_has_page() != 0;
}

bool WebPlatform::open_display(int width, int height, const std::string& title) {
  last_yield_ms_ = emscripten_get_now();
  return sk_web_open_display(width, height, title.c_str()) != 0;
}

void WebPlatform::close_display(const SurfaceView&) {
  sk_web_close_display();
}

void WebPlatform::show(const SurfaceView& visible) {
  sk_web_show(visible.pixels, visible.width, visible.height, static_cast<int>(visible.stride));
}

Presented WebPlatform::present(const SurfaceView& visible, bool fresh) {
  if (!fresh) {
    yield_if_due();
  } else {
    // The page's refresh is the display's: wait for the next animation frame, then show.
    wait_frame();
    if (!visible.empty()) show(visible);
  }
  return sk_web_focused() != 0 ? Presented::Shown : Presented::Away;
}

void WebPlatform::play_audio(std::int64_t, std::span<const std::int16_t> samples) {
  sk_web_play_audio(samples.data(), static_cast<int>(samples.size() / 2));
}

void WebPlatform::wait_frame() {
  sk_web_wait_frame();
  last_yield_ms_ = emscripten_get_now();
}

void WebPlatform::yield_if_due() {
  const double now = emscripten_get_now();
  if (now - last_yield_ms_ < kYieldEveryMs) return;
  sk_web_yield();
  last_yield_ms_ = emscripten_get_now();
}

void WebPlatform::poll_events(std::vector<Event>& out, Poll why) {
  if (why == Poll::Keyboard) {
    if (sk_web_focused() != 0) {
      yield_if_due();
    } else {
      // Away from the page the program has nothing to show or read: rather than spin, each
      // keyboard read waits for an animation frame (none comes while the page is hidden).
      wait_frame();
    }
  }
  for (Event e; next_event(&e);) out.push_back(e);
}

Event WebPlatform::wait_event() {
  for (;;) {
    Event e;
    if (next_event(&e)) return e;
    sk_web_wait_event();
    last_yield_ms_ = emscripten_get_now();
  }
}

int WebPlatform::show_message(const MessageBox& box) {
  std::vector<const char*> labels;
  std::vector<int> ids, keys;
  for (const BoxButton& b : box.buttons) {
    labels.push_back(b.label.c_str());
    ids.push_back(b.id);
    keys.push_back((b.on_return ? 1 : 0) | (b.on_escape ? 2 : 0));
  }
  const int answer =
      sk_web_show_message(box.title.c_str(), box.text.c_str(), box.flags,
                          static_cast<int>(labels.size()), labels.data(), ids.data(), keys.data());
  last_yield_ms_ = emscripten_get_now();
  return answer;
}

std::optional<ClientSize> WebPlatform::open_window(int number, const WindowRequest& request) {
  if (sk_web_open_window(number, request.x, request.y, request.width, request.height,
                         request.frame.side, request.frame.top, request.frame.bottom,
                         request.can_minimise ? 1 : 0, request.can_maximise ? 1 : 0,
                         request.title.c_str()) == 0) {
    return std::nullopt;
  }
  return request.client;
}

void WebPlatform::close_window(int number) {
  sk_web_close_window(number);
}

void WebPlatform::show_window(int number, const SurfaceView& client) {
  if (client.empty()) return;
  to_rgba(client, rgba_);
  sk_web_show_window(number, rgba_.data(), client.width, client.height);
}

std::unique_ptr<Platform> make() {
  auto page = std::make_unique<WebPlatform>();
  if (!settings::get("SPIELKURS_INPUT")) return page;
  // A session to play: the page shows it at its own pace, one window event per animation frame,
  // and its keys are not read.
  WebPlatform* shown_on = page.get();
  return std::make_unique<replay::ReplayPlatform>(
      std::move(page), replay::Input::from_environment(), [shown_on] { shown_on->wait_frame(); });
}

}  // namespace sk::platform::web
