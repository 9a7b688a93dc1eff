// The session recorder: with SPIELKURS_RECORD=<file>, what the user does is written as it happens,
// one line at a time and flushed, in the session language (session/words.hpp), so that the
// session replays on the headless platform to the same pictures. It is written beside <file> and
// moved onto it when the program ends, so that a run that is killed never leaves half a session
// over a whole one.
#pragma once

#include <cstdint>

#include "platform/terms.hpp"

namespace sk::recorder {

// True while a session is being recorded.
bool active();
// The n-th keyboard read: its snapshot's keys, or nullptr when it failed.
void keyboard_read(int n, const std::uint8_t* keys);
// The time the n-th snapshot saw: written when it is not `usual` (n * 1000 / 60).
void time_seen(int n, int milliseconds, int usual);
// The pointer at the n-th snapshot, taken: written when it changed since the last line, or a
// window heard of the mouse since (a replay hands that window the same event, which moves the
// pointer too); wheel steps when there are any.
void pointer_seen(int n, int x, int y, int buttons, int wheel);
// The seed chance started from when the program set none.
void seed_chosen(int seed);
// A page flip showed a new picture.
void flipped();
// The display's focus changed, or the program is ended from outside; `at_read` when seen at a
// keyboard read, before its snapshot.
void display_event(const platform::Event& e, bool at_read);
// A window event, as WaitEvent takes it.
void window_event(const platform::Event& e);
// A message box's answer, as the platform gave it.
void box_answer(int answer);
// When the program ends, the closing line says how many snapshots and flips it made: a replay
// goes as far as that and no further, and a session without it was cut short.

}  // namespace sk::recorder
