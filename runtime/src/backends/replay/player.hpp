// The script player: the input side of a platform whose user is an input script.
//
// It turns the script's lines into the plain events a backend reports: the keys and focus lines
// at the keyboard polls they name, one window event per wait (with the small desktop that those
// need: which window is in front, what lies over it, the screen a maximised window fills), and
// the answers of the message boxes. The headless platform plays a script with it, and so does a
// replay on another platform (replay_platform.hpp), which shows what the program shows there.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "session/reader.hpp"

namespace sk::platform::replay {

// What is played: the script and its limits.
struct Input {
  std::string script;                 // the text of SPIELKURS_INPUT's file
  std::string script_name = "input";  // for error messages
  // Then Escape goes down. A recorded session is played past it as far as its recording went.
  int snapshot_limit = 10000;
  std::string program;  // a recorded session must be of this lesson; empty: of any

  // Reads SPIELKURS_INPUT, SPIELKURS_SNAPSHOT_LIMIT and the lesson's name; ends the program with
  // a clear message when one is malformed (an empty file among them: no script, no session).
  static Input from_environment();
};

class Player {
 public:
  // Reads the whole script first: a malformed one ends the program before its first step.
  explicit Player(const Input& input);
  // Plays a script already read.
  Player(session::Script script, int snapshot_limit, const std::string& script_name = "input");
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // The screen a maximised window fills.
  static constexpr int kScreenWidth = 1024;
  static constexpr int kScreenHeight = 768;
  // Waits after the script ran out, each answered by a close request, before the program is
  // ended from outside: a run always ends.
  static constexpr int kCloseRequestsAtEnd = 1000;

  // Recorded sessions longer than this show their progress on a terminal, every so many.
  static constexpr int kLongReplay = 3000;
  static constexpr int kProgressEvery = 250;

  // The display: shown in front when opened; in front or not as the script says since. The
  // script's focus lines of snapshot 0 happen once the display is first open.
  void display_opened();
  bool foreground() const { return foreground_; }
  // The display's events of this poll: focus changes, and at a keyboard poll its keys.
  void poll(std::vector<Event>& out, Poll why);
  int snapshots() const { return snapshots_; }
  // The time the script gives the snapshot being taken, if it gives one.
  std::optional<int> snapshot_time() const;
  // The seed the script gives, if it gives one.
  std::optional<int> seed() const { return script_.seed; }
  // The snapshot after which Escape goes down: the limit, or a recorded session's own end.
  int snapshot_limit() const { return snapshot_limit_; }
  const session::Script& script() const { return script_; }

  // The answer of the next message box, told on standard error with the box.
  int answer(const MessageBox& box);

  // The program's windows, the last opened in front.
  void window_opened(int number, const WindowRequest& request);
  void window_closed(int number);
  // The window in front, or -1.
  int front_window() const { return opened_.empty() ? -1 : opened_.back(); }
  // What the next wait gets: the character a key line typed, else the script's next window line
  // for the window in front, and when the script has run out, close requests and at last the end.
  Event next_window_event();

  // Where the script stands, for a run that goes on live after it (continue_platform.hpp): the
  // window events it has yet to give, posted ones included; whether a box has an answer left;
  // whether it holds a key down.
  bool window_events_left() const {
    return !posted_.empty() || next_window_event_ < script_.window_events.size();
  }
  bool answers_left() const { return next_answer_ < script_.answers.size(); }
  bool holds(int code) const { return code >= 0 && code < 256 && held_[code]; }

 private:
  void start(const std::string& script_name);
  void focus(bool gained, std::vector<Event>& out);
  void show_progress(int n);
  // What a focus or quit line does, into `out`.
  void act(const session::KeyLine& k, std::vector<Event>& out);
  // What the pointer and wheel lines of snapshot `n` say, as the display's mouse events.
  void pointer_events(int n, std::vector<Event>& out) const;
  Event translate(const session::WindowLine& line, int number);

  int snapshot_limit_;
  session::Script script_;
  std::string script_name_;
  bool display_seen_ = false;  // the display was open once: snapshot 0's focus lines are played
  bool progress_ = false;      // shown on the terminal; a line is open there
  std::size_t next_answer_ = 0;
  std::size_t next_window_event_ = 0;

  bool held_[256] = {};  // the keys the script holds down
  bool foreground_ = true;
  std::vector<Event> pending_;  // focus changes, for the next poll of any kind
  int snapshots_ = 0;

  std::map<int, WindowFrame> frames_;       // of the open windows, for the size a maximise gives
  std::vector<int> opened_;                 // open window numbers, the last opened last
  std::deque<Event> posted_;                // the characters typed by key lines, for the next waits
  std::vector<std::array<int, 4>> covers_;  // windows lying over ours, the last on top
  int ending_waits_ = 0;
};

}  // namespace sk::platform::replay
