// The sounds' state: one table, one mixer, the count of passes.
#include "state/sounds.hpp"

namespace sk::sounds {

// Loads WAV files into numbered slots, starts them in one mixer and counts the passes mixed; a
// failed load empties the slot and keeps the reason.
State& state() {
  static State s;
  return s;
}

bool load(int number, const std::string& path) {
  State& s = state();
  audio::WavResult r = audio::load_wav_file(path);
  if (!r.sound) {
    s.slots[number].reset();
    s.refused[number] = "\"" + path + "\": " + r.error;
    return false;
  }
  s.slots[number] = std::make_shared<const audio::Sound>(std::move(*r.sound));
  s.refused[number].clear();
  s.in_use = true;
  return true;
}

void play(int number) {
  State& s = state();
  s.mixer.start(s.slots[number]);
}

void stop_all() {
  state().mixer.stop_all();
}

std::int64_t mix_pass(std::span<std::int16_t> out) {
  State& s = state();
  s.mixer.mix(out);
  // The count is used before it rises: the first pass starts at frame 0, the second at
  // kFramesPerPass.
  return s.passes++ * audio::kFramesPerPass;
}

}  // namespace sk::sounds
