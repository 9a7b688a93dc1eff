// The session recorder: the user's doings as input script lines, written and flushed as they come.
#include "recorder.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/keys.hpp"
#include "settings.hpp"

namespace sk::recorder {

namespace {

struct Recorder {
  std::FILE* file = nullptr;
  int snapshots = 0;  // keyboard reads, failed ones included
  int flips = 0;
  std::uint8_t recorded[256] = {};  // the keys as the lines written so far hold them
  bool typing_key_down = false;     // the last window event was a key down that types

  Recorder() {
    const auto path = settings::get("SPIELKURS_RECORD");
    if (!path) return;
    file = std::fopen(path->c_str(), "w");
    if (file == nullptr) {
      settings::refuse("SPIELKURS_RECORD: cannot write " + *path + ": " + std::strerror(errno));
    }
    line("# spielkurs session " + std::to_string(kFormatVersion) + " " + settings::lesson_name());
  }
  ~Recorder() {
    if (file == nullptr) return;
    line("# end after " + std::to_string(snapshots) + " snapshots and " + std::to_string(flips) +
         " flips");
    std::fclose(file);
  }

  // Written at once: a session that ends by a crash or a lost display is kept up to there.
  void line(const std::string& text) {
    if (file == nullptr) return;
    std::fputs(text.c_str(), file);
    std::fputc('\n', file);
    std::fflush(file);
  }
};

Recorder& recorder() {
  static Recorder r;
  return r;
}

// Opened with the program: the first line is there before the program's first step.
const bool kOpened = (recorder(), true);

std::string numbers(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) {
    // Appended piece by piece: GCC 12 misjudges " " + std::to_string(v) at -O3.
    s += ' ';
    s += std::to_string(v);
  }
  return s;
}

std::string key_words(const platform::Event& e) {
  const platform::keys::KeyRow* row = platform::keys::row_of(e.key);
  return std::to_string(row != nullptr ? row->vk : 0) + (e.alt ? " alt" : "");
}

// The words of a window event, or nothing for one the replay makes by itself.
std::string window_words(const platform::Event& e, bool& typing_key_down) {
  using platform::EventKind;
  const bool follows_typing_key = typing_key_down;
  typing_key_down = false;
  switch (e.kind) {
    case EventKind::KeyDown: {
      const platform::keys::KeyRow* row = platform::keys::row_of(e.key);
      // The headless platform types the key's character after it, as the desktop does.
      typing_key_down = !e.alt && row != nullptr && row->typed != 0;
      return "key-down " + key_words(e);
    }
    case EventKind::KeyUp:
      return "key-up " + key_words(e);
    case EventKind::Char:
      if (follows_typing_key) return {};
      return "char" + numbers({static_cast<int>(e.ch)});
    case EventKind::FocusGained:
      return "activate";
    case EventKind::FocusLost:
      return "deactivate";
    case EventKind::CloseRequest:
      return "close";
    case EventKind::Exposed:
      return "paint" + numbers({e.x, e.y, e.width, e.height});
    case EventKind::Moved:
      return "move" + numbers({e.x, e.y});
    case EventKind::Resized:
      return "resize" + numbers({e.width, e.height});
    case EventKind::Minimised:
      return "minimize";
    case EventKind::Maximised:
      return "maximize" + numbers({e.width, e.height});
    case EventKind::Restored:
      return e.width > 0 && e.height > 0 ? "restore" + numbers({e.width, e.height}) : "restore";
    case EventKind::Shown:
      return "show";
    case EventKind::Hidden:
      return "hide";
    case EventKind::MouseMove:
      return "mouse-move" + numbers({e.x, e.y});
    case EventKind::MouseButton: {
      static const char* const kButtons[] = {"button", "middle-button", "right-button",
                                             "other-button"};
      const char* name = kButtons[e.button >= 0 && e.button <= 3 ? e.button : 3];
      return std::string(name) + (e.down ? "-down" : "-up") + numbers({e.x, e.y});
    }
    case EventKind::MouseWheel:
      return "wheel";
    case EventKind::MouseEnter:
      return "mouse-enter";
    case EventKind::MouseLeave:
      return "mouse-leave";
    case EventKind::Quit:
      return "quit";
    case EventKind::Other:
      return "foreign";
  }
  return {};
}

}  // namespace

bool active() {
  return recorder().file != nullptr;
}

void keyboard_read(int n, const std::uint8_t* keys) {
  Recorder& r = recorder();
  r.snapshots = n;
  if (r.file == nullptr || keys == nullptr) return;
  for (int code = 0; code < 256; ++code) {
    const std::uint8_t now = keys[code] & 0x80;
    if (now == r.recorded[code]) continue;
    r.recorded[code] = now;
    r.line("snapshot " + std::to_string(n) + (now != 0 ? " down " : " up ") + std::to_string(code));
  }
}

void display_event(const platform::Event& e, bool at_read) {
  using platform::EventKind;
  Recorder& r = recorder();
  if (r.file == nullptr) return;
  const int snapshots = r.snapshots;
  const char* what = e.kind == EventKind::FocusLost     ? "focus-lost"
                     : e.kind == EventKind::FocusGained ? "focus-back"
                     : e.kind == EventKind::Quit        ? "quit"
                                                        : nullptr;
  if (what == nullptr) return;
  // Seen at a keyboard read: before the snapshot that read takes, the next one.
  r.line(at_read ? "snapshot " + std::to_string(snapshots + 1) + " " + what + " before"
                 : "snapshot " + std::to_string(snapshots) + " " + what);
}

void window_event(const platform::Event& e) {
  Recorder& r = recorder();
  if (r.file == nullptr || e.posted) return;
  const std::string words = window_words(e, r.typing_key_down);
  if (!words.empty()) r.line("event " + words);
}

void box_answer(int answer) {
  recorder().line("message " + std::to_string(answer));
}

void flipped() {
  ++recorder().flips;
}

}  // namespace sk::recorder
