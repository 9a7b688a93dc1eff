// The session recorder: the user's doings as input script lines, written and flushed as they come,
// into a file that takes the session's place only when the run has ended.
#include "session/recorder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/keys.hpp"
#include "session/writer.hpp"
#include "settings/settings.hpp"

namespace sk::recorder {

namespace {

// Where the session goes, and how it is written there.
struct Target {
  std::string named;    // as SPIELKURS_RECORD names it, for the messages
  std::string path;     // the file itself, a link followed
  std::string partial;  // written here and moved onto `path` at the end; empty: `path` directly
};

[[noreturn]] void cannot_write(const std::string& named, int error) {
  settings::refuse("SPIELKURS_RECORD: cannot write " + named + ": " + std::strerror(error));
}

// A regular file (or none yet) is written beside itself and replaces the old one only once whole;
// a device or a pipe that is read is written directly; anything else is refused, and so is the
// file being played.
std::FILE* open_target(Target& t) {
  if (const auto input = settings::get("SPIELKURS_INPUT")) {
    struct stat in {
    }, out{};
    if (stat(input->c_str(), &in) == 0 && stat(t.named.c_str(), &out) == 0 &&
        in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
      settings::refuse("SPIELKURS_RECORD: " + t.named + " is the file SPIELKURS_INPUT plays (" +
                       *input + "): a session is never recorded over its input");
    }
  }
  t.path = t.named;
  if (char* real = realpath(t.named.c_str(), nullptr)) {
    t.path = real;
    std::free(real);
  }
  struct stat st {};
  if (stat(t.path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    int fd = -1;
    if (S_ISFIFO(st.st_mode)) {
      // Opened without waiting: a pipe that nobody reads would hold the program before its start.
      fd = open(t.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0 && errno == ENXIO) {
        settings::refuse("SPIELKURS_RECORD: " + t.named + " is a pipe that nobody reads");
      }
      if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    } else if (S_ISCHR(st.st_mode)) {
      fd = open(t.path.c_str(), O_WRONLY | O_CLOEXEC);
    } else {
      settings::refuse("SPIELKURS_RECORD: " + t.named +
                       (S_ISDIR(st.st_mode) ? " is a folder" : " is not a regular file"));
    }
    if (fd < 0) cannot_write(t.named, errno);
    std::FILE* f = fdopen(fd, "w");
    if (f == nullptr) cannot_write(t.named, errno);
    return f;
  }
  for (int attempt = 0;; ++attempt) {
    // Appended piece by piece: GCC 12 misjudges the chained operator+ here at -O3.
    t.partial = t.path;
    t.partial += ".partial-";
    t.partial += std::to_string(getpid());
    if (attempt > 0) {
      t.partial += '-';
      t.partial += std::to_string(attempt);
    }
    const int fd = open(t.partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      std::FILE* f = fdopen(fd, "w");
      if (f == nullptr) cannot_write(t.named, errno);
      return f;
    }
    if (errno != EEXIST || attempt == 100) cannot_write(t.named, errno);
  }
}

struct Recorder {
  std::FILE* file = nullptr;
  Target target;
  pid_t owner = 0;      // a child forked from the program leaves the session alone
  bool failed = false;  // a write failed: the run is ending
  int snapshots = 0;    // keyboard reads, failed ones included
  int flips = 0;
  std::uint8_t recorded[256] = {};  // the keys as the lines written so far hold them
  bool typing_key_down = false;     // the last window event was a key down that types
  int pointer[3] = {-1, -1, 0};     // x, y and buttons as the lines written so far hold them
  bool pointer_heard = false;       // a window heard of the mouse since the last snapshot

  void open() {
    const auto path = settings::get("SPIELKURS_RECORD");
    if (!path) return;
    target.named = *path;
    file = open_target(target);
    owner = getpid();
    line(session::header_line(settings::lesson_name()));
  }

  // The closing line, and the whole session in place of the old one.
  ~Recorder() {
    if (file == nullptr || failed || getpid() != owner) return;
    line(session::closing_line(snapshots, flips), true);
    int error = 0;
    if (!target.partial.empty() && fsync(fileno(file)) != 0) error = errno;
    if (std::fclose(file) != 0 && error == 0) error = errno;
    file = nullptr;
    if (error == 0 && !target.partial.empty()) {
      if (std::rename(target.partial.c_str(), target.path.c_str()) != 0) {
        error = errno;
      } else {
        // The move itself is kept too, as far as the folder can be synced.
        const std::string dir = target.path.substr(0, target.path.rfind('/') + 1);
        const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
          fsync(fd);
          close(fd);
        }
      }
    }
    if (error != 0) fail(error, true);
  }

  // Written at once, so that a run ended by a crash or a kill leaves what it did in the partial
  // file; a line that cannot be written ends the run.
  void line(const std::string& text, bool ending = false) {
    if (file == nullptr || failed) return;
    if (std::fputs(text.c_str(), file) == EOF || std::fputc('\n', file) == EOF ||
        std::fflush(file) != 0) {
      fail(errno, ending);
    }
  }

  // A session with a gap would replay another run: none is kept, and the run ends with the status
  // of a capture that cannot be written. While the program is ending already, it ends at once.
  void fail(int error, bool ending) {
    failed = true;
    if (file != nullptr) std::fclose(file);
    file = nullptr;
    if (!target.partial.empty()) std::remove(target.partial.c_str());
    const std::string what = "SPIELKURS_RECORD: cannot write " + target.named + ": " +
                             std::strerror(error) + "; the run ends, no session is kept";
    if (!ending) settings::refuse(what);
    std::fprintf(stderr, "spielkurs: %s\n", what.c_str());
    std::fflush(nullptr);
    std::_Exit(settings::kBadSettingStatus);
  }
};

Recorder& recorder() {
  static Recorder r;
  return r;
}

// Opened with the program: the first line is there before the program's first step.
const bool kOpened = (recorder().open(), true);

// The line of a window event, or nothing for one the replay makes by itself.
std::string window_line(const platform::Event& e, bool& typing_key_down) {
  using platform::EventKind;
  const bool follows_typing_key = typing_key_down;
  typing_key_down = false;
  if (e.kind == EventKind::KeyDown) {
    const platform::keys::KeyRow* row = platform::keys::row_of(e.key);
    // The headless platform types the key's character after it, as the desktop does.
    typing_key_down = !e.alt && row != nullptr && row->typed != 0;
  }
  if (e.kind == EventKind::Char && follows_typing_key) return {};
  return session::event_line(e);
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
    r.line(session::key_line(n, now != 0, code));
  }
}

void time_seen(int n, int milliseconds, int usual) {
  Recorder& r = recorder();
  if (r.file != nullptr && milliseconds != usual) r.line(session::time_line(n, milliseconds));
}

void pointer_seen(int n, int x, int y, int buttons, int wheel) {
  Recorder& r = recorder();
  if (r.file == nullptr) return;
  if (r.pointer_heard || x != r.pointer[0] || y != r.pointer[1] || buttons != r.pointer[2]) {
    r.line(session::pointer_line(n, x, y, buttons));
    r.pointer[0] = x;
    r.pointer[1] = y;
    r.pointer[2] = buttons;
  }
  r.pointer_heard = false;
  if (wheel != 0) r.line(session::wheel_line(n, wheel));
}

void seed_chosen(int seed) {
  recorder().line(session::seed_line(seed));
}

void display_event(const platform::Event& e, bool at_read) {
  Recorder& r = recorder();
  if (r.file == nullptr) return;
  // Seen at a keyboard read: before the snapshot that read takes, the next one.
  const std::string line = session::display_line(r.snapshots + (at_read ? 1 : 0), e, at_read);
  if (!line.empty()) r.line(line);
}

void window_event(const platform::Event& e) {
  Recorder& r = recorder();
  if (r.file == nullptr || e.posted) return;
  using platform::EventKind;
  if (e.kind == EventKind::MouseMove || e.kind == EventKind::MouseButton ||
      e.kind == EventKind::MouseWheel || e.kind == EventKind::MouseLeave ||
      e.kind == EventKind::FocusGained || e.kind == EventKind::FocusLost) {
    r.pointer_heard = true;
  }
  const std::string line = window_line(e, r.typing_key_down);
  if (!line.empty()) r.line(line);
}

void box_answer(int answer) {
  recorder().line(session::answer_line(answer));
}

void flipped() {
  ++recorder().flips;
}

}  // namespace sk::recorder
