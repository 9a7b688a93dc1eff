// Fuzz target: an input script (a recorded session or a script by hand) read by the session reader
// and, when it is read, played by the player the way a lesson polls it, with a small snapshot
// limit.
//
// Every run must end within its limit: a full-screen program sees Escape in a snapshot taken in the
// foreground by the snapshot after the limit (or after a recording's own end), and a window
// program is ended by the close requests the player makes once the script has run out. The player
// and the program must agree at every flip on whether the display is in front. A hash of the input
// picks how the program polls (whether it opens its display, reads the keyboard at every pass,
// heeds a close request, posts events to itself) and which lesson it is, so that each way is
// reached. A broken rule ends the process (a finding).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "backends/replay/player.hpp"
#include "session/reader.hpp"

namespace {

using sk::platform::Event;
using sk::platform::EventKind;
using sk::platform::Poll;
namespace replay = sk::platform::replay;

// The pass limit of every run: small, so that a run is a few microseconds.
constexpr int kLimit = 64;
constexpr int kEscape = 1;

[[noreturn]] void broken(const char* rule, int at) {
  std::fprintf(stderr, "session_fuzz: %s (at %d)\n", rule, at);
  std::abort();
}

std::uint32_t hash_of(const std::uint8_t* data, std::size_t size) {
  std::uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
  return h;
}

// What a lesson knows of the display and the keyboard, from the events it was given.
struct Program {
  bool front = true;
  bool escape = false;
  bool quit = false;

  void take(const std::vector<Event>& events, int window) {
    for (const Event& e : events) {
      if (e.kind == EventKind::Quit) {
        quit = true;
      } else if (e.kind == EventKind::FocusGained || e.kind == EventKind::FocusLost) {
        if (e.window != sk::platform::kDisplayWindow) broken("a focus change of no display", 0);
        front = e.kind == EventKind::FocusGained;
        escape = false;  // a change of focus lets every key go
      } else if (e.kind == EventKind::KeyDown || e.kind == EventKind::KeyUp) {
        if (e.code == kEscape) escape = e.kind == EventKind::KeyDown;
      } else if (e.window == sk::platform::kDisplayWindow &&
                 (e.kind == EventKind::MouseMove || e.kind == EventKind::MouseButton ||
                  e.kind == EventKind::MouseWheel || e.kind == EventKind::MouseLeave)) {
        // The display's pointer, from a snapshot's pointer and wheel lines: a place of its own
        // pixels, and one of the three buttons the language names.
        if (e.x < 0 || e.y < 0) broken("a pointer place below 0", e.x);
        if (e.kind == EventKind::MouseButton && (e.button < 0 || e.button > 2)) {
          broken("a pointer button the language has no bit for", e.button);
        }
      } else if (e.window != window) {
        broken("an event the display cannot have", static_cast<int>(e.kind));
      }
    }
  }
};

// A full-screen lesson's passes: the messages at the flip, then (mostly) the keyboard. True when
// the program was ended from outside.
bool full_screen(replay::Player& player, Program& program, std::uint32_t how) {
  const bool opens = (how & 1) == 0;
  const bool reads_every_pass = (how & 2) == 0;
  if (opens) player.display_opened();
  const int limit = player.snapshot_limit();
  std::vector<Event> out;
  int snapshots = 0;
  for (int pass = 1;; ++pass) {
    if (pass > 2 * limit + 4) broken("the passes went on past the limit", pass);
    out.clear();
    player.poll(out, Poll::Messages);
    program.take(out, sk::platform::kDisplayWindow);
    if (program.quit) return true;
    // A focus line takes effect right after its snapshot: by the flip, both know of it.
    if (player.foreground() != program.front) broken("the player and the program disagree", pass);
    if (!reads_every_pass && pass % 2 == 0) continue;
    out.clear();
    player.poll(out, Poll::Keyboard);
    program.take(out, sk::platform::kDisplayWindow);
    ++snapshots;
    if (player.snapshots() != snapshots) broken("the snapshots are miscounted", snapshots);
    if (program.quit) return true;
    if (program.front && program.escape) return false;
    if (snapshots > limit) broken("the snapshot after the limit did not see Escape", snapshots);
  }
}

// A window lesson's waits, until a close request it heeds or the end from outside.
void window(replay::Player& player, std::uint32_t how) {
  const bool heeds_close = (how & 4) == 0;
  sk::platform::WindowRequest request;
  request.client = {384, 361};
  player.window_opened(0, request);
  const std::size_t most =
      player.script().window_events.size() * 2 + replay::Player::kCloseRequestsAtEnd + 2;
  for (std::size_t waits = 1;; ++waits) {
    if (waits > most) broken("the waits went on", 0);
    const Event e = player.next_window_event();
    if (e.window != 0 && e.window != sk::platform::kNoWindow) broken("an event for no window", 0);
    if (e.kind == EventKind::Quit) return;
    if (e.kind == EventKind::CloseRequest && heeds_close) {
      player.window_closed(0);
      return;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::uint32_t how = hash_of(data, size);
  // Played by sprite_steer, which refuses the sessions of other lessons, or by whichever plays it.
  std::string error;
  auto script =
      sk::session::read_script(text, "fuzz.session", how & 16 ? "" : "sprite_steer", error);
  if (!script) {
    if (error.rfind("fuzz.session:", 0) != 0) broken("a fault without its line", 0);
    return 0;
  }
  // A recording as long as it says: played only when that is short (and shows no progress).
  if (script->version > 0 && script->recorded_snapshots > 4 * kLimit) return 0;
  replay::Player player(std::move(*script), kLimit, "fuzz.session");
  Program program;
  if (full_screen(player, program, how)) return 0;
  window(player, how >> 8);
  return 0;
}
