// The script player: deterministic, no clocks and no sleeps; every event follows the script.
#include "platform/replay/player.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/keys.hpp"
#include "settings.hpp"
#include "text.hpp"

namespace sk::platform::replay {

namespace {

constexpr int kEscape = 1;

// The input script's file: a regular file of reasonable size, read whole.
std::string read_script(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    settings::refuse("SPIELKURS_INPUT: cannot read " + path + ": " + std::strerror(errno));
  }
  if (!S_ISREG(st.st_mode)) settings::refuse("SPIELKURS_INPUT: " + path + " is not a regular file");
  if (static_cast<std::uintmax_t>(st.st_size) > Input::kLargestScript) {
    settings::refuse("SPIELKURS_INPUT: " + path + " is larger than " +
                     std::to_string(Input::kLargestScript >> 20) + " MiB");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) settings::refuse("SPIELKURS_INPUT: cannot read " + path);
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  // Nothing to play is no script: a session cut down to nothing, or the wrong file.
  if (text.empty()) settings::refuse("SPIELKURS_INPUT: " + path + " is empty: no script to play");
  return text;
}

Event display_event(EventKind kind, Key key = {}) {
  Event e;
  e.kind = kind;
  e.window = kDisplayWindow;
  e.key = key;
  return e;
}

}  // namespace

Input Input::from_environment() {
  Input c;
  if (const auto input = settings::get("SPIELKURS_INPUT")) {
    c.script = read_script(*input);
    c.script_name = *input;
  }
  if (const auto limit = settings::get("SPIELKURS_SNAPSHOT_LIMIT")) {
    const auto n = settings::parse_int(*limit);
    if (!n || *n < 0) {
      settings::refuse("SPIELKURS_SNAPSHOT_LIMIT: \"" + *limit + "\" is not a number of snapshots");
    }
    c.snapshot_limit = *n;
  }
  c.program = settings::lesson_name();
  return c;
}

Player::Player(const Input& input)
    : snapshot_limit_(input.snapshot_limit),
      script_(parse_script(input.script, input.script_name, input.program)) {
  start(input.script_name);
  if (script_.version == 0 && !script_.keys.empty() &&
      script_.keys.rbegin()->first > snapshot_limit_) {
    // Written by hand: the limit holds, and the script's lines past it are not played.
    const auto past = script_.keys.upper_bound(snapshot_limit_);
    std::fprintf(stderr,
                 "spielkurs: %s:%d: snapshot %d lies past the snapshot limit: the script is played "
                 "to snapshot %d (SPIELKURS_SNAPSHOT_LIMIT)\n",
                 script_name_.c_str(), past->second.line, past->first, snapshot_limit_);
    std::fflush(stderr);
  }
}

Player::Player(Script script, int snapshot_limit, const std::string& script_name)
    : snapshot_limit_(snapshot_limit), script_(std::move(script)) {
  start(script_name);
}

void Player::start(const std::string& script_name) {
  script_name_ = script_name;
  if (script_.version > 0) {
    // A recorded session is played to its end, however long it went (its own Escape or quit
    // ends it), and not one snapshot further than that or the limit.
    snapshot_limit_ = std::max(snapshot_limit_, script_.recorded_snapshots);
    progress_ = script_.recorded_snapshots > kLongReplay && isatty(STDERR_FILENO) == 1;
  }
  // A quit of "snapshot 0" happens before the first snapshot: at the first poll of any kind.
  const auto [first, last] = script_.keys.equal_range(0);
  for (auto it = first; it != last; ++it) {
    if (it->second.kind == KeyLine::Quit) act(it->second, pending_);
  }
}

Player::~Player() {
  if (progress_ && snapshots_ > 0) std::fputc('\n', stderr);
}

void Player::display_opened() {
  foreground_ = true;
  if (display_seen_) return;
  display_seen_ = true;
  // Focus changes of "snapshot 0" came after the display opened, before the first snapshot.
  const auto [first, last] = script_.keys.equal_range(0);
  for (auto it = first; it != last; ++it) {
    if (it->second.kind != KeyLine::Quit) act(it->second, pending_);
  }
}

