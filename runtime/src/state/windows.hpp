// The program's numbered windows: their client areas, what minimising and maximising do, the
// erase rules, the Tab shortcut and the event codes WaitEvent gives.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pixels/surface.hpp"
#include "platform/terms.hpp"
#include "spielkurs/runtime.hpp"

namespace sk::windows {

// Every window's client area background: the desktop's menu colour, one fixed value.
constexpr Rgb kBackground{240, 240, 240};
// The frame a window has where the platform draws none of its own: 8 pixels on the sides and at
// the bottom, 31 on top (title bar and upper frame).
constexpr platform::WindowFrame kFrame{8, 31, 8};

// Window-style bits the runtime looks at; all others are passed through and ignored.
constexpr std::uint32_t kStyleMaximizeBox = 0x00010000;
constexpr std::uint32_t kStyleMinimizeBox = 0x00020000;
constexpr std::uint32_t kStyleThickFrame = 0x00040000;  // a frame that can be dragged to size
constexpr std::uint32_t kStyleVisible = 0x10000000;

// Event codes WaitEvent gives: a change of size, a close request, and otherwise the Windows
// number of the message.
constexpr int kSizeEvent = 12500;
constexpr int kCloseEvent = 16;
namespace message {
constexpr int kMove = 0x0003;
constexpr int kActivate = 0x0006;
constexpr int kPaint = 0x000F;
constexpr int kShowWindow = 0x0018;
constexpr int kSetCursor = 0x0020;
constexpr int kKeyDown = 0x0100;
constexpr int kKeyUp = 0x0101;
constexpr int kChar = 0x0102;
constexpr int kSysKeyDown = 0x0104;
constexpr int kSysKeyUp = 0x0105;
constexpr int kMouseMove = 0x0200;
constexpr int kLButtonDown = 0x0201;
constexpr int kLButtonUp = 0x0202;
constexpr int kRButtonDown = 0x0204;
constexpr int kRButtonUp = 0x0205;
constexpr int kMButtonDown = 0x0207;
constexpr int kMButtonUp = 0x0208;
constexpr int kMouseWheel = 0x020A;
constexpr int kXButtonDown = 0x020B;
constexpr int kXButtonUp = 0x020C;
constexpr int kMouseLeave = 0x02A3;
}  // namespace message

enum class Shape { Normal, Minimised, Maximised };

struct Window {
  SkWindow handle = 0;
  platform::ClientSize size;
  Surface pixels;  // at least `size`; the client area is its top-left part
  // Buffers outgrown by a maximise: a drawing that began before it may still point into one.
  std::vector<Surface> outgrown;
  bool dirty = false;  // drawn on since the platform last showed it
  Shape shape = Shape::Normal;
  Shape before_minimised = Shape::Normal;
  platform::ClientSize normal;     // the client size when neither minimised nor maximised
  platform::ClientSize maximised;  // the client size the last maximise gave
};

struct State {
  std::map<int, Window> open;
  int current = -1;
  int pending = 0;  // the event code the handling left; WaitEvent returns and clears it
  std::intptr_t handles_given = 0;
  // Events of the windows that arrived while the program was not waiting for one (during a page
  // flip), in arrival order.
  std::deque<platform::Event> incoming;
  // Events the runtime posted itself (the repaint of a window shown again): the next waits give
  // them before asking the platform, in the order they were posted.
  std::deque<platform::Event> posted;
};

State& state();

// What the platform is asked for when a program opens a window.
platform::WindowRequest request_for(int x, int y, int width, int height, std::uint32_t style,
                                    std::string title);
// Takes on window `number`, which the platform has just opened with a client area of `size`:
// its handle, or 0 when no client area can be had. It becomes the current window, with a size
// event pending, and is to be shown.
SkWindow add(int number, platform::ClientSize size);
// Forgets window `number` with its events; false when it was not open.
bool remove(int number);

// Handles one event the way the window's procedure does; the event code it leaves. What it
// changed on the client area is to be shown.
int handle(const platform::Event& e);

// True when `value` is a handle OpenAppWindow gave out (and so not a drawing output).
bool is_window_handle(std::intptr_t value);
// The client area of open window `number` to draw on; an empty view when it is not open.
SurfaceView client_area(int number);
// A drawing on window `number` has ended: its client area is to be shown.
void client_drawn(int number);
// The windows drawn on since they were last shown, by number.
std::vector<int> changed();
// The client area of window `number` for the platform to show when it changed since it was last
// shown, from now on counted as shown; nothing when it is unchanged or not open.
std::optional<SurfaceView> to_show(int number);
int current();

}  // namespace sk::windows
