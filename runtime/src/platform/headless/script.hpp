// The headless platform's input script: what the user does, line by line, read and checked whole
// before the program's first step.
//
//   snapshot <n> down|up <code>       the key is down (up) in the n-th keyboard snapshot and after
//   snapshot <n> focus-lost|focus-back  right after the n-th snapshot the display loses (regains)
//                                     the foreground
//   event <kind> [numbers]            a message of the program's windows, one per wait
//   message <button>                  the answer to the next message box
//   # ...                             a comment, to the end of the line
#pragma once

#include <map>
#include <string>
#include <vector>

namespace sk::platform::headless {

struct KeyLine {
  enum Kind { Down, Up, FocusLost, FocusBack } kind;
  int code = 0;
};

struct WindowLine {
  int line = 0;
  std::string kind;  // one of window_event_kinds()
  std::vector<int> args;
};

struct Script {
  std::multimap<int, KeyLine> keys;  // by snapshot number, in the order written
  std::vector<int> answers;
  std::vector<WindowLine> window_events;
};

// Reads a whole script; a malformed line ends the program with "<name>:<line>: <what is wrong>"
// and the status of a bad setting.
Script parse_script(const std::string& text, const std::string& name);

// The words of the window events, each with how many numbers it takes.
struct WindowEventKind {
  const char* word;
  int min_args, max_args;
};
const std::vector<WindowEventKind>& window_event_kinds();

}  // namespace sk::platform::headless