void Player::show_progress(int n) {
  if (!progress_ || (n % kProgressEvery != 0 && n != script_.recorded_snapshots)) return;
  if (n > script_.recorded_snapshots) return;
  std::fprintf(stderr, "\rspielkurs: replaying %s: snapshot %d of %d (%d%%)", script_name_.c_str(),
               n, script_.recorded_snapshots,
               static_cast<int>(100LL * n / script_.recorded_snapshots));
  std::fflush(stderr);
}

void Player::focus(bool gained, std::vector<Event>& out) {
  if (gained == foreground_) return;
  foreground_ = gained;
  out.push_back(display_event(gained ? EventKind::FocusGained : EventKind::FocusLost));
  // Back in front, the keys still held are reported, as the desktop does.
  if (gained) {
    for (int code = 0; code < 256; ++code) {
      if (held_[code]) out.push_back(display_event(EventKind::KeyDown, Key::code(code)));
    }
  }
}

void Player::act(const KeyLine& k, std::vector<Event>& out) {
  if (k.kind == KeyLine::Quit) {
    out.push_back(Event::of(EventKind::Quit, kNoWindow));
  } else if (k.kind == KeyLine::FocusLost || k.kind == KeyLine::FocusBack) {
    focus(k.kind == KeyLine::FocusBack, out);
  }
}

void Player::poll(std::vector<Event>& out, Poll why) {
  out.insert(out.end(), pending_.begin(), pending_.end());
  pending_.clear();
  if (why != Poll::Keyboard) return;
  const int n = ++snapshots_;
  const auto [first, last] = script_.keys.equal_range(n);
  // What was seen at this very read comes before its keys and its snapshot.
  for (auto it = first; it != last; ++it) {
    if (it->second.before) act(it->second, out);
  }
  for (auto it = first; it != last; ++it) {
    const KeyLine& k = it->second;
    if (k.kind != KeyLine::Down && k.kind != KeyLine::Up) continue;
    held_[k.code] = k.kind == KeyLine::Down;
    out.push_back(
        display_event(held_[k.code] ? EventKind::KeyDown : EventKind::KeyUp, Key::code(k.code)));
  }
  show_progress(n);
  if (n > snapshot_limit_) {
    // The run must end: Escape goes down, and nothing keeps the snapshot from seeing it, not
    // even a display the program closed: the keyboard is told it is in front again.
    foreground_ = false;
    focus(true, out);
    held_[kEscape] = true;
    out.push_back(display_event(EventKind::KeyDown, Key::code(kEscape)));
  }
  // Focus changes take effect right after this snapshot.
  for (auto it = first; it != last; ++it) {
    if (!it->second.before) act(it->second, pending_);
  }
}

int Player::answer(const MessageBox& box) {
  const int button = next_answer_ < script_.answers.size() ? script_.answers[next_answer_++] : 1;
  std::fprintf(stderr, "message box: title=\"%s\" text=\"%s\" flags=%d -> %d\n",
               text::for_terminal(box.title, false).c_str(),
               text::for_terminal(box.text, true).c_str(), box.flags, button);
  std::fflush(stderr);
  return button;
}

void Player::window_opened(int number, const WindowRequest& request) {
  window_closed(number);
  frames_[number] = request.frame;
  opened_.push_back(number);
}

void Player::window_closed(int number) {
  frames_.erase(number);
  opened_.erase(std::remove(opened_.begin(), opened_.end(), number), opened_.end());
  std::erase_if(posted_, [number](const Event& e) { return e.window == number; });
}

