// Reading the headless input script: every line checked before the program starts.
#include "platform/headless/script.hpp"

#include <sstream>

#include "settings.hpp"

namespace sk::platform::headless {

const std::vector<WindowEventKind>& window_event_kinds() {
  static const std::vector<WindowEventKind> kinds = {
      {"mouse-move", 2, 2},      {"button-down", 0, 2},
      {"button-up", 0, 2},       {"right-button-down", 0, 2},
      {"right-button-up", 0, 2}, {"key-down", 1, 1},
      {"key-up", 1, 1},          {"tab", 0, 0},
      {"activate", 0, 0},        {"deactivate", 0, 0},
      {"paint", 0, 0},           {"cover", 4, 4},
      {"uncover", 0, 0},         {"move", 2, 2},
      {"minimize", 0, 0},        {"maximize", 0, 0},
      {"restore", 0, 0},         {"close", 0, 0},
      {"foreign", 0, 0},
  };
  return kinds;
}

namespace {

const WindowEventKind* find_kind(const std::string& word) {
  for (const WindowEventKind& k : window_event_kinds()) {
    if (word == k.word) return &k;
  }
  return nullptr;
}

class Reader {
 public:
  explicit Reader(std::string name) : name_(std::move(name)) {}

  [[noreturn]] void error(const std::string& what) const {
    settings::refuse(name_ + ":" + std::to_string(line_) + ": " + what);
  }

  void read(const std::string& text, Script& s) {
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) {
      ++line_;
      if (line.find('\0') != std::string::npos) error("a NUL byte in the line");
      if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
      std::stringstream words(line);
      std::vector<std::string> w;
      for (std::string word; words >> word;) w.push_back(word);
      if (w.empty()) continue;
      if (w[0] == "snapshot") {
        snapshot(w, s);
      } else if (w[0] == "message") {
        const auto button = w.size() == 2 ? settings::parse_int(w[1]) : std::nullopt;
        if (!button) error("expected \"message <button>\"");
        s.answers.push_back(*button);
      } else if (w[0] == "event") {
        event(w, s);
      } else {
        error("unknown line \"" + w[0] + "\" (snapshot, event, message)");
      }
    }
  }

 private:
  void snapshot(const std::vector<std::string>& w, Script& s) {
    const auto n = w.size() >= 3 ? settings::parse_int(w[1]) : std::nullopt;
    if (!n || *n < 1) {
      error("expected \"snapshot <n> down|up <code>\" or \"snapshot <n> focus-lost|focus-back\"");
    }
    if ((w[2] == "down" || w[2] == "up") && w.size() == 4) {
      const auto code = settings::parse_int(w[3]);
      if (code && *code >= 0 && *code <= 255) {
        s.keys.emplace(*n, KeyLine{w[2] == "down" ? KeyLine::Down : KeyLine::Up, *code});
        return;
      }
    } else if ((w[2] == "focus-lost" || w[2] == "focus-back") && w.size() == 3) {
      s.keys.emplace(*n,
                     KeyLine{w[2] == "focus-lost" ? KeyLine::FocusLost : KeyLine::FocusBack, 0});
      return;
    }
    error("a key event needs down|up and a key code 0-255, or focus-lost|focus-back");
  }

  void event(const std::vector<std::string>& w, Script& s) {
    if (w.size() < 2) error("expected \"event <kind> [args]\"");
    const WindowEventKind* k = find_kind(w[1]);
    if (k == nullptr) {
      std::string words;
      for (const WindowEventKind& known : window_event_kinds())
        words += std::string(" ") + known.word;
      error("unknown window event \"" + w[1] + "\" (" + words.substr(1) + ")");
    }
    WindowLine e{line_, w[1], {}};
    const int n = static_cast<int>(w.size()) - 2;
    bool numbers = n == k->min_args || n == k->max_args;
    for (std::size_t i = 2; i < w.size() && numbers; ++i) {
      const auto v = settings::parse_int(w[i]);
      numbers = v.has_value();
      if (v) e.args.push_back(*v);
    }
    if (!numbers) {
      error("\"event " + w[1] + "\" takes " + std::to_string(k->min_args) +
            (k->max_args != k->min_args ? " or " + std::to_string(k->max_args) : "") +
            " whole numbers");
    }
    if (e.kind == "cover") ++open_covers_;
    if (e.kind == "uncover" && open_covers_-- == 0) error("\"event uncover\" without a cover");
    s.window_events.push_back(std::move(e));
  }

  std::string name_;
  int line_ = 0;
  int open_covers_ = 0;
};

}  // namespace

Script parse_script(const std::string& text, const std::string& name) {
  Script s;
  Reader(name).read(text, s);
  return s;
}

}  // namespace sk::platform::headless
