// A run that plays a recorded session first and then goes on live (SPIELKURS_CONTINUE): what the
// learner did so far is played again, as fast as the machine allows and without showing it, and
// from the session's last snapshot on the live platform shows and reads as it always does.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/replay/player.hpp"
#include "platform/platform.hpp"
#include "session/reader.hpp"

namespace sk::platform::replay {

// What is played before going on live.
struct Continuation {
  session::Script script;
  std::string name;  // the session's file, for the messages
  // Play no further than this snapshot (the page's rewind: "to this pass, then live"); -1: all.
  int stop_at = -1;

  // Reads SPIELKURS_CONTINUE and SPIELKURS_CONTINUE_PASSES; nothing when the first is unset. A
  // file that cannot be read or is no session of this lesson ends the program with the line why.
  static std::optional<Continuation> from_environment();
};

// The snapshot after which a continued session goes on live, with the session trimmed to it: the
// way the recorded run ended (the end from outside, Escape at its last snapshot, a last window
// event that ended it: the end from outside, a close) is what the live run replaces, so it is not
// played.
int trim_for_continuing(session::Script& script, int stop_at);

class ContinuePlatform : public Platform {
 public:
  ContinuePlatform(std::unique_ptr<Platform> live, Continuation continuation);
  // A program that ends before the session has been played says so.
  ~ContinuePlatform() override;

  // Live events gathered while replaying, at most, for the first live poll.
  static constexpr std::size_t kGatheredLimit = 4096;
  // While replaying, the live platform is asked for its events (the end from outside, and a
  // turn for a page underneath) once in so many snapshots.
  static constexpr int kLiveEvery = 1024;

  const char* name() const override { return live_->name(); }
  bool open_video() override { return live_->open_video(); }
  void close_video() override { live_->close_video(); }
  bool open_keyboard() override { return live_->open_keyboard(); }
  void close_keyboard() override { live_->close_keyboard(); }
  bool open_display(int width, int height, const std::string& title) override;
  void close_display(const SurfaceView& last_visible) override {
    live_->close_display(last_visible);
  }
  void restore_display() override;
  Presented present(const SurfaceView& visible, bool fresh) override;
  void play_audio(std::int64_t first_frame, std::span<const std::int16_t> samples) override;
  void poll_events(std::vector<Event>& out, Poll why) override;
  void waiting() override;
  Event wait_event() override;
  // The session's times while it plays; then the live clock, going on from the last of them.
  std::optional<int> snapshot_time() override;
  // The session's seed when it has one (its draws are played again), else the live platform's.
  std::optional<int> session_seed() override;
  std::optional<int> clock_seed() override { return live_->clock_seed(); }
  int show_message(const MessageBox& box) override;
  std::optional<ClientSize> open_window(int number, const WindowRequest& request) override;
  void close_window(int number) override;
  void show_window(int number, const SurfaceView& client) override {
    live_->show_window(number, client);
  }

  // Whether the keyboard and the display are live yet; whether the window events are.
  bool keyboard_live() const { return player_.snapshots() >= handover_; }
  bool events_live() const { return events_live_ || !player_.window_events_left(); }
  // The snapshot after which the run goes on live.
  int handover() const { return handover_; }

 private:
  // The session does not fit the program any more: the rest is live, said in one line.
  void stop_replaying(const std::string& why);
  // Says once that the run went on live where the session ended.
  void announce();
  // Asks the live platform for its events now and then; true when the user ended the program.
  bool ended_outside(bool now);

  std::unique_ptr<Platform> live_;
  std::string name_;
  int handover_;
  Player player_;
  bool events_live_ = false;
  bool first_live_present_ = true;
  bool first_live_poll_ = true;
  bool said_ = false;
  int since_live_poll_ = 0;
  int last_time_ = 0;                // the time the last replayed snapshot saw
  std::optional<int> clock_offset_;  // added to the live clock from the handover on
  std::vector<Event> gathered_;      // the live platform's events while replaying, given afterwards
};

// The live platform wrapped to play the session of SPIELKURS_CONTINUE first, or `live` itself
// when none is set (the backend table's step after making a backend).
std::unique_ptr<Platform> continue_after_session(std::unique_ptr<Platform> live);

}  // namespace sk::platform::replay
