// The input script that the headless platform and a replay play: what the user does, line by line,
// read and checked whole before the program's first step.
//
//   # spielkurs session <version> <lesson>   (first line, optional) a recorded session's header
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
#include <string>
#include <vector>

namespace sk::platform::replay {

struct KeyLine {
  enum Kind { Down, Up, FocusLost, FocusBack, Quit } kind;
  int code = 0;
  bool before = false;  // seen at the read of that snapshot, before it is taken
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
  std::multimap<int, KeyLine> keys;  // by snapshot number, in the order written
  std::vector<int> answers;
  std::vector<WindowLine> window_events;
};

// Reads a whole script; a malformed line, an unknown session version or a session of another
// lesson than `program` ends the program with "<name>:<line>: <what is wrong>" and the status of a
// bad setting, before anything is played.
Script parse_script(const std::string& text, const std::string& name, const std::string& program);

// The words of the window events, each with how many numbers it takes.
struct WindowEventKind {
  const char* word;
  int min_args, max_args;
  bool takes_alt = false;
};
const std::vector<WindowEventKind>& window_event_kinds();

}  // namespace sk::platform::replay
