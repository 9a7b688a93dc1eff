// The web platform: pictures go to the page's canvas, keys and focus come from the page.
#include "platform/web/web_platform.hpp"

#include <emscripten.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/backends.hpp"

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
int sk_web_next_event();   // -1 when none is left
int sk_web_read_keyboard(std::uint8_t* keys);
int sk_web_show_message(const char* title, const char* text, int flags);  // yields
// The page frames the panel as WebWindows' frame numbers say.
int sk_web_open_window(int number, int x, int y, int width, int height, int style,
                       const char* title);
void sk_web_close_window(int number);
void sk_web_show_window(int number, const std::uint8_t* rgba, int width, int height);
void sk_web_wait_event(std::int32_t* message);  // yields until a message is there
}

namespace sk::platform {

namespace {

// What sk_web_next_event reports, in the page's numbering.
constexpr int kEventActivated = 0;
constexpr int kEventDeactivated = 1;
constexpr int kEventQuit = 2;

// sk_web_wait_event's record: its fields, and the bits of its flags field.
enum MessageField {
  kWindow,
  kMessage,
  kFlags,
  kClientW,
  kClientH,
  kEraseX,
  kEraseY,
  kEraseW,
  kEraseH,
  kFields
};
constexpr int kFlagShortcut = 1;
constexpr int kFlagClose = 2;
constexpr int kFlagSize = 4;
constexpr int kFlagErase = 8;
constexpr int kFlagQuit = 16;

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

}  // namespace

bool WebPlatform::init_video() {
  return sk_web_has_page() != 0;
}

bool WebPlatform::open_display(int width, int height, const char* title) {
  last_yield_ms_ = emscripten_get_now();
  return sk_web_open_display(width, height, title) != 0;
}

void WebPlatform::close_display(const SurfaceView&) {
  sk_web_close_display();
}

void WebPlatform::show(const SurfaceView& visible) {
  sk_web_show(visible.pixels, visible.width, visible.height, static_cast<int>(visible.stride));
}

void WebPlatform::present(const SurfaceView& visible, bool flipped) {
  if (!flipped) {
    yield_if_due();
    return;
  }
  // The page's refresh is the display's: wait for the next animation frame, then show.
  sk_web_wait_frame();
  last_yield_ms_ = emscripten_get_now();
  if (!visible.empty()) show(visible);
}

void WebPlatform::yield_if_due() {
  const double now = emscripten_get_now();
  if (now - last_yield_ms_ < kYieldEveryMs) return;
  sk_web_yield();
  last_yield_ms_ = emscripten_get_now();
}

void WebPlatform::pump_messages(std::vector<DisplayEvent>& out) {
  for (int e = sk_web_next_event(); e >= 0; e = sk_web_next_event()) {
    if (e == kEventActivated) out.push_back(DisplayEvent::Activated);
    if (e == kEventDeactivated) out.push_back(DisplayEvent::Deactivated);
    if (e == kEventQuit) out.push_back(DisplayEvent::Quit);
  }
}

bool WebPlatform::read_keyboard(std::uint8_t keys[256]) {
  if (sk_web_read_keyboard(keys) != 0) {
    yield_if_due();
    return true;
  }
  // Away from the page the program has nothing to show or read: rather than spin, each pass
  // waits for an animation frame (none comes while the page is hidden).
  sk_web_wait_frame();
  last_yield_ms_ = emscripten_get_now();
  return false;
}

int WebPlatform::show_message(const char* title, const char* text, int flags) {
  const int button = sk_web_show_message(title, text, flags);
  last_yield_ms_ = emscripten_get_now();
  return button;
}

std::optional<ClientSize> WebWindows::open(int number, const WindowRequest& request) {
  const ClientSize client{std::max(0, request.width - 2 * kFrameSide),
                          std::max(0, request.height - kFrameTop - kFrameBottom)};
  if (sk_web_open_window(number, request.x, request.y, request.width, request.height,
                         static_cast<int>(request.style), request.title.c_str()) == 0) {
    return std::nullopt;
  }
  return client;
}

void WebWindows::close(int number) {
  sk_web_close_window(number);
}

WindowMessage WebWindows::wait() {
  std::int32_t f[kFields] = {};
  sk_web_wait_event(f);
  WindowMessage m;
  m.window = f[kWindow] < 0 ? WindowMessage::kNone : f[kWindow];
  m.message = f[kMessage];
  m.shortcut = (f[kFlags] & kFlagShortcut) != 0;
  m.close_request = (f[kFlags] & kFlagClose) != 0;
  m.size_changed = (f[kFlags] & kFlagSize) != 0;
  m.client = {f[kClientW], f[kClientH]};
  if ((f[kFlags] & kFlagErase) != 0)
    m.erase = ClientRect{f[kEraseX], f[kEraseY], f[kEraseW], f[kEraseH]};
  m.quit = (f[kFlags] & kFlagQuit) != 0;
  return m;
}

void WebWindows::show(int number, const SurfaceView& client) {
  if (client.empty()) return;
  to_rgba(client, rgba_);
  sk_web_show_window(number, rgba_.data(), client.width, client.height);
}

std::unique_ptr<Platform> make_web() {
  return std::make_unique<WebPlatform>();
}

}  // namespace sk::platform
