// The words of the platform contract: keys, events, message boxes, window requests. The runtime's
// state modules speak them; only the conductor holds the platform itself (platform/platform.hpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sk::platform {
// A key by its place on the keyboard, numbered as SDL numbers its scancodes: the USB HID usage
// for every key of the standard keyboard (which the browser's KeyboardEvent.code names too), and
// SDL's own numbers from 257 on for media keys. So a German layout reports the same keys as a US
// one. Values from kByCode on name a key that has no place of its own by its keyboard code
// (kByCode + code).
struct Key {
  static constexpr std::uint16_t kByCode = 0x400;
  std::uint16_t id = 0;  // 0: a key nobody knows

  static constexpr Key scancode(int place) { return Key{static_cast<std::uint16_t>(place)}; }
  static constexpr Key code(int keyboard_code) {
    return Key{static_cast<std::uint16_t>(kByCode + (keyboard_code & 0xFF))};
  }
  bool operator==(const Key&) const = default;
};

// Where an event happened: the display window, one of the program's windows (0 to 4999), or no
// window of the program at all.
constexpr int kDisplayWindow = -2;
constexpr int kNoWindow = -1;

enum class EventKind : std::uint8_t {
  KeyDown,       // `key` went down (again, when held: the keyboard's repeat); `alt` held with it
  KeyUp,         // `key` went up
  Char,          // the key down before it typed the character `ch` (a Unicode code point)
  FocusGained,   // `window` became the active window
  FocusLost,     // `window` stopped being the active window
  Quit,          // the user ended the program from outside (a signal, the session's quit)
  CloseRequest,  // the user asked to close `window` (its close button, Alt+F4)
  Exposed,       // the part (x, y, width, height) of the client area must be painted again
  Moved,         // the window's outer corner is now at (x, y)
  Resized,       // the client area is now width x height
  Minimised,     // minimised to the task bar
  Maximised,     // maximised; the client area is now width x height
  Restored,      // shown again from minimised or maximised; width x height when known, else 0
  Shown,         // the window was shown or hidden
  Hidden,
  MouseMove,    // the mouse moved to (x, y) of the client area
  MouseButton,  // button `button` (0 left, 1 middle, 2 right, 3 and up the others) `down` or up
  MouseWheel,   // the wheel turned `steps` steps, positive away from the user
  MouseEnter,   // the mouse came over the client area
  MouseLeave,   // the mouse left it
  Other,  // any other message of the program's queue (with kNoWindow: one that goes to no window)
};

struct Event {
  EventKind kind = EventKind::Other;
  int window = kDisplayWindow;
  Key key;
  int code = -1;  // instead of `key`: the keyboard code itself, as an input script names keys
  bool alt = false;
  char32_t ch = 0;
  int button = 0;
  bool down = false;
  int steps = 0;  // of MouseWheel
  int x = 0, y = 0, width = 0, height = 0;
  bool posted = false;  // the runtime's own, posted by it and given to the next wait

  static Event of(EventKind kind, int window) {
    Event e;
    e.kind = kind;
    e.window = window;
    return e;
  }
};

// When the runtime asks for the events that are waiting: while it processes the program's
// messages (the page flip, opening the display) or right before it takes a keyboard snapshot.
enum class Poll : std::uint8_t { Messages, Keyboard };

// What became of a picture handed to present().
enum class Presented : std::uint8_t {
  Shown,  // the display is in front (the picture, if it was new, is on it)
  Away,   // the display is not in front: nothing was shown
  Quit,   // the user ended the program from outside
};

// A modal message box, its texts already in UTF-8 and its buttons chosen by the runtime.
struct BoxButton {
  std::string label;
  int id = 0;              // what show_message answers when it is pressed
  bool on_return = false;  // pressed by Enter
  bool on_escape = false;  // pressed by Escape
};
enum class BoxIcon : std::uint8_t { None, Error, Warning, Information };
struct MessageBox {
  std::string title;
  std::string text;
  int flags = 0;  // the style bits as the program gave them (a log of boxes may show them)
  BoxIcon icon = BoxIcon::None;
  std::vector<BoxButton> buttons;  // left to right
};
// show_message's answers besides a button's id.
constexpr int kBoxClosed = -1;    // closed by the close button of its title bar
constexpr int kBoxNotShown = -2;  // no box could be shown at all
constexpr int kBoxQuit = -3;      // the user ended the program from outside while it was up

struct ClientSize {
  int width = 0;
  int height = 0;
  bool operator==(const ClientSize&) const = default;
};

// The frame the runtime's windows have where no window manager draws one (the browser, a test
// script): the client area is the outer size less these.
struct WindowFrame {
  int side = 0, top = 0, bottom = 0;
};

// What OpenAppWindow asks for.
struct WindowRequest {
  int x = 0, y = 0, width = 0,
      height = 0;           // the outer place and size, frame and title bar included
  WindowFrame frame;        // for a backend that draws the frame itself
  ClientSize client;        // the client area that frame leaves
  std::string title;        // UTF-8
  std::uint32_t style = 0;  // the program's style bits as given, with WS_VISIBLE added
  bool can_minimise = false, can_maximise = false;
  bool can_resize = false;  // the frame can be dragged to another size
};

}  // namespace sk::platform
