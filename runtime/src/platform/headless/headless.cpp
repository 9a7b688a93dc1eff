// The headless platform: deterministic, no clocks and no sleeps; every step follows the script.
#include "platform/headless/headless.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "image/png.hpp"
#include "platform/backends.hpp"

namespace sk::platform {

namespace {

constexpr int kEscape = 1;

[[noreturn]] void setting_error(const std::string& what) {
  std::fprintf(stderr, "spielkurs: %s\n", what.c_str());
  std::exit(2);
}

std::set<int> parse_frame_list(const std::string& text) {
  std::set<int> frames;
  std::stringstream ss(text);
  std::string item;
  while (std::getline(ss, item, ',')) {
    if (item.empty()) continue;
    const auto dash = item.find('-');
    int a = 0, b = 0;
    const bool ok = dash == std::string::npos ? parse_script_int(item, &a) && (b = a, true)
                                              : parse_script_int(item.substr(0, dash), &a) &&
                                                    parse_script_int(item.substr(dash + 1), &b);
    if (!ok || a < 1 || b < a || b - a > 10'000'000) {
      setting_error("SPIELKURS_CAPTURE_FRAMES: \"" + item + "\" is not a frame number or range");
    }
    for (int f = a; f <= b; ++f) frames.insert(f);
  }
  return frames;
}

}  // namespace

bool parse_script_int(const std::string& s, int* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (*end != '\0' || v < -2147483647L - 1 || v > 2147483647L) return false;
  *out = static_cast<int>(v);
  return true;
}

HeadlessConfig HeadlessConfig::from_environment() {
  HeadlessConfig c;
  if (const char* input = std::getenv("SPIELKURS_INPUT"); input && *input) {
    std::ifstream in(input);
    if (!in) setting_error(std::string("SPIELKURS_INPUT: cannot read ") + input);
    std::stringstream ss;
    ss << in.rdbuf();
    c.script = ss.str();
    c.script_name = input;
  }
  if (const char* dir = std::getenv("SPIELKURS_CAPTURE"); dir && *dir) c.capture_dir = dir;
  if (const char* frames = std::getenv("SPIELKURS_CAPTURE_FRAMES"); frames && *frames) {
    c.capture_frames = parse_frame_list(frames);
  }
  if (const char* limit = std::getenv("SPIELKURS_SNAPSHOT_LIMIT"); limit && *limit) {
    if (!parse_script_int(limit, &c.snapshot_limit) || c.snapshot_limit < 0) {
      setting_error(std::string("SPIELKURS_SNAPSHOT_LIMIT: \"") + limit +
                    "\" is not a number of snapshots");
    }
  }
  if (const char* fail = std::getenv("SPIELKURS_FAIL"); fail && *fail) {
    std::stringstream ss(fail);
    std::string step;
    while (std::getline(ss, step, ',')) {
      if (!step.empty()) c.fail.insert(step);
    }
  }
  return c;
}

HeadlessPlatform::HeadlessPlatform(HeadlessConfig config) : config_(std::move(config)) {
  parse_script();
  windows_ = std::make_unique<HeadlessWindows>(*this);
  if (!config_.capture_dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(config_.capture_dir, ec);
    if (ec) setting_error("SPIELKURS_CAPTURE: cannot create " + config_.capture_dir);
  }
}

void HeadlessPlatform::script_error(int line, const std::string& what) const {
  setting_error(config_.script_name + ":" + std::to_string(line) + ": " + what);
}

void HeadlessPlatform::parse_script() {
  std::stringstream in(config_.script);
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    if (const auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
    std::stringstream words(text);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    if (w[0] == "snapshot") {
      int n = 0, code = 0;
      if (w.size() < 3 || !parse_script_int(w[1], &n) || n < 1) {
        script_error(
            line,
            "expected \"snapshot <n> down|up <code>\" or \"snapshot <n> focus-lost|focus-back\"");
      }
      if ((w[2] == "down" || w[2] == "up") && w.size() == 4 && parse_script_int(w[3], &code) &&
          code >= 0 && code <= 255) {
        key_events_.emplace(n, KeyEvent{w[2] == "down" ? KeyEvent::Down : KeyEvent::Up, code});
      } else if ((w[2] == "focus-lost" || w[2] == "focus-back") && w.size() == 3) {
        key_events_.emplace(
            n, KeyEvent{w[2] == "focus-lost" ? KeyEvent::FocusLost : KeyEvent::FocusBack, 0});
      } else {
        script_error(line,
                     "a key event needs down|up and a key code 0-255, or focus-lost|focus-back");
      }
    } else if (w[0] == "message") {
      int button = 0;
      if (w.size() != 2 || !parse_script_int(w[1], &button))
        script_error(line, "expected \"message <button>\"");
      message_answers_.push_back(button);
    } else if (w[0] == "event") {
      if (w.size() < 2) script_error(line, "expected \"event <kind> [args]\"");
      window_events_.push_back({line, w[1], {w.begin() + 2, w.end()}});
    } else {
      script_error(line, "unknown line \"" + w[0] + "\" (snapshot, event, message)");
    }
  }
}

bool HeadlessPlatform::should_fail(std::string_view step) {
  return config_.fail.count(std::string(step)) != 0;
}

bool HeadlessPlatform::init_video() {
  return !should_fail("init-sprite");
}

bool HeadlessPlatform::open_display(int, int, const char*) {
  if (should_fail("open-display")) return false;
  display_open_ = true;
  foreground_ = true;
  return true;
}

void HeadlessPlatform::close_display(const SurfaceView& last_visible) {
  if (display_open_) capture("final.png", last_visible);
  display_open_ = false;
}

bool HeadlessPlatform::restore_display() {
  ++mode_sets_;
  return true;
}

void HeadlessPlatform::capture(const std::string& file, const SurfaceView& image) {
  if (config_.capture_dir.empty() || image.empty()) return;
  std::string error;
  const std::string path = config_.capture_dir + "/" + file;
  if (!write_png(path, image, &error)) {
    std::fprintf(stderr, "spielkurs: cannot write %s: %s\n", path.c_str(), error.c_str());
  }
}

void HeadlessPlatform::present(const SurfaceView& visible, bool) {
  ++presents_;
  if (config_.capture_dir.empty()) return;
  if (config_.capture_frames && config_.capture_frames->count(presents_) == 0) return;
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06d.png", presents_);
  capture(name, visible);
}

void HeadlessPlatform::pump_messages(std::vector<DisplayEvent>& out) {
  out.insert(out.end(), pending_.begin(), pending_.end());
  pending_.clear();
}

bool HeadlessPlatform::init_keyboard() {
  return !should_fail("init-keyboard");
}

bool HeadlessPlatform::read_keyboard(std::uint8_t keys[256]) {
  const int n = ++snapshots_;
  bool ok = foreground_;
  const auto [first, last] = key_events_.equal_range(n);
  for (auto it = first; it != last; ++it) {
    const KeyEvent& e = it->second;
    if (e.kind == KeyEvent::Down) keys_[e.code] = 0x80;
    if (e.kind == KeyEvent::Up) keys_[e.code] = 0;
  }
  if (n > config_.snapshot_limit) {
    // The run must end: Escape goes down, and nothing keeps the read from seeing it.
    keys_[kEscape] = 0x80;
    ok = true;
  }
  if (ok) std::copy(keys_, keys_ + 256, keys);
  // Focus changes take effect right after this snapshot.
  for (auto it = first; it != last; ++it) {
    const KeyEvent& e = it->second;
    if (e.kind == KeyEvent::FocusLost && foreground_) {
      foreground_ = false;
      pending_.push_back(DisplayEvent::Deactivated);
    } else if (e.kind == KeyEvent::FocusBack && !foreground_) {
      foreground_ = true;
      pending_.push_back(DisplayEvent::Activated);
    }
  }
  return ok;
}

int HeadlessPlatform::show_message(const char* title, const char* text, int flags) {
  const int button = next_answer_ < message_answers_.size() ? message_answers_[next_answer_++] : 1;
  std::fprintf(stderr, "message box: title=\"%s\" text=\"%s\" flags=%d -> %d\n", title, text, flags,
               button);
  std::fflush(stderr);
  return button;
}

std::unique_ptr<Platform> make_headless() {
  return std::make_unique<HeadlessPlatform>(HeadlessConfig::from_environment());
}

}  // namespace sk::platform
