// Writing the session language's lines.
#include "session/writer.hpp"

#include <cstdlib>
#include <initializer_list>

#include "platform/keys.hpp"

namespace sk::session {

namespace {

// Each value gets a space in front, so the result is appended straight to a word: {10, -1} gives "
// 10 -1", and an empty list gives an empty string.
std::string numbers(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) {
    // Appended piece by piece: GCC 12 misjudges " " + std::to_string(v) at -O3.
    s += ' ';
    s += std::to_string(v);
  }
  return s;
}

// The word the recorder writes for an event of that place.
const Word* word_of(Place place, const platform::Event& e) {
  // Button numbers outside 0-3 share the row of the other buttons: a press of button 5 becomes
  // "other-button-down".
  const int button = e.button >= 0 && e.button <= 3 ? e.button : 3;
  for (const Word& w : words()) {
    // Several rows can share a kind, and `recorded` settles which is written: KeyDown gives
    // "key-down" and not "tab", FocusLost gives "deactivate" and not "cover". Button and direction
    // count only for rows that name a button.
    if (w.place == place && w.recorded && w.kind == e.kind &&
        (w.button < 0 || (w.button == button && w.down == e.down))) {
      return &w;
    }
  }
  // key_line and pointer_line use the result unchecked, which holds only while the table keeps
  // recorded Snapshot rows for KeyDown, KeyUp and MouseLeave.
  return nullptr;
}

// The word of that place that takes `numbers`.
const Word& word_with(Place place, Numbers n) {
  // The first match is the right one only for kinds of numbers that a single row of the place
  // takes, as with Pointer, Steps, Milliseconds and Seed.
  for (const Word& w : words()) {
    if (w.place == place && w.numbers == n) return w;
  }
  std::abort();  // every kind of numbers the writer writes has its word in the table
}

std::string snapshot_word(int snapshot, const Word& w) {
  return "snapshot " + std::to_string(snapshot) + " " + w.word;
}

// These kinds of numbers are not taken from an event: they have line functions of their own that
// get the values as arguments. With no default in the switch, a compiler that warns about
// unhandled enumerators points here when one is added.
std::string numbers_of(const Word& w, const platform::Event& e) {
  switch (w.numbers) {
    case Numbers::None:
    case Numbers::Answer:
    case Numbers::Code:
    case Numbers::Seed:
    case Numbers::Pointer:
    case Numbers::Steps:
    case Numbers::Milliseconds:
      return {};
    case Numbers::Point:
      return numbers({e.x, e.y});
    case Numbers::Size:
      return numbers({e.width, e.height});
    case Numbers::SizeIfKnown:
      // Both or neither, since one number alone would not fit the row's counts: 640 by 0 is
      // written as plain "event restore".
      return e.width > 0 && e.height > 0 ? numbers({e.width, e.height}) : std::string();
    case Numbers::Area:
      return numbers({e.x, e.y, e.width, e.height});
    case Numbers::Key: {
      const platform::keys::KeyRow* row = platform::keys::row_of(e.key);
      // A key without a row is written as 0. " alt" must follow the number.
      return numbers({row != nullptr ? row->vk : 0}) + (e.alt ? " alt" : "");
    }
    case Numbers::Char:
      // Without the cast to a number the character itself could not go in the list: 'A' is written
      // as "event char 65".
      return numbers({static_cast<int>(e.ch)});
  }
  return {};
}

}  // namespace

std::string header_line(const std::string& lesson) {
  return "# spielkurs session " + std::to_string(kVersion) + " " + lesson;
}

std::string closing_line(int snapshots, int flips) {
  return "# end after " + std::to_string(snapshots) + " snapshots and " + std::to_string(flips) +
         " flips";
}

std::string key_line(int snapshot, bool down, int code) {
  platform::Event e;
  e.kind = down ? platform::EventKind::KeyDown : platform::EventKind::KeyUp;
  return "snapshot " + std::to_string(snapshot) + " " + word_of(Place::Snapshot, e)->word +
         numbers({code});
}

std::string display_line(int snapshot, const platform::Event& e, bool before) {
  const Word* w = word_of(Place::Snapshot, e);
  // Words that need numbers are turned away, as this line has no room for them: a MouseMove finds
  // "pointer" and yields an empty line.
  if (w == nullptr || w->numbers != Numbers::None) return {};
  return "snapshot " + std::to_string(snapshot) + " " + w->word + (before ? " before" : "");
}

std::string event_line(const platform::Event& e) {
  const Word* w = word_of(Place::Event, e);
  if (w == nullptr) return {};
  return "event " + std::string(w->word) + numbers_of(*w, e);
}

std::string pointer_line(int snapshot, int x, int y, int buttons) {
  // One negative coordinate is enough to count as outside, and the buttons are then left out.
  if (x < 0 || y < 0) {
    platform::Event e;
    e.kind = platform::EventKind::MouseLeave;
    return snapshot_word(snapshot, *word_of(Place::Snapshot, e));
  }
  const Word& w = word_with(Place::Snapshot, Numbers::Pointer);
  // Left and right held together are 1 + 2, so the line ends in 3; with none held the third number
  // is dropped.
  return snapshot_word(snapshot, w) + (buttons != 0 ? numbers({x, y, buttons}) : numbers({x, y}));
}

std::string wheel_line(int snapshot, int steps) {
  return snapshot_word(snapshot, word_with(Place::Snapshot, Numbers::Steps)) + numbers({steps});
}

std::string time_line(int snapshot, int milliseconds) {
  return snapshot_word(snapshot, word_with(Place::Snapshot, Numbers::Milliseconds)) +
         numbers({milliseconds});
}

std::string seed_line(int seed) {
  return word_with(Place::Line, Numbers::Seed).word + numbers({seed});
}

std::string answer_line(int answer) {
  for (const Word& w : words()) {
    if (w.place == Place::Line && w.numbers == Numbers::Answer) return w.word + numbers({answer});
  }
  return {};
}

}  // namespace sk::session
