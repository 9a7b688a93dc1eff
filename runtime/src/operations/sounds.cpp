// The sound operations: LoadSound, PlaySound, StopSounds.
#include "state/sounds.hpp"

#include <filesystem>
#include <string>

#include "conductor/debug.hpp"
#include "spielkurs/runtime.hpp"
#include "state/limits.hpp"
#include "state/sprites.hpp"

using namespace sk;

namespace {

// LoadSound fills a numbered slot from a file, PlaySound plays a filled slot and StopSounds
// silences everything. The number indexes both the slots and the refusal texts, so it is checked
// before either is read.
void check_sound_number(int number, const spielkurs::CallerPlace& loc) {
  if (number < 0 || number > limits::kHighestSound) {
    debug::fail("Sound number " + std::to_string(number) +
                    " is out of range: sound numbers go from 0 to " +
                    std::to_string(limits::kHighestSound) + ".",
                loc);
  }
}

}  // namespace

int LoadSound(int number, const char* path, spielkurs::CallerPlace loc) {
  check_sound_number(number, loc);
  const std::string p = sprites::native_path(path);  // `\\` and `/` alike
  std::error_code ec;
  // With an error code these tests do not throw: a path that cannot be examined counts as not
  // existing. A directory exists but is no sound file, so it gets the same message.
  if (!std::filesystem::exists(p, ec) || std::filesystem::is_directory(p, ec)) {
    debug::fail_file_not_found(path, p, loc);
  }
  return sounds::load(number, p) ? 1 : 0;
}

void PlaySound(int number, spielkurs::CallerPlace loc) {
  check_sound_number(number, loc);
  const sounds::State& s = sounds::state();
  // The slot's refusal text tells the two reasons for emptiness apart: no text means it was never
  // loaded, any other text completes the sentence about its file.
  if (!s.slots[number]) {
    const std::string& why = s.refused[number];
    debug::fail("Sound number " + std::to_string(number) + " holds no sound.",
                why.empty() ? "It was never loaded: LoadSound(" + std::to_string(number) +
                                  ", ...) gives it a WAV file."
                            : "Its file " + why + ".",
                loc);
  }
  sounds::play(number);
}

void StopSounds() {
  sounds::stop_all();
}
