// The script player: deterministic, no clocks and no sleeps; every event follows the script.
#include "backends/replay/player.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "platform/keys.hpp"
#include "settings/settings.hpp"
#include "text/text.hpp"

namespace sk::platform::replay {

namespace {

constexpr int kEscape = 1;

// The input script's file, read whole; a wrong one ends the program.
std::string read_script(const std::string& path) {
  std::string error;
  auto text = session::read_file(path, error);
  if (!text) settings::refuse("SPIELKURS_INPUT: " + error);
  return std::move(*text);
}

// A key of the display by its keyboard code, as the script names it.
Event display_event(EventKind kind, int code = -1) {
  Event e;
  e.kind = kind;
  e.window = kDisplayWindow;
  e.code = code;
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
      script_(session::parse_script(input.script, input.script_name, input.program)) {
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

Player::Player(session::Script script, int snapshot_limit, const std::string& script_name)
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
    if (it->second.kind == EventKind::Quit) act(it->second, pending_);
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
    if (it->second.kind != EventKind::Quit) act(it->second, pending_);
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
      if (held_[code]) out.push_back(display_event(EventKind::KeyDown, code));
    }
  }
}

void Player::act(const session::KeyLine& k, std::vector<Event>& out) {
  if (k.kind == EventKind::Quit) {
    out.push_back(Event::of(EventKind::Quit, kNoWindow));
  } else if (k.kind == EventKind::FocusLost || k.kind == EventKind::FocusGained) {
    focus(k.kind == EventKind::FocusGained, out);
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
    const session::KeyLine& k = it->second;
    if (k.kind != EventKind::KeyDown && k.kind != EventKind::KeyUp) continue;
    held_[k.code] = k.kind == EventKind::KeyDown;
    out.push_back(display_event(k.kind, k.code));
  }
  pointer_events(n, out);
  show_progress(n);
  if (n > snapshot_limit_) {
    // The run must end: Escape goes down, and nothing keeps the snapshot from seeing it, not
    // even a display the program closed: the keyboard is told it is in front again.
    foreground_ = false;
    focus(true, out);
    held_[kEscape] = true;
    out.push_back(display_event(EventKind::KeyDown, kEscape));
  }
  // Focus changes take effect right after this snapshot.
  for (auto it = first; it != last; ++it) {
    if (!it->second.before) act(it->second, pending_);
  }
}

void Player::pointer_events(int n, std::vector<Event>& out) const {
  if (const auto p = script_.pointer.find(n); p != script_.pointer.end()) {
    if (p->second.x < 0) {
      out.push_back(display_event(EventKind::MouseLeave));
    } else {
      Event move = display_event(EventKind::MouseMove);
      move.x = p->second.x;
      move.y = p->second.y;
      out.push_back(move);
      // The line holds the buttons as they are: each of them down or up.
      constexpr int kButtons[][2] = {{0, 1}, {2, 2}, {1, 4}};  // platform button, the line's bit
      for (const auto& [button, bit] : kButtons) {
        Event b = display_event(EventKind::MouseButton);
        b.button = button;
        b.down = (p->second.buttons & bit) != 0;
        b.x = move.x;
        b.y = move.y;
        out.push_back(b);
      }
    }
  }
  if (const auto w = script_.wheel.find(n); w != script_.wheel.end()) {
    Event wheel = display_event(EventKind::MouseWheel);
    wheel.steps = w->second.value;
    out.push_back(wheel);
  }
}

std::optional<int> Player::snapshot_time() const {
  const auto t = script_.times.find(snapshots_);
  if (t == script_.times.end()) return std::nullopt;
  return t->second.value;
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

Event Player::translate(const session::WindowLine& line, int number) {
  const session::Word& w = *line.word;
  const std::string_view word = w.word;
  const std::vector<int>& a = line.args;
  Event e = Event::of(w.kind, number);
  // The end from outside and a timer message go to the program, not to a window.
  if (w.kind == EventKind::Quit || w.kind == EventKind::Other) e.window = kNoWindow;
  if (w.button >= 0) {
    e.button = w.button;
    e.down = w.down;
  }
  auto at = [&](int x, int y) {
    e.x = x;
    e.y = y;
  };
  auto sized = [&](int width, int height) {
    e.width = width;
    e.height = height;
  };
  switch (w.numbers) {
    case session::Numbers::Point:
      if (a.size() == 2) at(a[0], a[1]);
      break;
    case session::Numbers::Size:
    case session::Numbers::SizeIfKnown:
      if (a.size() == 2) sized(a[0], a[1]);
      break;
    case session::Numbers::Area:
      if (a.size() == 4) {
        at(a[0], a[1]);
        sized(a[2], a[3]);
      }
      break;
    case session::Numbers::Key:
      e.key = keys::from_vk(a[0]);
      e.alt = line.alt;
      break;
    case session::Numbers::Char:
      e.ch = static_cast<char32_t>(a[0]);
      break;
    case session::Numbers::None:
    case session::Numbers::Code:
    case session::Numbers::Answer:
    case session::Numbers::Seed:
    case session::Numbers::Pointer:
    case session::Numbers::Steps:
    case session::Numbers::Milliseconds:
      break;
  }
  // What the small desktop adds to a line.
  if (w.numbers == session::Numbers::Key && e.kind == EventKind::KeyDown && !e.alt) {
    // A key that types a character is followed by it, as on the desktop.
    const keys::KeyRow* row = keys::row_of(e.key);
    if (row != nullptr && row->typed != 0) {
      Event typed = Event::of(EventKind::Char, number);
      typed.ch = row->typed;
      posted_.push_back(typed);
    }
  } else if (word == "tab") {
    e.key = keys::kTab;
  } else if (word == "paint" && a.empty()) {
    sized(1 << 30, 1 << 30);  // all of it, however large it is now
  } else if (word == "cover") {
    // The other window's area is the desktop's; the program hears only that it is no longer active.
    covers_.push_back({a[0], a[1], a[2], a[3]});
    at(0, 0);
    sized(0, 0);
  } else if (word == "uncover") {
    const auto c = covers_.back();
    covers_.pop_back();
    at(c[0], c[1]);
    sized(c[2], c[3]);
  } else if (word == "maximize" && a.empty()) {
    // The whole screen less the frame, unless the line says to what size.
    const WindowFrame f = frames_[number];
    sized(std::max(0, kScreenWidth - 2 * f.side), std::max(0, kScreenHeight - f.top - f.bottom));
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
    const session::WindowLine& line = script_.window_events[next_window_event_++];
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
