// The mixer: the sounds playing, added up a pass at a time into the output's samples. Pure code:
// no clock, no device; the same samples on every platform.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "audio/wav.hpp"

namespace sk::audio {

// At most this many sounds play at once.
constexpr int kMostVoices = 16;

struct Voice {
  std::shared_ptr<const Sound> sound;  // kept while it plays, even if its slot is loaded anew
  std::int64_t at = 0;                 // the next frame to play
};

class Mixer {
 public:
  // Starts `sound` from its beginning, beside the ones playing; with kMostVoices playing, the
  // one that started first makes room.
  void start(std::shared_ptr<const Sound> sound);
  void stop_all() { voices_.clear(); }
  int playing() const { return static_cast<int>(voices_.size()); }

  // The next `out.size() / kChannels` frames: every voice added, each sample clipped to 16
  // bits; silence where none plays. Voices that end are dropped.
  void mix(std::span<std::int16_t> out);

 private:
  std::vector<Voice> voices_;  // in the order they started
};

}  // namespace sk::audio
