// WAV files: 8- or 16-bit PCM, mono or stereo, any rate, decoded into the output's own samples
// (48000 frames a second, stereo, 16 bits), every size and offset checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sk::audio {

// The output every sound is converted to and every backend plays.
constexpr int kRate = 48000;
constexpr int kChannels = 2;
// The frames one pass of the program mixes: a sixtieth of a second.
constexpr int kFramesPerPass = kRate / 60;

// The longest sound: five minutes (55 MiB once converted).
constexpr std::int64_t kMaxSoundFrames = std::int64_t{kRate} * 300;
// Files larger than this are refused before they are read.
constexpr std::int64_t kMaxSoundFileBytes = std::int64_t{1} << 27;
// The rates a file may have.
constexpr int kLowestRate = 1000, kHighestRate = 384000;

struct Sound {
  std::vector<std::int16_t> samples;  // left, right, left, right ... at kRate
  std::int64_t frames() const { return static_cast<std::int64_t>(samples.size()) / kChannels; }
};

struct WavResult {
  std::optional<Sound> sound;            // set when the file loads
  std::string error;                     // the plain reason when it does not
  int rate = 0, channels = 0, bits = 0;  // as far as the header was read
  bool unreadable = false;               // the file itself could not be had
};

// Decodes a whole WAV file held in memory. Never reads outside `file`; the converted sound's size
// is judged before it is made.
WavResult decode_wav(std::span<const std::uint8_t> file);
// Reads and decodes the WAV file at `path` (a plain file of at most kMaxSoundFileBytes).
WavResult load_wav_file(const std::string& path);

// A WAV file of the output's samples: 16-bit PCM, stereo, kRate.
std::vector<std::uint8_t> encode_wav(std::span<const std::int16_t> samples);

}  // namespace sk::audio
