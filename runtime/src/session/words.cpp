// The one table of the session language's words.
#include "session/words.hpp"

#include <cstring>
#include <string>

namespace sk::session {

namespace {

using platform::EventKind;
using enum Place;

// clang-format off
constexpr Word kWords[] = {
    {Line, "message", EventKind::Other, Numbers::Answer, 1, 1},
    {Line, "seed", EventKind::Other, Numbers::Seed, 1, 1},

    {Snapshot, "down", EventKind::KeyDown, Numbers::Code, 1, 1},
    {Snapshot, "up", EventKind::KeyUp, Numbers::Code, 1, 1},
    {Snapshot, "focus-lost", EventKind::FocusLost, Numbers::None, 0, 0},
    {Snapshot, "focus-back", EventKind::FocusGained, Numbers::None, 0, 0},
    {Snapshot, "quit", EventKind::Quit, Numbers::None, 0, 0},
    {Snapshot, "pointer", EventKind::MouseMove, Numbers::Pointer, 2, 3},
    {Snapshot, "pointer-out", EventKind::MouseLeave, Numbers::None, 0, 0},
    {Snapshot, "wheel", EventKind::MouseWheel, Numbers::Steps, 1, 1},
    {Snapshot, "time", EventKind::Other, Numbers::Milliseconds, 1, 1},

    {Event, "mouse-move", EventKind::MouseMove, Numbers::Point, 2, 2},
    {Event, "button-down", EventKind::MouseButton, Numbers::Point, 0, 2, 0, true},
    {Event, "button-up", EventKind::MouseButton, Numbers::Point, 0, 2, 0, false},
    {Event, "right-button-down", EventKind::MouseButton, Numbers::Point, 0, 2, 2, true},
    {Event, "right-button-up", EventKind::MouseButton, Numbers::Point, 0, 2, 2, false},
    {Event, "middle-button-down", EventKind::MouseButton, Numbers::Point, 0, 2, 1, true},
    {Event, "middle-button-up", EventKind::MouseButton, Numbers::Point, 0, 2, 1, false},
    {Event, "other-button-down", EventKind::MouseButton, Numbers::Point, 0, 2, 3, true},
    {Event, "other-button-up", EventKind::MouseButton, Numbers::Point, 0, 2, 3, false},
    {Event, "wheel", EventKind::MouseWheel, Numbers::None, 0, 0},
    {Event, "mouse-enter", EventKind::MouseEnter, Numbers::None, 0, 0},
    {Event, "mouse-leave", EventKind::MouseLeave, Numbers::None, 0, 0},
    {Event, "key-down", EventKind::KeyDown, Numbers::Key, 1, 1},
    {Event, "key-up", EventKind::KeyUp, Numbers::Key, 1, 1},
    {Event, "char", EventKind::Char, Numbers::Char, 1, 1},
    // The Tab key going down, by itself.
    {Event, "tab", EventKind::KeyDown, Numbers::None, 0, 0, -1, false, false},
    {Event, "activate", EventKind::FocusGained, Numbers::None, 0, 0},
    {Event, "deactivate", EventKind::FocusLost, Numbers::None, 0, 0},
    // Without numbers: all of the client area, however large it is then.
    {Event, "paint", EventKind::Exposed, Numbers::Area, 0, 4},
    // Another window comes over that part and becomes the active one; it goes away again.
    {Event, "cover", EventKind::FocusLost, Numbers::Area, 4, 4, -1, false, false},
    {Event, "uncover", EventKind::Exposed, Numbers::None, 0, 0, -1, false, false},
    {Event, "move", EventKind::Moved, Numbers::Point, 2, 2},
    {Event, "resize", EventKind::Resized, Numbers::Size, 2, 2},
    {Event, "minimize", EventKind::Minimised, Numbers::None, 0, 0},
    // Without numbers: the whole screen less the window's frame.
    {Event, "maximize", EventKind::Maximised, Numbers::Size, 0, 2},
    {Event, "restore", EventKind::Restored, Numbers::SizeIfKnown, 0, 2},
    {Event, "show", EventKind::Shown, Numbers::None, 0, 0},
    {Event, "hide", EventKind::Hidden, Numbers::None, 0, 0},
    {Event, "close", EventKind::CloseRequest, Numbers::None, 0, 0},
    // A timer message posted to the thread, to no window.
    {Event, "foreign", EventKind::Other, Numbers::None, 0, 0},
    {Event, "quit", EventKind::Quit, Numbers::None, 0, 0},
};
// clang-format on

}  // namespace

// The span views the constant table itself, so nothing is copied and it stays valid for the whole
// run. Row order matters to those who walk it: the writer takes the first row that fits an event.
std::span<const Word> words() {
  return kWords;
}

// The place is part of the key because "wheel" and "quit" stand in two places:
// find(Place::Snapshot, "wheel") gives the row that takes steps, find(Place::Event, "wheel") the
// one without numbers. The pointer leads into the constant table, so a caller may keep it and must
// not free it. `word` must be a terminated string, never null, since strcmp reads it.
const Word* find(Place place, const char* word) {
  for (const Word& w : kWords) {
    // The whole word must match, case included: "pointer" does not find "pointer-out", and "Quit"
    // finds nothing.
    if (w.place == place && std::strcmp(w.word, word) == 0) return &w;
  }
  // A word known only in another place ends here too, such as "seed" looked up as an event.
  return nullptr;
}

// The words come in table order, so list(Place::Line, ", ") gives "message, seed". Rows that only
// a script by hand uses, such as "tab" and "cover", are listed as well, because `recorded` is not
// looked at here.
std::string list(Place place, const char* separator) {
  std::string out;
  for (const Word& w : kWords) {
    if (w.place != place) continue;
    // The separator goes before every word but the first, so none is left at either end. An empty
    // `out` marks the first word, which holds as long as no row has an empty word.
    if (!out.empty()) out += separator;
    out += w.word;
  }
  return out;
}

}  // namespace sk::session
