// The session language: every word of the input script, with the event it stands for and the
// numbers it takes, and the format's version. The reader (reader.hpp) and the writer (writer.hpp)
// beside it are the only ones that spell a line; a new word is one row here and its handling.
//
//   # spielkurs session <version> <lesson>   (first line, optional) a recorded session's header
//   # end after <n> snapshots and <m> flips  (a recorded session's last line) how far it went
//   snapshot <n> <word> [numbers]      the display's keys and focus, at the n-th keyboard snapshot
//   snapshot <n> <word> before         a word without numbers seen at the n-th keyboard read,
//                                      before its snapshot
//   snapshot <n> pointer <x> <y> [<buttons>]   the pointer at the n-th snapshot (buttons added:
//                                      1 left, 2 right, 4 middle); pointer-out: it is outside
//   snapshot <n> wheel <steps>         wheel steps since the snapshot before
//   snapshot <n> time <ms>             the time the n-th snapshot saw, when not n * 1000 / 60
//   seed <n>                           the seed chance started from, when the program set none
//   event <word> [numbers] [alt]       a message of the program's windows, one per wait
//   message <button>                   the answer to the next message box
//   # ...                              a comment, to the end of the line
#pragma once

#include <cstdint>
#include <span>

#include "platform/terms.hpp"

namespace sk::session {

// The format version that the recorder writes and the reader knows.
constexpr int kVersion = 1;

// Where a word stands: the line's first word, or the word after "snapshot <n>" or "event".
enum class Place : std::uint8_t { Line, Snapshot, Event };

// What a word's numbers are, in the order they are written.
enum class Numbers : std::uint8_t {
  None,
  Code,          // a keyboard code, 0-255
  Point,         // x y
  Size,          // width height
  SizeIfKnown,   // width height, written only when both are known (above 0)
  Area,          // x y width height
  Key,           // a Windows virtual-key code, then "alt" when Alt is held
  Char,          // a Unicode code point
  Answer,        // a message box's answer
  Seed,          // the seed of chance, a 32-bit whole number
  Pointer,       // x y, then the buttons held when there are any
  Steps,         // wheel steps, positive away from the user
  Milliseconds,  // a time since the program started
};

struct Word {
  Place place;
  const char* word;
  platform::EventKind kind;  // the event it stands for
  Numbers numbers;
  int fewest, most;  // how many numbers it takes: either count ("alt" not counted)
  int button = -1;   // a mouse button word: its button (0 left, 1 middle, 2 right, 3 others)
  bool down = false;
  // The recorder writes events of `kind` with this word; false for a word only a script by hand
  // says, whose event the recorder writes with another word.
  bool recorded = true;
};

// Every word, one row each.
std::span<const Word> words();
// The word of that place, or nullptr.
const Word* find(Place place, const char* word);
// The words of that place, separated by `separator`, for what is said about a line.
std::string list(Place place, const char* separator);

}  // namespace sk::session
