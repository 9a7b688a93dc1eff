// Reading the input script (a session or a script written by hand): every line checked before the
// program starts.
#include "platform/replay/script.hpp"

#include <algorithm>
#include <sstream>

#include "settings.hpp"

namespace sk::platform::replay {

const std::vector<WindowEventKind>& window_event_kinds() {
  // clang-format off
  static const std::vector<WindowEventKind> kinds = {
      {"mouse-move", 2, 2},
      {"button-down", 0, 2},
      {"button-up", 0, 2},
      {"right-button-down", 0, 2},
      {"right-button-up", 0, 2},
      {"middle-button-down", 0, 2},
      {"middle-button-up", 0, 2},
      {"other-button-down", 0, 2},
      {"other-button-up", 0, 2},
      {"wheel", 0, 0},
      {"mouse-enter", 0, 0},
      {"mouse-leave", 0, 0},
      {"key-down", 1, 1, true},
      {"key-up", 1, 1, true},
      {"char", 1, 1},
      {"tab", 0, 0},
      {"activate", 0, 0},
      {"deactivate", 0, 0},
      {"paint", 0, 4},
      {"cover", 4, 4},
      {"uncover", 0, 0},
      {"move", 2, 2},
      {"resize", 2, 2},
      {"minimize", 0, 0},
      {"maximize", 0, 2},
      {"restore", 0, 2},
      {"show", 0, 0},
      {"hide", 0, 0},
      {"close", 0, 0},
      {"foreign", 0, 0},
      {"quit", 0, 0},
  };
  // clang-format on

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
  Reader(std::string name, std::string program)
      : name_(std::move(name)), program_(std::move(program)) {}

  // The first fault found, "<name>:<line>: <what is wrong>"; empty while there is none.
  const std::string& fault() const { return fault_; }

  void read(const std::string& text, Script& s) {
    std::stringstream in(text);
    int closing_line = 0;  // of a recorded session's closing line, once read
    for (std::string line; fault_.empty() && std::getline(in, line);) {
      ++line_;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.find('\0') != std::string::npos) {
        error("a NUL byte in the line");
        break;
      }
      if (line_ == 1 && !header(line, s)) break;
      const bool blank = line.find_first_not_of(" \t") == std::string::npos;
      if (closing_line > 0 && !blank) {
        error("a line after the session's closing line (line " + std::to_string(closing_line) +
              ")");
        break;
      }
      if (s.version > 0 && line_ > 1 && line.starts_with("# end after")) {
        if (!closing(line, s)) break;
        closing_line = line_;
        continue;
      }
      if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
      std::stringstream words(line);
      std::vector<std::string> w;
      for (std::string word; words >> word;) w.push_back(word);
      if (w.empty()) continue;
      if (w[0] == "snapshot") {
        snapshot(w, s);
      } else if (w[0] == "message") {
        const auto button = w.size() == 2 ? settings::parse_int(w[1]) : std::nullopt;
        if (!button) {
          error("expected \"message <button>\"");
        } else {
          s.answers.push_back(*button);
        }
      } else if (w[0] == "event") {
        event(w, s);
      } else {
        error("unknown line \"" + w[0] + "\" (snapshot, event, message)");
      }
    }
    if (!fault_.empty() || s.version == 0) return;
    if (closing_line == 0) {
      // Cut short by a crash, a kill or a full disk: what it holds is not the whole run.
      line_ = std::max(line_, 1);
      error(
          "the session was cut short: its last line is not \"# end after <n> snapshots and "
          "<m> flips\"");
      return;
    }
    // A recording never names a snapshot it did not reach; a quit seen at the next read is the
    // one line that may name the snapshot after its last.
    for (const auto& [n, k] : s.keys) {
      if (n <= s.recorded_snapshots || (k.before && n == s.recorded_snapshots + 1)) continue;
      line_ = k.line;
      error("snapshot " + std::to_string(n) + " lies past the session's end after " +
            std::to_string(s.recorded_snapshots) + " snapshots");
      return;
    }
  }

 private:
  void error(const std::string& what) {
    if (fault_.empty()) fault_ = name_ + ":" + std::to_string(line_) + ": " + what;
  }

  // "# spielkurs session <version> <lesson>": a recorded session, checked before it is played.
  bool header(const std::string& line, Script& s) {
    std::stringstream words(line);
    std::string hash, word, session;
    words >> hash >> word >> session;
    if (hash != "#" || word != "spielkurs" || session != "session") return true;
    std::string version, lesson, more;
    words >> version >> lesson >> more;
    const auto v = settings::parse_int(version);
    if (!v || lesson.empty() || !more.empty()) {
      error("a session's first line is \"# spielkurs session <version> <lesson>\"");
      return false;
    }
    if (*v != kSessionVersion) {
      error("session format version " + version +
            " is not known (known: " + std::to_string(kSessionVersion) + ")");
      return false;
    }
    if (!program_.empty() && lesson != program_) {
      error("this session was recorded with " + lesson + ", not with " + program_);
      return false;
    }
    s.version = *v;
    s.lesson = lesson;
    return true;
  }

