// The platform contract: what a desktop, a browser or a test script does for the runtime.
//
// A backend shows pictures, windows and message boxes, and reports plain events: a key went down
// at this place of the keyboard, the display lost the focus, a window was maximised to this size.
// Every rule the course depends on is the runtime's: the key state and what a focus change does
// to it, the keyboard codes, window message numbers, the Tab shortcut, what minimising and
// maximising do, which parts are erased, the buttons of a message box, the window frame. A new
// backend is one folder and one line in the list of backends (platform/backends.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pixels/surface.hpp"
#include "platform/terms.hpp"

namespace sk::platform {

class Platform {
 public:
  virtual ~Platform() = default;
  virtual const char* name() const = 0;

  // The video system behind the display; false when no display can be had at all.
  virtual bool open_video() = 0;
  virtual void close_video() {}
  // The keyboard device; false when it cannot be had.
  virtual bool open_keyboard() { return true; }
  virtual void close_keyboard() {}

  // The display window, `width` x `height`, shown full screen (or as the backend chooses).
  virtual bool open_display(int width, int height, const std::string& title) = 0;
  virtual void close_display(const SurfaceView& last_visible) = 0;
  // Shows the display again after the user came back to it (the mode set again).
  virtual void restore_display() {}
  // Called by every page flip with the visible picture (32-bit XRGB); `fresh` when the picture
  // is new: show it and wait for the display's refresh. Otherwise there is nothing new to show,
  // and a backend whose display is in the background may wait a refresh rather than spin.
  virtual Presented present(const SurfaceView& visible, bool fresh) = 0;

  // Plays one pass of sound: `samples` holds its frames, each a left and a right 16-bit value, at
  // 48000 frames a second; the first of them is frame `first_frame` of the program's output. The
  // runtime calls it once a pass, in order, from the first sound the program loads on.
  virtual void play_audio(std::int64_t /*first_frame*/, std::span<const std::int16_t> /*samples*/) {
  }

  // Appends the events that are waiting, without waiting for any.
  virtual void poll_events(std::vector<Event>& out, Poll why) = 0;
  // The program waits for its windows' next event: called once for each wait, also when the
  // runtime gives an event it posted itself and so asks the platform for none. A backend that
  // keeps the windows' picture at every wait (the headless capture) takes it here.
  virtual void waiting() {}
  // Blocks, without using the processor, until the next event of the program's windows (or of
  // anything else the program hears of: the display, a quit) and returns it. The events the
  // runtime posts (the repaint of a window shown again) are its own and never come here.
  virtual Event wait_event() { return Event::of(EventKind::Quit, kNoWindow); }

  // The time the keyboard snapshot being taken sees, in milliseconds since the program started:
  // the real clock's on a platform that has one, or the one a session recorded for it. Nothing:
  // the snapshot's own time, n * 1000 / 60 for the n-th (a script's platform keeps no clock).
  virtual std::optional<int> snapshot_time() { return std::nullopt; }
  // The seed chance starts from when the program sets none: the one a session recorded, or else
  // one that differs from run to run (taken from the clock). Nothing: SPIELKURS_SEED, or 1.
  virtual std::optional<int> session_seed() { return std::nullopt; }
  virtual std::optional<int> clock_seed() { return std::nullopt; }

  // Shows a modal message box and waits; a button's id, kBoxClosed, kBoxNotShown or kBoxQuit.
  virtual int show_message(const MessageBox& box) = 0;

  // The program's desktop windows. open_window gives the client size the window got, or nothing.
  virtual std::optional<ClientSize> open_window(int /*number*/, const WindowRequest& /*request*/) {
    return std::nullopt;
  }
  virtual void close_window(int /*number*/) {}
  // Shows `client` (32-bit XRGB, the window's client size) as window `number`'s client area.
  virtual void show_window(int /*number*/, const SurfaceView& /*client*/) {}
};

// The platform the program runs on, chosen on first use by SPIELKURS_PLATFORM.
Platform& current();
// Replaces the platform (in-process tests); the old one is destroyed.
void install(std::unique_ptr<Platform> p);

}  // namespace sk::platform
