// The conductor: the sequences that span the runtime's parts (the ending, the loss and recovery
// of the display, closing a window or the display), and the one door to the platform: the
// platform's events enter the runtime here, the runtime's posted events wait here, and every
// request to the platform goes out from here.
#pragma once

#include <string>

#include "pixels/surface.hpp"
#include "platform/terms.hpp"
#include "spielkurs/runtime.hpp"

namespace sk::conductor {

// The ordinary ending: ends the open drawing, closes the windows, the display and the keyboard,
// and exits with `status`.
[[noreturn]] void end_program(int status);

// Takes the events waiting on the platform and hands each to the part it concerns.
void take_events(platform::Poll why);
// Where an event came from: a poll of the messages or of the keyboard, or a window's wait.
enum class Source { Messages, Keyboard, Wait };
// Hands one event to the part it concerns: the keyboard and the display's messages take the
// display window's events, the windows' queue takes theirs, and a quit ends the program.
void take(const platform::Event& e, Source from);
// An event of one of the program's windows as it arrives (polled, or straight from a wait): its
// keys and its focus go to the keyboard too.
void window_heard(const platform::Event& e);
// The n-th keyboard snapshot, `taken` or not: the time it sees (the platform's, or its own), and
// the pointer's snapshot with the keys'; both recorded.
void snapshot_taken(int n, bool taken);
// The first draw of a program that set no seed: chance starts from the session's seed, else
// SPIELKURS_SEED, else one from the platform's clock, else 1; the recording keeps it.
void seed_chance();

// Window `number` has just opened: it has the keyboard.
void window_opened(int number);

// The display window's message processing (the page flip, the opening): the events waiting, then
// the activation notices heard since the last time.
void process_display_messages();
// The user is back: the display mode set again and every mode-0 sprite reloaded, in slot order.
void recover_display();
// Everything CloseDisplay releases but the video system.
void close_display();
void close_keyboard();

// The video system and the keyboard device, as InitSprite and InitKeyboard ask for them.
bool open_video();
// Lets the video system go (CloseDisplay, the ending), when it was had.
void close_video();
bool open_keyboard();
// The display window, shown; false when the platform could not open it.
bool open_display(int width, int height, const std::string& title);
// Hands the visible picture to the platform (see Platform::present).
platform::Presented present(const SurfaceView& visible, bool fresh);
// Shows a message box on the platform and waits for its answer.
int show_message(const platform::MessageBox& box);
// One pass of sound, at every page flip: the sounds playing are mixed and handed to the platform
// (once the program has loaded a sound; before that the pass is only counted).
void play_audio_pass();

// Ends the open drawing; the window it was on shows what was drawn.
void end_drawing();
// Opens window `number` on the platform and takes it on, shown: its handle, or 0 when the
// platform gave no window or no client area could be had (then it is closed again).
SkWindow open_window(int number, const platform::WindowRequest& request);
// Closes window `number`, ending a drawing open on it first.
void close_window(int number);
// Shows window `number` when it changed since it was last shown.
void show_window(int number);
// Shows every window drawn on since it was last shown.
void show_changed();
// The next event for the program's windows: one that arrived during a page flip, else one the
// runtime posted, else the platform's next; the display's events and a quit met on the way go
// where they belong. Each is recorded as the program takes it.
platform::Event next_window_event();
// Closes every window (the ending).
void close_windows();

}  // namespace sk::conductor
