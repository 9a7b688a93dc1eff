// WAV decoding. Every field of the file is outside input and is checked before use.
#include "audio/wav.hpp"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>

namespace sk::audio {

namespace {

std::uint16_t u16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t u32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Sample `i` (of channel c of frame f: i = f * channels + c) as a 16-bit value.
std::int32_t sample_at(const std::uint8_t* data, std::int64_t i, int bits) {
  if (bits == 8) return (static_cast<std::int32_t>(data[i]) - 128) * 256;
  return static_cast<std::int16_t>(u16(data + 2 * i));
}

}  // namespace

WavResult decode_wav(std::span<const std::uint8_t> f) {
  WavResult res;
  if (f.size() < 12 || std::memcmp(f.data(), "RIFF", 4) != 0 ||
      std::memcmp(f.data() + 8, "WAVE", 4) != 0) {
    res.error = "not a WAV file (no \"RIFF\" and \"WAVE\" signature)";
    return res;
  }
  // The chunks one after another, each padded to an even size; only "fmt " and "data" count.
  const std::uint8_t* fmt = nullptr;
  std::size_t fmt_size = 0;
  const std::uint8_t* data = nullptr;
  std::size_t data_size = 0;
  for (std::size_t at = 12; at + 8 <= f.size() && data == nullptr;) {
    const std::uint8_t* head = f.data() + at;
    const std::uint64_t size = u32(head + 4);
    const std::size_t room = f.size() - at - 8;
    if (std::memcmp(head, "data", 4) == 0) {
      if (size > room) {
        res.error = "sound data cut short: " + std::to_string(size) + " bytes claimed, " +
                    std::to_string(room) + " in the file";
        return res;
      }
      data = head + 8;
      data_size = static_cast<std::size_t>(size);
    } else {
      if (size > room) break;  // a chunk past the end: there is no data chunk
      if (std::memcmp(head, "fmt ", 4) == 0) {
        fmt = head + 8;
        fmt_size = static_cast<std::size_t>(size);
      }
      at += 8 + static_cast<std::size_t>(size) + (size & 1);
    }
  }
  if (fmt == nullptr || fmt_size < 16) {
    res.error = fmt == nullptr ? "no format chunk before the sound data" : "format chunk cut short";
    return res;
  }
  std::uint16_t tag = u16(fmt);
  res.channels = u16(fmt + 2);
  const std::uint32_t rate = u32(fmt + 4);
  res.bits = u16(fmt + 14);
  const int block = u16(fmt + 12);
  // The extensible format names its true format in the first two bytes of its sub-format.
  if (tag == kFormatExtensible && fmt_size >= 26) tag = u16(fmt + 24);
  if (tag != kFormatPcm) {
    res.error = "format " + std::to_string(tag) + ": only uncompressed PCM sound is read";
    return res;
  }
  if (res.bits != 8 && res.bits != 16) {
    res.error = std::to_string(res.bits) + "-bit samples: only 8 and 16 bits are read";
    return res;
  }
  if (res.channels != 1 && res.channels != 2) {
    res.error = std::to_string(res.channels) + " channels: only mono and stereo are read";
    return res;
  }
  if (rate < kLowestRate || rate > kHighestRate) {
    res.error = "rate " + std::to_string(rate) + " Hz: the rate must lie between " +
                std::to_string(kLowestRate) + " and " + std::to_string(kHighestRate);
    return res;
  }
  res.rate = static_cast<int>(rate);
  if (block != res.channels * res.bits / 8) {
    res.error = "frames of " + std::to_string(block) + " bytes do not fit " +
                std::to_string(res.channels) + " channels of " + std::to_string(res.bits) + " bits";
    return res;
  }
  if (data == nullptr) {
    res.error = "no sound data chunk";
    return res;
  }
  const std::int64_t in_frames = static_cast<std::int64_t>(data_size) / block;
  // Output frame j lies at j * rate / kRate input frames: the last one on the last input frame.
  const std::int64_t out_frames = in_frames == 0 ? 0 : (in_frames - 1) * kRate / res.rate + 1;
  if (out_frames > kMaxSoundFrames) {
    res.error = "longer than " + std::to_string(kMaxSoundFrames / kRate) +
                " seconds: sounds are kept whole in memory";
    return res;
  }
  Sound sound;
  try {
    sound.samples.resize(static_cast<std::size_t>(out_frames) * kChannels);
  } catch (const std::bad_alloc&) {
    res.error = "not enough memory for the sound";
    return res;
  }
  // Linear interpolation between the two input frames around each output frame, in integers so
  // that every platform converts alike.
  const int channels = res.channels;
  for (std::int64_t j = 0; j < out_frames; ++j) {
    const std::int64_t pos = j * res.rate;
    const std::int64_t i = pos / kRate, frac = pos % kRate;
    const std::int64_t next = i + 1 < in_frames ? i + 1 : i;
    for (int c = 0; c < kChannels; ++c) {
      const int from = channels == 1 ? 0 : c;
      const std::int64_t a = sample_at(data, i * channels + from, res.bits);
      const std::int64_t b = sample_at(data, next * channels + from, res.bits);
      // Rounded to the nearest, halves away from a: the result lies between a and b.
      const std::int64_t step = (b - a) * frac;
      const std::int64_t offset =
          step >= 0 ? (step + kRate / 2) / kRate : -((-step + kRate / 2) / kRate);
      sound.samples[static_cast<std::size_t>(j * kChannels + c)] =
          static_cast<std::int16_t>(a + offset);
    }
  }
  res.sound = std::move(sound);
  return res;
}

WavResult load_wav_file(const std::string& path) {
  WavResult res;
  // A folder, a pipe or a device would fail, block the program or never end: only plain files.
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::is_regular_file(st)) {
    res.error = std::filesystem::is_directory(st) ? "a folder, not a file"
                : std::filesystem::exists(st)     ? "not a plain file"
                                                  : "cannot open the file";
    res.unreadable = true;
    return res;
  }
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
  if (size < 0) {
    res.error = "cannot open the file";
    res.unreadable = true;
    return res;
  }
  if (size > kMaxSoundFileBytes) {
    res.error = "file too large";
    res.unreadable = true;
    return res;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.seekg(0);
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    res.error = "cannot read the file";
    res.unreadable = true;
    return res;
  }
  return decode_wav(bytes);
}

std::vector<std::uint8_t> encode_wav(std::span<const std::int16_t> samples) {
  const std::uint32_t data = static_cast<std::uint32_t>(samples.size() * 2);
  // Sized first and written in place (GCC 12 misjudges inserts into a reserved vector at -O3).
  std::vector<std::uint8_t> out(44 + static_cast<std::size_t>(data));
  std::size_t at = 0;
  auto text = [&](const char* t) {
    std::memcpy(out.data() + at, t, 4);
    at += 4;
  };
  auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at++] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  text("RIFF");
  put(36 + data, 4);
  text("WAVE");
  text("fmt ");
  put(16, 4);
  put(kFormatPcm, 2);
  put(kChannels, 2);
  put(kRate, 4);
  put(kRate * kChannels * 2, 4);
  put(kChannels * 2, 2);
  put(16, 2);
  text("data");
  put(data, 4);
  for (std::int16_t v : samples) put(static_cast<std::uint16_t>(v), 2);
  return out;
}

}  // namespace sk::audio
