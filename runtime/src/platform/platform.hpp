// The platform interface: what the runtime needs from a desktop, a browser or a test script.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pixels/surface.hpp"

namespace sk::platform {

// What the display window's message processing reports to the runtime.
enum class DisplayEvent : std::uint8_t {
  Activated,    // the display window became the active window
  Deactivated,  // the user switched to another program
  Quit,         // the user ended the program from outside (close request, signal)
};

class WindowSystem;

class Platform {
 public:
  virtual ~Platform() = default;
  virtual const char* name() const = 0;

  // The video system behind the display; false when no display can be had at all.
  virtual bool init_video() = 0;
  virtual void close_video() {}

  // The display window: `width` x `height`, shown full screen (or as the backend chooses).
  virtual bool open_display(int width, int height, const char* title) = 0;
  virtual void close_display(const SurfaceView& last_visible) = 0;
  // Sets the display mode again after the surfaces were lost.
  virtual bool restore_display() = 0;
  // Called by every page flip with the visible picture (32-bit XRGB). When `flipped`, the
  // picture is new: show it and wait for the display's refresh. Otherwise there is nothing to
  // show; a desktop backend may still wait a refresh while the display is in the background.
  virtual void present(const SurfaceView& visible, bool flipped) = 0;
  // Processes pending messages of the program's windows; appends what concerns the display.
  virtual void pump_messages(std::vector<DisplayEvent>& out) = 0;

  // The keyboard: false when the device cannot be had.
  virtual bool init_keyboard() = 0;
  virtual void close_keyboard() = 0;
  // Binds the keyboard to the display window (exclusive, foreground).
  virtual void bind_keyboard() = 0;
  // Reads 256 key bytes (bit 7 set: down); false while the display is not in the foreground.
  virtual bool read_keyboard(std::uint8_t keys[256]) = 0;

  // A modal message box; the button pressed (1 = OK), or 0 when none could be shown.
  virtual int show_message(const char* title, const char* text, int flags) = 0;

  // The program's desktop windows; nullptr on a platform without them.
  virtual WindowSystem* windows() { return nullptr; }

  // Fault injection for tests: true when the named step is to fail.
  virtual bool should_fail(std::string_view /*step*/) { return false; }
};

// The runtime's ordinary ending (status 0), for a backend that learns outside message processing
// that the user has ended the program, as by a signal. The runtime sets it with set_ending.
[[noreturn]] void end_from_outside();
void set_ending(void (*ending)(int status));

// The platform the program runs on, chosen on first use by SPIELKURS_PLATFORM.
Platform& current();
// Replaces the platform (in-process tests); the old one is destroyed.
void install(std::unique_ptr<Platform> p);
// The names of the backends built into this runtime.
std::vector<std::string> available();

}  // namespace sk::platform
