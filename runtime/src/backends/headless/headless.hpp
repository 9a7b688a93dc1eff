// The headless platform: keeps the pictures, plays a scripted input, captures frames as PNG and
// what was played as a WAV file.
#pragma once

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backends/replay/player.hpp"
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

// The status of a run ended by SPIELKURS_PICTURE_LIMIT: a program that never ends is stopped.
constexpr int kPictureLimitStatus = 3;

// The script to play (replay::Input), and where the pictures and their digests go.
struct Config : replay::Input {
  std::string capture_dir;                  // empty: no capture
  std::optional<FrameList> capture_frames;  // unset: every frame (and every window picture)
  std::string digests_file;                 // empty: no digests
  long long picture_limit = 0;              // more pictures shown end the run; 0: no limit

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
  // No clock: the script's times, else the snapshot's own; the script's seed, else 1.
  std::optional<int> snapshot_time() override { return player_.snapshot_time(); }
  std::optional<int> session_seed() override { return player_.seed(); }
  int show_message(const MessageBox& box) override;
  std::optional<ClientSize> open_window(int number, const WindowRequest& request) override;
  void close_window(int number) override;
  void show_window(int number, const SurfaceView& client) override;
  void play_audio(std::int64_t first_frame, std::span<const std::int16_t> samples) override;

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
  // Writes `image` as <capture dir>/<name>.png when capturing (and `numbered` is kept, or
  // is 0) and its digest as a line of the digest file; a failure ends the run.
  void capture(const char* name, const SurfaceView& image, int numbered = 0);
  // Ends the run when the program has shown more pictures than it may.
  void count_picture();
  // Writes what was played so far as <capture dir>/audio.wav; false when it cannot.
  bool capture_audio();

  Config config_;
  std::FILE* digests_ = nullptr;
  long long pictures_ = 0;
  replay::Player player_;
  int presents_ = 0;
  int mode_sets_ = 0;
  bool display_open_ = false;
  std::map<int, Window> windows_;
  int waits_ = 0;
  std::vector<std::int16_t> audio_;  // when capturing: every sample played, from frame 0
  bool audio_written_ = true;        // audio.wav holds every sample of audio_
};

}  // namespace sk::platform::headless