Event Player::translate(const WindowLine& line, int number) {
  Event e;
  e.window = number;
  const std::string& k = line.kind;
  const std::vector<int>& a = line.args;
  auto at = [&](int x, int y) {
    e.x = x;
    e.y = y;
  };
  if (k == "mouse-move") {
    e.kind = EventKind::MouseMove;
    at(a[0], a[1]);
  } else if (k.ends_with("button-down") || k.ends_with("button-up")) {
    e.kind = EventKind::MouseButton;
    e.button = k.starts_with("right-")    ? 2
               : k.starts_with("middle-") ? 1
               : k.starts_with("other-")  ? 3
                                          : 0;
    e.down = k.ends_with("-down");
    if (a.size() == 2) at(a[0], a[1]);
  } else if (k == "wheel" || k == "mouse-enter" || k == "mouse-leave" || k == "show" ||
             k == "hide") {
    e.kind = k == "wheel"         ? EventKind::MouseWheel
             : k == "mouse-enter" ? EventKind::MouseEnter
             : k == "mouse-leave" ? EventKind::MouseLeave
             : k == "show"        ? EventKind::Shown
                                  : EventKind::Hidden;
  } else if (k == "key-down" || k == "key-up") {
    e.kind = k == "key-down" ? EventKind::KeyDown : EventKind::KeyUp;
    e.key = keys::from_vk(a[0]);
    e.alt = line.alt;
    // A key that types a character is followed by it, as on the desktop.
    const keys::KeyRow* row = keys::row_of(e.key);
    if (e.kind == EventKind::KeyDown && !e.alt && row != nullptr && row->typed != 0) {
      Event typed = Event::of(EventKind::Char, number);
      typed.ch = row->typed;
      posted_.push_back(typed);
    }
  } else if (k == "char") {
    e.kind = EventKind::Char;
    e.ch = static_cast<char32_t>(a[0]);
  } else if (k == "tab") {
    e.kind = EventKind::KeyDown;
    e.key = keys::kTab;
  } else if (k == "activate" || k == "deactivate") {
    e.kind = k == "activate" ? EventKind::FocusGained : EventKind::FocusLost;
  } else if (k == "paint") {
    e.kind = EventKind::Exposed;
    if (a.size() == 4) {
      at(a[0], a[1]);
      e.width = a[2];
      e.height = a[3];
    } else {
      e.width = e.height = 1 << 30;  // all of it, however large it is now
    }
  } else if (k == "cover") {
    // Another window comes over that part and becomes the active one.
    covers_.push_back({a[0], a[1], a[2], a[3]});
    e.kind = EventKind::FocusLost;
  } else if (k == "uncover") {
    const auto c = covers_.back();
    covers_.pop_back();
    e.kind = EventKind::Exposed;
    at(c[0], c[1]);
    e.width = c[2];
    e.height = c[3];
  } else if (k == "move") {
    e.kind = EventKind::Moved;
    at(a[0], a[1]);
  } else if (k == "resize") {
    e.kind = EventKind::Resized;
    e.width = a[0];
    e.height = a[1];
  } else if (k == "minimize") {
    e.kind = EventKind::Minimised;
  } else if (k == "maximize") {
    // The whole screen less the frame, unless the line says to what size.
    const WindowFrame f = frames_[number];
    e.kind = EventKind::Maximised;
    e.width = a.size() == 2 ? a[0] : std::max(0, kScreenWidth - 2 * f.side);
    e.height = a.size() == 2 ? a[1] : std::max(0, kScreenHeight - f.top - f.bottom);
  } else if (k == "restore") {
    e.kind = EventKind::Restored;
    if (a.size() == 2) {
      e.width = a[0];
      e.height = a[1];
    }
  } else if (k == "close") {
    e.kind = EventKind::CloseRequest;
  } else if (k == "quit") {
    e.kind = EventKind::Quit;
    e.window = kNoWindow;
  } else {  // foreign: a timer message posted to the thread, to no window
    e.kind = EventKind::Other;
    e.window = kNoWindow;
  }
  return e;
}

Event Player::next_window_event() {
  if (!posted_.empty()) {
    const Event e = posted_.front();
    posted_.pop_front();
    return e;
  }
  const int current = front_window();
  Event e;
  e.window = kNoWindow;
  if (next_window_event_ < script_.window_events.size()) {
    const WindowLine& line = script_.window_events[next_window_event_++];
    if (current < 0) return e;  // nowhere to go: a message to no window of ours
    return translate(line, current);
  }
  // The script has run out: the user closes the window, and at last the program is ended.
  if (++ending_waits_ > kCloseRequestsAtEnd || current < 0) {
    e.kind = EventKind::Quit;
    return e;
  }
  e.kind = EventKind::CloseRequest;
  e.window = current;
  return e;
}

}  // namespace sk::platform::replay
