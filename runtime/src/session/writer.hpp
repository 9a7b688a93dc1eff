// Writing the session language: the lines a recording is made of, each as the reader
// (reader.hpp) reads it back, in the words of words.hpp.
#pragma once

#include <string>

#include "session/words.hpp"

namespace sk::session {

// "# spielkurs session <version> <lesson>": a recorded session's first line.
std::string header_line(const std::string& lesson);
// "# end after <n> snapshots and <m> flips": its last line, how far the run went.
std::string closing_line(int snapshots, int flips);
// "snapshot <n> down|up <code>": a key as the n-th keyboard snapshot saw it.
std::string key_line(int snapshot, bool down, int code);
// "snapshot <n> focus-lost|focus-back|quit [before]": the display's focus, or the end from
// outside, after the n-th snapshot (before: at the read of the n-th); empty for another event.
std::string display_line(int snapshot, const platform::Event& e, bool before);
// "event <word> [numbers]": what a window heard; empty for an event the language has no word for.
std::string event_line(const platform::Event& e);
// "snapshot <n> pointer <x> <y> [<buttons>]", or "snapshot <n> pointer-out" for x and y of -1.
std::string pointer_line(int snapshot, int x, int y, int buttons);
// "snapshot <n> wheel <steps>".
std::string wheel_line(int snapshot, int steps);
// "snapshot <n> time <ms>".
std::string time_line(int snapshot, int milliseconds);
// "seed <n>".
std::string seed_line(int seed);
// "message <answer>": what a message box answered.
std::string answer_line(int answer);

}  // namespace sk::session
