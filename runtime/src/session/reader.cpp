// Reading the input script: every line checked before the program starts.
#include "session/reader.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

#include "settings/settings.hpp"

namespace sk::session {

namespace {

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
      } else if (w[0] == "event") {
        event(w, s);
      } else if (const Word* word = find(Place::Line, w[0].c_str())) {
        line_word(*word, w, s);
      } else {
        error("unknown line \"" + w[0] + "\" (snapshot, event, " + list(Place::Line, ", ") + ")");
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
    const auto past = [&](int n, int line) {
      line_ = line;
      error("snapshot " + std::to_string(n) + " lies past the session's end after " +
            std::to_string(s.recorded_snapshots) + " snapshots");
    };
    for (const auto& [n, k] : s.keys) {
      if (n <= s.recorded_snapshots || (k.before && n == s.recorded_snapshots + 1)) continue;
      return past(n, k.line);
    }
    const auto last = [&](const auto& lines) {
      return lines.empty() || lines.rbegin()->first <= s.recorded_snapshots;
    };
    if (!last(s.pointer)) return past(s.pointer.rbegin()->first, s.pointer.rbegin()->second.line);
    if (!last(s.wheel)) return past(s.wheel.rbegin()->first, s.wheel.rbegin()->second.line);
    if (!last(s.times)) return past(s.times.rbegin()->first, s.times.rbegin()->second.line);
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
    if (*v != kVersion) {
      error("session format version " + version +
            " is not known (known: " + std::to_string(kVersion) + ")");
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

  // A line of its own first word: "message <button>", "seed <n>".
  void line_word(const Word& word, const std::vector<std::string>& w, Script& s) {
    const auto number = w.size() == 2 ? settings::parse_int(w[1]) : std::nullopt;
    if (word.numbers == Numbers::Seed) {
      if (!number) return error("expected \"" + std::string(word.word) + " <n>\", a whole number");
      if (s.seed) return error("a second \"" + std::string(word.word) + "\" line");
      s.seed = *number;
      return;
    }
    if (!number) return error("expected \"" + std::string(word.word) + " <button>\"");
    s.answers.push_back(*number);
  }

  // "snapshot <n> pointer <x> <y> [<buttons>]", "pointer-out", "wheel <steps>", "time <ms>": at
  // most one of each word a snapshot, from the first snapshot on. True when it is one of them.
  bool snapshot_number(int n, const Word& word, const std::vector<std::string>& w, Script& s) {
    const std::string what = "\"snapshot <n> " + std::string(word.word);
    std::vector<int> v;
    for (std::size_t i = 3; i < w.size(); ++i) {
      const auto x = settings::parse_int(w[i]);
      if (!x) break;
      v.push_back(*x);
    }
    const int count = static_cast<int>(w.size()) - 3;
    const bool counted =
        static_cast<int>(v.size()) == count && count >= word.fewest && count <= word.most && n >= 1;
    const auto once = [&](auto& lines, auto value) {
      if (!lines.emplace(n, value).second) {
        error("a second \"" + std::string(word.word) + "\" line for snapshot " + std::to_string(n));
      }
    };
    switch (word.numbers) {
      case Numbers::Pointer:
        if (!counted || v[0] < 0 || v[1] < 0 || (count == 3 && (v[2] < 0 || v[2] > 7))) {
          error(what + " <x> <y> [<buttons>]\" from snapshot 1: x and y from 0, buttons 0-7 (1 " +
                "left, 2 right, 4 middle, added)");
        } else {
          once(s.pointer, PointerLine{v[0], v[1], count == 3 ? v[2] : 0, line_});
        }
        return true;
      case Numbers::None:
        if (word.kind != platform::EventKind::MouseLeave) return false;
        if (!counted) {
          error(what + "\" from snapshot 1, without numbers");
        } else {
          once(s.pointer, PointerLine{-1, -1, 0, line_});
        }
        return true;
      case Numbers::Steps:
      case Numbers::Milliseconds:
        if (!counted) {
          error(what + (word.numbers == Numbers::Steps ? " <steps>" : " <ms>") +
                "\" from snapshot 1, with one whole number");
        } else {
          once(word.numbers == Numbers::Steps ? s.wheel : s.times, SnapshotNumber{v[0], line_});
        }
        return true;
      default:
        return false;
    }
  }

  void snapshot(const std::vector<std::string>& w, Script& s) {
    const auto n = w.size() >= 3 ? settings::parse_int(w[1]) : std::nullopt;
    if (!n || *n < 0) {
      error("expected \"snapshot <n> down|up <code>\" or \"snapshot <n> focus-lost|focus-back\"");
      return;
    }
    const Word* word = find(Place::Snapshot, w[2].c_str());
    if (word != nullptr && snapshot_number(*n, *word, w, s)) return;
    if (word != nullptr && word->numbers == Numbers::Code) {
      // A key is down or up in a snapshot that was taken: from the first on.
      const auto code = w.size() == 4 && *n >= 1 ? settings::parse_int(w[3]) : std::nullopt;
      if (code && *code >= 0 && *code <= 255) {
        s.keys.emplace(*n, KeyLine{word->kind, *code, false, line_});
        return;
      }
    } else if (word != nullptr) {
      const bool before = w.size() == 4 && w[3] == "before";
      if (w.size() == 3 || (before && *n >= 1)) {
        s.keys.emplace(*n, KeyLine{word->kind, 0, before, line_});
        return;
      }
    }
    error(
        "a key event needs a snapshot from 1, down|up and a key code 0-255; or focus-lost, "
        "focus-back or quit, with \"before\" from snapshot 1; or " +
        list(Place::Snapshot, ", ") + "");
  }

  void event(const std::vector<std::string>& w, Script& s) {
    if (w.size() < 2) return error("expected \"event <kind> [args]\"");
    const Word* k = find(Place::Event, w[1].c_str());
    if (k == nullptr) {
      return error("unknown window event \"" + w[1] + "\" (" + list(Place::Event, " ") + ")");
    }
    const bool takes_alt = k->numbers == Numbers::Key;
    WindowLine e{k, {}, false, line_};
    std::size_t end = w.size();
    if (takes_alt && end > 2 && w[end - 1] == "alt") {
      e.alt = true;
      --end;
    }
    const int n = static_cast<int>(end) - 2;
    bool numbers = n == k->fewest || n == k->most;
    for (std::size_t i = 2; i < end && numbers; ++i) {
      const auto v = settings::parse_int(w[i]);
      numbers = v.has_value();
      if (v) e.args.push_back(*v);
    }
    if (!numbers) {
      return error("\"event " + w[1] + "\" takes " + std::to_string(k->fewest) +
                   (k->most != k->fewest ? " or " + std::to_string(k->most) : "") +
                   " whole numbers" + (takes_alt ? ", then \"alt\" if Alt is held" : ""));
    }
    // An uncover takes away the last cover: there must be one.
    if (std::string_view(k->word) == "cover") ++open_covers_;
    if (std::string_view(k->word) == "uncover" && open_covers_-- == 0) {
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

std::optional<std::string> read_file(const std::string& path, std::string& error) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    error = path + " is not a regular file";
    return std::nullopt;
  }
  if (static_cast<std::uintmax_t>(st.st_size) > kLargestScript) {
    error = path + " is larger than " + std::to_string(kLargestScript >> 20) + " MiB";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.empty()) {
    error = path + " is empty: no script to play";
    return std::nullopt;
  }
  return text;
}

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

bool holds_a_run(const Script& s) {
  return s.recorded_snapshots > 0 || s.recorded_flips > 0 || !s.keys.empty() ||
         !s.pointer.empty() || !s.wheel.empty() || !s.times.empty() || !s.window_events.empty() ||
         std::any_of(s.answers.begin(), s.answers.end(),
                     [](int a) { return a >= platform::kBoxClosed; });
}

}  // namespace sk::session
