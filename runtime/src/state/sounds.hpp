// The sounds: the table of loaded sounds, the mixer playing them, and the passes mixed so far.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "audio/mixer.hpp"
#include "state/limits.hpp"

namespace sk::sounds {

struct State {
  std::shared_ptr<const audio::Sound> slots[limits::kHighestSound + 1];
  // Why a slot is empty after a load: the file's refusal; empty when it was never loaded.
  std::string refused[limits::kHighestSound + 1];
  audio::Mixer mixer;
  // Set by the first sound loaded: from then on every pass hands its samples to the platform.
  bool in_use = false;
  std::int64_t passes = 0;  // page flips so far; pass k plays frames k * kFramesPerPass on
};

State& state();

// Loads the WAV file at `path` into slot `number` (0 to kHighestSound); false when it is
// refused, and then the slot is empty. A sound playing from the slot plays on to its end.
bool load(int number, const std::string& path);
// Starts slot `number`'s sound from its beginning; nothing for an empty slot.
void play(int number);
void stop_all();

// Mixes the next pass into `out` (kFramesPerPass frames); the output frame it starts at.
std::int64_t mix_pass(std::span<std::int16_t> out);

}  // namespace sk::sounds
