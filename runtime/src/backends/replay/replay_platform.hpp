// A replay: a recorded session played on another platform, which shows what the program shows.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backends/replay/player.hpp"
#include "platform/platform.hpp"

namespace sk::platform::replay {

// Pictures, windows and message boxes go to the platform shown on, and its pace is the replay's
// pace; the input is the session's alone. Of what the user does there only the end of the program
// from outside gets through, so that a replay can be stopped; keys, focus and window events are
// dropped. Message boxes are answered by the session, never waited on.
class ReplayPlatform : public Platform {
 public:
  // `pace` is called before every window event the session gives, so that a person can follow
  // them (for the display, its page flip paces the replay); unset, they come as fast as asked.
  ReplayPlatform(std::unique_ptr<Platform> shown_on, const Input& input,
                 std::function<void()> pace = {});

  const char* name() const override { return "replay"; }
  bool open_video() override { return shown_on_->open_video(); }
  void close_video() override { shown_on_->close_video(); }
  bool open_keyboard() override { return shown_on_->open_keyboard(); }
  void close_keyboard() override { shown_on_->close_keyboard(); }
  bool open_display(int width, int height, const std::string& title) override;
  void close_display(const SurfaceView& last_visible) override {
    shown_on_->close_display(last_visible);
  }
  void restore_display() override { shown_on_->restore_display(); }
  Presented present(const SurfaceView& visible, bool fresh) override;
  void poll_events(std::vector<Event>& out, Poll why) override;
  Event wait_event() override;
  // The time and the seed are the session's, as its input is.
  std::optional<int> snapshot_time() override { return player_.snapshot_time(); }
  std::optional<int> session_seed() override { return player_.seed(); }
  int show_message(const MessageBox& box) override;
  std::optional<ClientSize> open_window(int number, const WindowRequest& request) override;
  void close_window(int number) override;
  void show_window(int number, const SurfaceView& client) override {
    shown_on_->show_window(number, client);
  }

 private:
  // Takes what the platform shown on has waiting; true when the user ended the program there.
  bool ended_outside(Poll why);

  std::unique_ptr<Platform> shown_on_;
  Player player_;
  std::function<void()> pace_;
  std::vector<Event> dropped_;
};

}  // namespace sk::platform::replay
