// Reading the input script: every line checked before the program starts.
#include "session/reader.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

#include "settings.hpp"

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

  // A line of its own first word: "message <button>".
  void line_word(const Word& word, const std::vector<std::string>& w, Script& s) {
    const auto answer = w.size() == 2 ? settings::parse_int(w[1]) : std::nullopt;
    if (!answer) return error("expected \"" + std::string(word.word) + " <button>\"");
    s.answers.push_back(*answer);
  }

  void snapshot(const std::vector<std::string>& w, Script& s) {
    const auto n = w.size() >= 3 ? settings::parse_int(w[1]) : std::nullopt;
    if (!n || *n < 0) {
      error("expected \"snapshot <n> down|up <code>\" or \"snapshot <n> focus-lost|focus-back\"");
      return;
    }
    const Word* word = find(Place::Snapshot, w[2].c_str());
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
        "focus-back or quit, with \"before\" from snapshot 1");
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
         !s.window_events.empty() || std::any_of(s.answers.begin(), s.answers.end(), [](int a) {
           return a >= platform::kBoxClosed;
         });
}

}  // namespace sk::session
