// The headless platform: keeps the pictures, replays a scripted input, captures frames as PNG.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/headless/headless_windows.hpp"
#include "platform/platform.hpp"

namespace sk::platform {

// One event of the input script, as written: the first word and its arguments.
struct ScriptEvent {
  int line = 0;
  std::string kind;
  std::vector<std::string> args;
};

// A whole decimal number of 32 bits, as the script and the settings write them.
bool parse_script_int(const std::string& s, int* out);

struct HeadlessConfig {
  std::string script;                           // the text of SPIELKURS_INPUT's file
  std::string script_name = "input";            // for error messages
  std::string capture_dir;                      // empty: no capture
  std::optional<std::set<int>> capture_frames;  // unset: every frame
  int snapshot_limit = 10000;
  std::set<std::string> fail;  // named steps that fail

  // Reads the SPIELKURS_* settings; exits with a clear message when one is malformed.
  static HeadlessConfig from_environment();
};

class HeadlessPlatform : public Platform {
 public:
  explicit HeadlessPlatform(HeadlessConfig config);

  const char* name() const override { return "headless"; }
  bool init_video() override;
  bool open_display(int width, int height, const char* title) override;
  void close_display(const SurfaceView& last_visible) override;
  bool restore_display() override;
  void present(const SurfaceView& visible, bool flipped) override;
  void pump_messages(std::vector<DisplayEvent>& out) override;
  bool init_keyboard() override;
  void close_keyboard() override {}
  void bind_keyboard() override {}
  bool read_keyboard(std::uint8_t keys[256]) override;
  int show_message(const char* title, const char* text, int flags) override;
  bool should_fail(std::string_view step) override;
  WindowSystem* windows() override { return windows_.get(); }

  // What the script left for the window system, in order.
  std::vector<ScriptEvent>& window_events() { return window_events_; }
  const HeadlessConfig& config() const { return config_; }
  // Writes `image` as <capture dir>/<file> when capturing.
  void capture(const std::string& file, const SurfaceView& image);

  int presents() const { return presents_; }
  int snapshots() const { return snapshots_; }
  int mode_sets() const { return mode_sets_; }

 private:
  struct KeyEvent {
    enum Kind { Down, Up, FocusLost, FocusBack } kind;
    int code = 0;
  };
  void parse_script();
  [[noreturn]] void script_error(int line, const std::string& what) const;

  HeadlessConfig config_;
  std::multimap<int, KeyEvent> key_events_;  // by snapshot number
  std::vector<int> message_answers_;
  std::size_t next_answer_ = 0;
  std::vector<ScriptEvent> window_events_;
  std::unique_ptr<HeadlessWindows> windows_;  // made once the script is read

  std::uint8_t keys_[256] = {};
  bool foreground_ = true;
  std::vector<DisplayEvent> pending_;
  int snapshots_ = 0;
  int presents_ = 0;
  int mode_sets_ = 0;
  bool display_open_ = false;
};

}  // namespace sk::platform
