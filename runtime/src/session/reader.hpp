// Reading the input script (a recorded session or a script written by hand): every line checked,
// the whole script, before the program's first step. The words are those of words.hpp.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "session/words.hpp"

namespace sk::session {

// A "snapshot" line: a key, or the display's focus, or the end from outside.
struct KeyLine {
  platform::EventKind kind;  // KeyDown, KeyUp, FocusLost, FocusGained or Quit
  int code = 0;              // of a key: the keyboard code, 0-255
  bool before = false;       // seen at the read of that snapshot, before it is taken
  int line = 0;              // in the script, for what is said about it
};

// An "event" line.
struct WindowLine {
  const Word* word = nullptr;
  std::vector<int> args;
  bool alt = false;  // a key with Alt held
  int line = 0;
};

// A snapshot's pointer line: its place, or -1 for both when it is outside, and its buttons.
struct PointerLine {
  int x = -1, y = -1;
  int buttons = 0;
  int line = 0;
};

// A snapshot's number: its wheel steps or its time.
struct SnapshotNumber {
  int value = 0;
  int line = 0;
};

struct Script {
  int version = 0;     // from a recorded session's first line; 0 for a script written by hand
  std::string lesson;  // the lesson it was recorded with
  int recorded_snapshots = 0;  // a recorded session's closing line: how far the recording went
  int recorded_flips = 0;
  std::multimap<int, KeyLine> keys;  // by snapshot number, in the order written
  std::vector<int> answers;
  std::optional<int> seed;              // the seed chance started from
  std::map<int, PointerLine> pointer;   // by snapshot number: at most one line each
  std::map<int, SnapshotNumber> wheel;  // wheel steps
  std::map<int, SnapshotNumber> times;  // the time seen, where not n * 1000 / 60
  std::vector<WindowLine> window_events;
};

// The largest input script read, so that a wrong file cannot take the memory.
constexpr std::uintmax_t kLargestScript = 32u << 20;

// The text of a script's file: a regular file of reasonable size, read whole. Nothing to play is
// no script (a session cut down to nothing, or the wrong file): an empty file is wrong too. When
// it is wrong, the answer is empty and `error` says what is wrong with `path`.
std::optional<std::string> read_file(const std::string& path, std::string& error);

// Reads a whole script. A malformed line, an unknown session version, a session of another lesson
// than `program` (when not empty), a session cut short (without its closing line) and one with a
// line past its closing line's count are wrong: the answer is then empty and `error` says
// "<name>:<line>: <what is wrong>".
std::optional<Script> read_script(const std::string& text, const std::string& name,
                                  const std::string& program, std::string& error);
// The same, but a wrong script ends the program with that line and the status of a bad setting,
// before anything is played.
Script parse_script(const std::string& text, const std::string& name, const std::string& program);

// Whether a session holds a run that can be played back: the lesson read the keyboard or
// flipped, a window heard an event, or a box was shown and answered (kBoxNotShown is a box that
// could not be shown at all).
bool holds_a_run(const Script& s);

}  // namespace sk::session
