// The keyboard's operations: InitKeyboard, ExamineKeyboard, KeyboardPushed, KeyWentDown,
// KeyWentUp, CloseKeyboard.
#include "state/keyboard.hpp"

#include <string>

#include "conductor/conductor.hpp"
#include "conductor/debug.hpp"
#include "session/recorder.hpp"
#include "settings/settings.hpp"
#include "spielkurs/runtime.hpp"
#include "state/limits.hpp"

using namespace sk;

// InitKeyboard readies the keyboard, ExamineKeyboard takes a numbered snapshot, and the key
// queries then answer from the keyboard's state. The queries take no events themselves, so a
// program calls ExamineKeyboard again before it asks anew. InitKeyboard can be called repeatedly:
// a ready keyboard is left alone, and after a failure the next call tries once more.
int InitKeyboard() {
  keyboard::State& k = keyboard::state();
  if (!k.ready && !settings::should_fail(settings::fault::kInitKeyboard)) {
    k.ready = conductor::open_keyboard();
  }
  return k.ready ? 1 : 0;
}

int ExamineKeyboard(spielkurs::CallerPlace loc) {
  keyboard::State& k = keyboard::state();
  debug::check(k.ready, "ExamineKeyboard needs the keyboard: call InitKeyboard first.", loc);
  conductor::take_events(platform::Poll::Keyboard);
  // Counted before the attempt, so a failed read uses up a number too: after 2, a read without the
  // foreground is reported as 3 and the next one as 4.
  ++k.snapshots;
  if (!keyboard::take_snapshot()) {
    // Not in the foreground: keep the last snapshot for a later read.
    recorder::keyboard_read(k.snapshots, nullptr);
    conductor::snapshot_taken(k.snapshots, false);
    return 0;
  }
  recorder::keyboard_read(k.snapshots, k.snapshot);
  conductor::snapshot_taken(k.snapshots, true);
  return 1;
}

namespace {

// Both ends of the range are allowed. It runs before the key is used as an index.
void check_key(int key, const spielkurs::CallerPlace& loc) {
  if (key < 0 || key > limits::kHighestKey) {
    debug::fail("Key code " + std::to_string(key) + " is out of range: key codes go from 0 to " +
                    std::to_string(limits::kHighestKey) + ".",
                loc);
  }
}

}  // namespace

int KeyboardPushed(int key, spielkurs::CallerPlace loc) {
  // The answer is the top bit of the key's byte, so a pressed key gives 128 and not 1; callers
  // test for nonzero.
  check_key(key, loc);
  // Before the first snapshot every key is up.
  return keyboard::state().snapshot[key] & 128;
}

int KeyWentDown(int key, spielkurs::CallerPlace loc) {
  check_key(key, loc);
  return keyboard::went_down(key) ? 1 : 0;
}

int KeyWentUp(int key, spielkurs::CallerPlace loc) {
  check_key(key, loc);
  return keyboard::went_up(key) ? 1 : 0;
}

void CloseKeyboard() {
  conductor::close_keyboard();
}
