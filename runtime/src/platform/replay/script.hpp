// The input script that the headless platform and a replay play: what the user does, line by line,
// read and checked whole before the program's first step.
//
//   # spielkurs session <version> <lesson>   (first line, optional) a recorded session's header
//   # end after <n> snapshots and <m> flips  (a recorded session's last line) how far it went
//   snapshot <n> down|up <code>       the key is down (up) in the n-th keyboard snapshot and after
//   snapshot <n> focus-lost|focus-back  right after the n-th snapshot the display loses (regains)
//                                     the foreground; n may be 0 (before the first snapshot)
//   snapshot <n> ... before           the same, seen at the n-th keyboard read, before its snapshot
//   snapshot <n> quit [before]        the program is ended from outside, seen the same way
//   event <kind> [numbers] [alt]      a message of the program's windows, one per wait
//   message <button>                  the answer to the next message box
//   # ...                             a comment, to the end of the line
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sk::platform::replay {

struct KeyLine {
  enum Kind { Down, Up, FocusLost, FocusBack, Quit } kind;
  int code = 0;
  bool before = false;  // seen at the read of that snapshot, before it is taken
  int line = 0;         // in the script, for what is said about it
};

struct WindowLine {
  int line = 0;
  std::string kind;  // one of window_event_kinds()
  std::vector<int> args;
  bool alt = false;  // a key with Alt held
};

// The session format versions this reader knows.
constexpr int kSessionVersion = 1;

struct Script {
  int version = 0;     // from a recorded session's first line; 0 for a script written by hand
  std::string lesson;  // the lesson it was recorded with
  int recorded_snapshots = 0;  // a recorded session's closing line: how far the recording went
  int recorded_flips = 0;
  std::multimap<int, KeyLine> keys;  // by snapshot number, in the order written
  std::vector<int> answers;
  std::vector<WindowLine> window_events;
};

// Reads a whole script. A malformed line, an unknown session version, a session of another lesson
// than `program` (when not empty), a session cut short (without its closing line) and one with a
// line past its closing line's count are wrong: the answer is then empty and `error` says
// "<name>:<line>: <what is wrong>".
std::optional<Script> read_script(const std::string& text, const std::string& name,
                                  const std::string& program, std::string& error);
// The same, but a wrong script ends the program with that line and the status of a bad setting,
// before anything is played.
Script parse_script(const std::string& text, const std::string& name, const std::string& program);

// The words of the window events, each with how many numbers it takes.
struct WindowEventKind {
  const char* word;
  int min_args, max_args;
  bool takes_alt = false;
};
const std::vector<WindowEventKind>& window_event_kinds();

}  // namespace sk::platform::replay
