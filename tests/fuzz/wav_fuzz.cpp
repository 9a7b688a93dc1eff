// Fuzz target: any byte string given to the WAV decoder, and the sound it gives mixed once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "audio/mixer.hpp"
#include "audio/wav.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sk::audio::WavResult r = sk::audio::decode_wav(std::span<const std::uint8_t>(data, size));
  if (!r.sound) {
    // A refusal says why.
    if (r.error.empty()) std::abort();
    return 0;
  }
  const sk::audio::Sound& s = *r.sound;
  if (s.samples.size() % sk::audio::kChannels != 0) std::abort();
  if (s.frames() > sk::audio::kMaxSoundFrames) std::abort();
  if (r.rate < sk::audio::kLowestRate || r.rate > sk::audio::kHighestRate) std::abort();
  // Played to its end, as often at once as the mixer allows.
  const auto sound = std::make_shared<const sk::audio::Sound>(std::move(*r.sound));
  sk::audio::Mixer m;
  for (int i = 0; i < sk::audio::kMostVoices; ++i) m.start(sound);
  std::vector<std::int16_t> pass(sk::audio::kFramesPerPass * sk::audio::kChannels);
  for (std::int64_t done = 0; m.playing() > 0; done += sk::audio::kFramesPerPass) {
    if (done > sound->frames()) std::abort();
    m.mix(pass);
  }
  return 0;
}