  // "# end after <n> snapshots and <m> flips": the recording ended there, and so does its replay.
  bool closing(const std::string& line, Script& s) {
    std::stringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    const bool shaped = w.size() == 8 && w[4] == "snapshots" && w[5] == "and" && w[7] == "flips";
    const auto n = shaped ? settings::parse_int(w[3]) : std::nullopt;
    const auto m = shaped ? settings::parse_int(w[6]) : std::nullopt;
    if (!n || !m || *n < 0 || *m < 0) {
      error("a session's closing line is \"# end after <n> snapshots and <m> flips\"");
      return false;
    }
    s.recorded_snapshots = *n;
    s.recorded_flips = *m;
    return true;
  }

  void snapshot(const std::vector<std::string>& w, Script& s) {
    const auto n = w.size() >= 3 ? settings::parse_int(w[1]) : std::nullopt;
    if (!n || *n < 0) {
      error("expected \"snapshot <n> down|up <code>\" or \"snapshot <n> focus-lost|focus-back\"");
      return;
    }
    if ((w[2] == "down" || w[2] == "up") && w.size() == 4 && *n >= 1) {
      const auto code = settings::parse_int(w[3]);
      if (code && *code >= 0 && *code <= 255) {
        s.keys.emplace(*n,
                       KeyLine{w[2] == "down" ? KeyLine::Down : KeyLine::Up, *code, false, line_});
        return;
      }
    } else if (w[2] == "focus-lost" || w[2] == "focus-back" || w[2] == "quit") {
      const bool before = w.size() == 4 && w[3] == "before";
      if (w.size() == 3 || (before && *n >= 1)) {
        const KeyLine::Kind kind = w[2] == "focus-lost"   ? KeyLine::FocusLost
                                   : w[2] == "focus-back" ? KeyLine::FocusBack
                                                          : KeyLine::Quit;
        s.keys.emplace(*n, KeyLine{kind, 0, before, line_});
        return;
      }
    }
    error(
        "a key event needs a snapshot from 1, down|up and a key code 0-255; or focus-lost, "
        "focus-back or quit, with \"before\" from snapshot 1");
  }

  void event(const std::vector<std::string>& w, Script& s) {
    if (w.size() < 2) return error("expected \"event <kind> [args]\"");
    const WindowEventKind* k = find_kind(w[1]);
    if (k == nullptr) {
      std::string words;
      for (const WindowEventKind& known : window_event_kinds())
        words += std::string(" ") + known.word;
      return error("unknown window event \"" + w[1] + "\" (" + words.substr(1) + ")");
    }
    WindowLine e{line_, w[1], {}, false};
    std::size_t end = w.size();
    if (k->takes_alt && end > 2 && w[end - 1] == "alt") {
      e.alt = true;
      --end;
    }
    const int n = static_cast<int>(end) - 2;
    bool numbers = n == k->min_args || n == k->max_args;
    for (std::size_t i = 2; i < end && numbers; ++i) {
      const auto v = settings::parse_int(w[i]);
      numbers = v.has_value();
      if (v) e.args.push_back(*v);
    }
    if (!numbers) {
      return error("\"event " + w[1] + "\" takes " + std::to_string(k->min_args) +
                   (k->max_args != k->min_args ? " or " + std::to_string(k->max_args) : "") +
                   " whole numbers" + (k->takes_alt ? ", then \"alt\" if Alt is held" : ""));
    }
    if (e.kind == "cover") ++open_covers_;
    if (e.kind == "uncover" && open_covers_-- == 0) {
      return error("\"event uncover\" without a cover");
    }
    s.window_events.push_back(std::move(e));
  }

  std::string name_;
  std::string program_;
  int line_ = 0;
  int open_covers_ = 0;
  std::string fault_;
};

}  // namespace

std::optional<Script> read_script(const std::string& text, const std::string& name,
                                  const std::string& program, std::string& error) {
  Script s;
  Reader reader(name, program);
  reader.read(text, s);
  error = reader.fault();
  if (!error.empty()) return std::nullopt;
  return s;
}

Script parse_script(const std::string& text, const std::string& name, const std::string& program) {
  std::string error;
  auto s = read_script(text, name, program, error);
  if (!s) settings::refuse(error);
  return std::move(*s);
}

}  // namespace sk::platform::replay
