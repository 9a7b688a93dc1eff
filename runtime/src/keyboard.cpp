// The keyboard snapshot: 256 key bytes read once per pass.
#include <cstdint>
#include <cstring>
#include <string>

#include "debug.hpp"
#include "platform/platform.hpp"
#include "spielkurs/runtime.hpp"

namespace {

struct Keyboard {
  bool ready = false;     // InitKeyboard succeeded
  bool bound = false;     // bound to the display window and acquired
  bool examined = false;  // a snapshot has been taken
  std::uint8_t snapshot[256] = {};
};

Keyboard& keyboard() {
  static Keyboard k;
  return k;
}

}  // namespace

using namespace sk;

int InitKeyboard() {
  Keyboard& k = keyboard();
  if (!k.ready) k.ready = platform::current().init_keyboard();
  k.bound = false;
  return k.ready ? 1 : 0;
}

int ExamineKeyboard(std::source_location loc) {
  Keyboard& k = keyboard();
  debug::check(k.ready, "ExamineKeyboard needs the keyboard: call InitKeyboard first.", loc);
  platform::Platform& p = platform::current();
  if (!k.bound) {
    p.bind_keyboard();
    k.bound = true;
  }
  std::uint8_t keys[256];
  if (!p.read_keyboard(keys)) {
    // Not in the foreground: keep the last snapshot and bind again for a later read.
    p.bind_keyboard();
    return 0;
  }
  std::memcpy(k.snapshot, keys, sizeof keys);
  k.examined = true;
  return 1;
}

int KeyboardPushed(int key, std::source_location loc) {
  if (key < 0 || key > 255) {
    debug::fail("Key code " + std::to_string(key) + " is out of range: key codes go from 0 to 255.",
                loc);
  }
  const Keyboard& k = keyboard();
  // Before the first snapshot every key is up.
  return k.snapshot[key] & 128;
}

void CloseKeyboard() {
  Keyboard& k = keyboard();
  if (k.ready) platform::current().close_keyboard();
  k = Keyboard{};
}
