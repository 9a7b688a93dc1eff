// The headless platform: keeps the pictures, replays a scripted input, captures frames as PNG.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless/script.hpp"
#include "platform/platform.hpp"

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

struct Config {
  std::string script;                       // the text of SPIELKURS_INPUT's file
  std::string script_name = "input";        // for error messages
  std::string capture_dir;                  // empty: no capture
  std::optional<FrameList> capture_frames;  // unset: every frame
  int snapshot_limit = 10000;
  std::string program;  // a recorded session must be of this lesson; empty: of any

  // The largest input script read, so that a wrong file cannot take the memory.
  static constexpr std::uintmax_t kLargestScript = 32u << 20;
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
  Event wait_event() override;
  void post_event(const Event& e) override { posted_.push_back(e); }
  int show_message(const MessageBox& box) override;
  std::optional<ClientSize> open_window(int number, const WindowRequest& request) override;
  void close_window(int number) override;
  void show_window(int number, const SurfaceView& client) override;

  // The screen a maximised window fills.
  static constexpr int kScreenWidth = 1024;
  static constexpr int kScreenHeight = 768;
  // Waits after the script ran out, each answered by a close request, before the program is
  // ended from outside: a run always ends.
  static constexpr int kCloseRequestsAtEnd = 1000;

  // What a test can look at.
  struct Window {
    WindowRequest request;
    Surface shown;  // the client area as last shown
  };
  const Window* find(int number) const;
  int presents() const { return presents_; }
  int snapshots() const { return snapshots_; }
  int mode_sets() const { return mode_sets_; }
  int waits() const { return waits_; }

 private:
  // Writes `image` as <capture dir>/<file> when capturing; a failure ends the run.
  void capture(const std::string& file, const SurfaceView& image);
  void focus(bool gained, std::vector<Event>& out);
  // What a focus or quit line does, into `out`.
  void act(const KeyLine& k, std::vector<Event>& out);
  Event translate(const WindowLine& line, int number);

  Config config_;
  Script script_;
  std::size_t next_answer_ = 0;
  std::size_t next_window_event_ = 0;

  bool held_[256] = {};  // the keys the script holds down
  bool foreground_ = true;
  std::vector<Event> pending_;  // focus changes, for the next poll of any kind
  int snapshots_ = 0;
  int presents_ = 0;
  int mode_sets_ = 0;
  bool display_open_ = false;

  std::map<int, Window> windows_;
  std::vector<int> opened_;  // open window numbers, the last opened last
  std::deque<Event> posted_;
  std::vector<std::array<int, 4>> covers_;  // windows lying over ours, the last on top
  int waits_ = 0;
  int ending_waits_ = 0;
};

}  // namespace sk::platform::headless
