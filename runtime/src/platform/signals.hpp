// The signals that end a program from outside (Ctrl+C, kill, a closed terminal), for the
// backends: caught while a backend can end the program in order, left alone where the program was
// started with them ignored (nohup), and never handed on to the processes the program starts.
#pragma once

#include <sys/types.h>

#include <string>

namespace sk::platform::signals {

enum class Ending {
  InOrder,  // the first signal is noted, the backend runs the ending; a second ends at once
  AtOnce,   // the signal ends the program at once, after the file in hand is finished
};

// Catches SIGINT, SIGTERM and SIGHUP, each unless it was ignored when the program started;
// counted, the first claim chooses how a signal ends the program.
void catch_ending(Ending how);
void release_ending();
// The signal that arrived since the first claim, or 0.
int caught();

// Every process forked from here on (ours or a library's, such as a message box's) starts with
// the signals as the program found them and is killed when its parent ends. Called before the
// first fork; safe to call again.
void guard_children();

// While a message box is up: the processes forked meanwhile are the box's. A signal kills them
// (so that a box shown in-process gives the program back), and a hard end reaps them first.
void watch_children();
void unwatch_children();

// A file written under a temporary name (`partial`): a signal that comes meanwhile waits until
// finish_file, which then ends the program with it; a second signal removes the partial file
// and ends the program at once.
void begin_file(const std::string& partial);
void finish_file();

}  // namespace sk::platform::signals
