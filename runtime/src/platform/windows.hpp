// The platform's side of the program's desktop windows: open, close, wait for a message, show.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pixels/surface.hpp"

namespace sk::platform {

// Window-style bits the backends look at; all others are passed through and ignored.
constexpr std::uint32_t kStyleMaximizeBox = 0x00010000;
constexpr std::uint32_t kStyleMinimizeBox = 0x00020000;
constexpr std::uint32_t kStyleThickFrame = 0x00040000;  // a frame that can be dragged to size
constexpr std::uint32_t kStyleSysMenu = 0x00080000;
constexpr std::uint32_t kStyleVisible = 0x10000000;

// Windows message numbers, the event codes a program sees.
constexpr int kMsgMove = 0x0003;
constexpr int kMsgSize = 0x0005;
constexpr int kMsgActivate = 0x0006;
constexpr int kMsgPaint = 0x000F;
constexpr int kMsgClose = 0x0010;
constexpr int kMsgShowWindow = 0x0018;
constexpr int kMsgSetCursor = 0x0020;
constexpr int kMsgKeyDown = 0x0100;
constexpr int kMsgKeyUp = 0x0101;
constexpr int kMsgChar = 0x0102;
constexpr int kMsgSysKeyDown = 0x0104;
constexpr int kMsgSysKeyUp = 0x0105;
constexpr int kMsgMouseMove = 0x0200;
constexpr int kMsgLButtonDown = 0x0201;
constexpr int kMsgLButtonUp = 0x0202;
constexpr int kMsgRButtonDown = 0x0204;
constexpr int kMsgRButtonUp = 0x0205;
constexpr int kMsgMButtonDown = 0x0207;
constexpr int kMsgMButtonUp = 0x0208;
constexpr int kMsgMouseWheel = 0x020A;
constexpr int kMsgMouseLeave = 0x02A3;

struct ClientSize {
  int width = 0;
  int height = 0;
  bool operator==(const ClientSize&) const = default;
};

// A rectangle in client-area pixels.
struct ClientRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// What OpenAppWindow asks for: the outer place and size (frame and title bar included).
struct WindowRequest {
  int x = 0, y = 0, width = 0, height = 0;
  std::uint32_t style = 0;
  std::string title;  // the program's 8-bit text, as given
};

// One message taken from the program's queue and handled by the backend.
struct WindowMessage {
  static constexpr int kNone = -1;
  int window = kNone;          // the number of our window it went to; kNone for any other message
  int message = 0;             // its Windows message number
  bool shortcut = false;       // taken by the Tab shortcut, never dispatched
  bool close_request = false;  // the user asked to close the window (kept open)
  // Minimised, maximised or restored; `client` is the client size from now on.
  bool size_changed = false;
  ClientSize client;
  std::optional<ClientRect> erase;  // uncovered part of the client area, to fill with background
  bool quit = false;                // the program is being ended from outside
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  // Opens a visible top-level window under `number`; the client size it got, or nothing.
  virtual std::optional<ClientSize> open(int number, const WindowRequest& request) = 0;
  virtual void close(int number) = 0;
  // Blocks, without using the processor, until the next message and handles it.
  virtual WindowMessage wait() = 0;
  // Shows `client` (32-bit XRGB, the window's client size) as window `number`'s client area.
  virtual void show(int number, const SurfaceView& client) = 0;
};

}  // namespace sk::platform
