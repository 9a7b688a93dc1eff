// The mixer: voices summed in 32 bits and clipped once.
#include "audio/mixer.hpp"

#include <algorithm>

namespace sk::audio {

void Mixer::start(std::shared_ptr<const Sound> sound) {
  // An empty sound would add nothing, yet could push out a playing voice.
  if (!sound || sound->frames() == 0) return;
  if (static_cast<int>(voices_.size()) >= kMostVoices) voices_.erase(voices_.begin());
  voices_.push_back({std::move(sound), 0});
}

void Mixer::mix(std::span<std::int16_t> out) {
  // An odd last sample is left unwritten: 5 samples make 2 frames.
  const std::int64_t frames = static_cast<std::int64_t>(out.size()) / kChannels;
  // Summed apart from the output: 16 voices at full scale need 20 bits.
  std::int32_t sums[kFramesPerPass * kChannels];
  for (std::int64_t first = 0; first < frames; first += kFramesPerPass) {
    // 1000 frames go as passes of 800 and 200, so `sums` never overflows its array.
    const std::int64_t n = std::min<std::int64_t>(kFramesPerPass, frames - first);
    const std::size_t count = static_cast<std::size_t>(n * kChannels);
    std::fill(sums, sums + count, 0);
    for (Voice& v : voices_) {
      // A voice with 50 frames left adds just those; the rest of the pass keeps the other voices'
      // sums.
      const std::int64_t take = std::min(n, v.sound->frames() - v.at);
      const std::int16_t* src = v.sound->samples.data() + v.at * kChannels;
      for (std::size_t i = 0; i < static_cast<std::size_t>(take * kChannels); ++i)
        sums[i] += src[i];
      v.at += take;
    }
    std::int16_t* dst = out.data() + first * kChannels;
    for (std::size_t i = 0; i < count; ++i) {
      // Clipped only after all voices are in: 30000 + 10000 - 20000 gives 20000, not 12767.
      dst[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(sums[i], -32768, 32767));
    }
    std::erase_if(voices_, [](const Voice& v) { return v.at >= v.sound->frames(); });
  }
}

}  // namespace sk::audio
