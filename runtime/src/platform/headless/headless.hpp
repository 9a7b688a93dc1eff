// The headless platform: keeps the pictures, plays a scripted input, captures frames as PNG.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.hpp"
#include "platform/replay/player.hpp"

namespace sk::platform::headless {

// Frame numbers as SPIELKURS_CAPTURE_FRAMES gives them: ranges, first to last.
class FrameList {
 public:
  // At most this many frames in all, so that a list costs no memory to speak of.
  static constexpr long long kMostFrames = 10'000'000;
  // Reads "1,85,200-214"; refuses the setting when malformed or too long.
  static FrameList parse(const std::string& text);
  bool contains(int frame) const;

 private:
  std::vector<std::pair<int, int>> ranges_;
};

// The script to play (replay::Input), and where the pictures go.
struct Config : replay::Input {
  std::string capture_dir;                  // empty: no capture
  std::optional<FrameList> capture_frames;  // unset: every frame

  // Reads the SPIELKURS_* settings; ends the program with a clear message when one is malformed.
  static Config from_environment();
};

class HeadlessPlatform : public Platform {
 public:
  explicit HeadlessPlatform(Config config);
  // Windows still open go away with the program.
  ~HeadlessPlatform() override;
  HeadlessPlatform(const HeadlessPlatform&) = delete;
  HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

  const char* name() const override { return "headless"; }
  bool open_video() override { return true; }
  bool open_display(int width, int height, const std::string& title) override;
  void close_display(const SurfaceView& last_visible) override;
  void restore_display() override { ++mode_sets_; }
  Presented present(const SurfaceView& visible, bool fresh) override;
  void poll_events(std::vector<Event>& out, Poll why) override;
  void waiting() override;
  Event wait_event() override;
  int show_message(const MessageBox& box) override;
  std::optional<ClientSize> open_window(int number, const WindowRequest& request) override;
  void close_window(int number) override;
  void show_window(int number, const SurfaceView& client) override;

  // What a test can look at.
  struct Window {
    WindowRequest request;
    Surface shown;  // the client area as last shown
  };
  const Window* find(int number) const;
  int presents() const { return presents_; }
  int snapshots() const { return player_.snapshots(); }
  int mode_sets() const { return mode_sets_; }
  int waits() const { return waits_; }

 private:
  // Writes `image` as <capture dir>/<file> when capturing; a failure ends the run.
  void capture(const std::string& file, const SurfaceView& image);

  Config config_;
  replay::Player player_;
  int presents_ = 0;
  int mode_sets_ = 0;
  bool display_open_ = false;
  std::map<int, Window> windows_;
  int waits_ = 0;
};

}  // namespace sk::platform::headless
