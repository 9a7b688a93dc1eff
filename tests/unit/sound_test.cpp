// Sound: WAV files converted to the output's samples, the mixer, and what the headless platform
// keeps of a run's sound in audio.wav.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "audio/mixer.hpp"
#include "audio/wav.hpp"
#include "backends/headless/headless.hpp"
#include "spielkurs/runtime.hpp"
#include "state/sounds.hpp"
#include "support.hpp"

namespace sk {
namespace {

using audio::kFramesPerPass;

// A WAV file as the fields say: `samples` are the stored values (unsigned bytes at 8 bits).
std::vector<std::uint8_t> wav(int channels, int bits, int rate, const std::vector<int>& samples,
                              int tag = 1) {
  std::vector<std::uint8_t> f;
  auto text = [&](const char* t) { f.insert(f.end(), t, t + 4); };
  auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) f.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  const int block = channels * bits / 8;
  const auto data = static_cast<std::uint32_t>(samples.size() * static_cast<std::size_t>(bits / 8));
  text("RIFF");
  put(36 + data, 4);
  text("WAVE");
  text("LIST");  // a chunk of no interest comes first, as editors write them
  put(3, 4);
  put(0, 3);
  f.push_back(0);  // its padding byte
  text("fmt ");
  put(16, 4);
  put(static_cast<std::uint32_t>(tag), 2);
  put(static_cast<std::uint32_t>(channels), 2);
  put(static_cast<std::uint32_t>(rate), 4);
  put(static_cast<std::uint32_t>(rate * block), 4);
  put(static_cast<std::uint32_t>(block), 2);
  put(static_cast<std::uint32_t>(bits), 2);
  text("data");
  put(data, 4);
  for (int s : samples) put(static_cast<std::uint32_t>(s), bits / 8);
  return f;
}

std::vector<std::int16_t> samples_of(const audio::WavResult& r) {
  return r.sound ? r.sound->samples : std::vector<std::int16_t>{};
}

TEST(Wav, ConvertsToStereoAt48000) {
  // 16-bit stereo at the output's rate: as it is.
  EXPECT_EQ(samples_of(audio::decode_wav(wav(2, 16, 48000, {1, -2, 32767, -32768}))),
            (std::vector<std::int16_t>{1, -2, 32767, -32768}));
  // 8-bit mono: unsigned around 128, widened to 16 bits, on both sides.
  EXPECT_EQ(samples_of(audio::decode_wav(wav(1, 8, 48000, {128, 255, 0}))),
            (std::vector<std::int16_t>{0, 0, 32512, 32512, -32768, -32768}));
  // Half the rate: every other output frame lies halfway between two input frames; the last
  // output frame is the last input frame.
  EXPECT_EQ(samples_of(audio::decode_wav(wav(1, 16, 24000, {0, 1000, -1001}))),
            (std::vector<std::int16_t>{0, 0, 500, 500, 1000, 1000, -1, -1, -1001, -1001}));
  // A third: the steps lie at thirds, rounded to the nearest.
  EXPECT_EQ(samples_of(audio::decode_wav(wav(2, 16, 16000, {0, 300, 3, 0}))),
            (std::vector<std::int16_t>{0, 300, 1, 200, 2, 100, 3, 0}));
  // Twice the rate: every other input frame is left out.
  EXPECT_EQ(samples_of(audio::decode_wav(wav(1, 16, 96000, {5, 6, 7, 8, 9}))),
            (std::vector<std::int16_t>{5, 5, 7, 7, 9, 9}));
}

TEST(Wav, RefusesWhatItCannotPlay) {
  const std::vector<std::uint8_t> good = wav(1, 16, 22050, std::vector<int>(100, 7));
  ASSERT_TRUE(audio::decode_wav(good).sound);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
    const char* reason;
  };
  std::vector<std::uint8_t> lying = good;
  lying[good.size() - 200 - 4] = 0xFF;  // the data chunk claims 16 MiB more than there is
  lying[good.size() - 200 - 2] = 0x01;
  std::vector<std::uint8_t> block = wav(2, 16, 8000, {1, 2});
  block[12 + 12 + 8 + 12] = 3;  // frames of 3 bytes
  const Case cases[] = {
      {"empty", {}, "not a WAV file"},
      {"text", {'H', 'a', 'l', 'l', 'o', ' ', 'W', 'e', 'l', 't', '!', '\n'}, "not a WAV file"},
      {"cut in the format", std::vector<std::uint8_t>(good.begin(), good.begin() + 40),
       "no format chunk"},
      {"cut in the data", std::vector<std::uint8_t>(good.begin(), good.end() - 1),
       "sound data cut short"},
      {"data claimed beyond the file", lying, "sound data cut short"},
      {"24 bits", wav(1, 24, 8000, {1, 2}), "24-bit samples"},
      {"three channels", wav(3, 16, 8000, {1, 2, 3}), "3 channels"},
      {"floating point", wav(1, 32, 8000, {1}, 3), "format 3"},
      {"rate 0", wav(1, 16, 0, {1}), "rate 0 Hz"},
      {"frames that do not fit", block, "frames of 3 bytes"},
      // Five minutes and a bit at 1000 Hz: 300001 bytes of 8-bit mono, more than the longest.
      {"too long", wav(1, 8, 1000, std::vector<int>(300001, 128)), "longer than 300 seconds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const audio::WavResult r = audio::decode_wav(c.file);
    EXPECT_FALSE(r.sound);
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
  }
  // Cut anywhere: refused or a shorter sound, never a read beyond the end.
  for (std::size_t n = 0; n < good.size(); ++n) {
    const audio::WavResult r = audio::decode_wav(std::span(good).first(n));
    EXPECT_TRUE(r.sound || !r.error.empty()) << n;
  }
}

std::shared_ptr<const audio::Sound> sound_of(std::vector<std::int16_t> samples) {
  return std::make_shared<const audio::Sound>(audio::Sound{std::move(samples)});
}

TEST(Mixer, AddsClipsAndEnds) {
  audio::Mixer m;
  m.start(sound_of({1000, -1000, 30000, -30000, 5, 6}));
  m.start(sound_of({1, 2, 30000, -30000}));
  std::vector<std::int16_t> out(8, 99);
  m.mix(out);
  // Summed, clipped at the 16-bit limits, silence after the longer one ends.
  EXPECT_EQ(out, (std::vector<std::int16_t>{1001, -998, 32767, -32768, 5, 6, 0, 0}));
  EXPECT_EQ(m.playing(), 0);
  // A sound longer than a pass goes on where it stopped.
  std::vector<std::int16_t> tone(static_cast<std::size_t>(kFramesPerPass * 2 + 4));
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<std::int16_t>(i);
  m.start(sound_of(tone));
  std::vector<std::int16_t> pass(kFramesPerPass * 2);
  m.mix(pass);
  m.mix(pass);
  EXPECT_EQ(pass[0], kFramesPerPass * 2);
  EXPECT_EQ(pass[3], kFramesPerPass * 2 + 3);
  EXPECT_EQ(pass[4], 0);
}

TEST(Mixer, SixteenAtOnceTheOldestMakesRoom) {
  audio::Mixer m;
  for (int i = 0; i < audio::kMostVoices + 1; ++i) {
    m.start(sound_of({static_cast<std::int16_t>(1 << std::min(i, 14)), 0}));
  }
  EXPECT_EQ(m.playing(), audio::kMostVoices);
  std::vector<std::int16_t> out(2);
  m.mix(out);
  // The first (1) is gone; 2 + 4 + ... + 2^14 + 2^14 + 2^14 clipped at 32767.
  EXPECT_EQ(out[0], 32767);
  m.start(sound_of({3, 4}));
  m.stop_all();
  m.mix(out);
  EXPECT_EQ(out, (std::vector<std::int16_t>{0, 0}));
}

// The sound of a headless run: pass k's sounds begin at frame k * 800 of audio.wav.
TEST(SoundCapture, AudioWavHasEachSoundAtItsPassesFirstFrame) {
  sounds::state() = sounds::State{};  // passes count from the program's start: this one's
  test::TempDir dir;
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const std::vector<std::uint8_t> click = wav(1, 16, 48000, {1000, 2000, 3000});
  std::ofstream("klick.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(click.data()),
             static_cast<std::streamsize>(click.size()));
  std::ofstream("kaputt.wav") << "RIFF";
  platform::headless::Config config;
  config.capture_dir = (dir / "out").string();
  platform::install(std::make_unique<platform::headless::HeadlessPlatform>(config));
  ASSERT_NE(InitSprite(), 0);
  ASSERT_EQ(OpenDisplay(800, 600, 32, "Vollbild"), 1);
  PresentFrame();  // pass 0, before any sound: silence
  EXPECT_EQ(LoadSound(0, "klick.wav"), 1);
  EXPECT_EQ(LoadSound(255, "kaputt.wav"), 0);
  PresentFrame();  // pass 1
  PlaySound(0);
  PlaySound(0);    // twice at once: twice as loud
  PresentFrame();  // pass 2
  PresentFrame();
  PlaySound(0);
  StopSounds();  // nothing of it is heard
  PresentFrame();
  CloseDisplay();
  std::filesystem::current_path(old);

  std::ifstream in(dir / "out/audio.wav", std::ios::binary);
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), {});
  const audio::WavResult r = audio::decode_wav(file);
  ASSERT_TRUE(r.sound) << r.error;
  EXPECT_EQ(r.rate, 48000);
  EXPECT_EQ(r.channels, 2);
  EXPECT_EQ(r.bits, 16);
  ASSERT_EQ(r.sound->frames(), 5 * kFramesPerPass);
  std::vector<std::int16_t> want(5 * kFramesPerPass * 2, 0);
  for (int i = 0; i < 3; ++i) {
    want[static_cast<std::size_t>(2 * kFramesPerPass * 2 + 2 * i)] =
        static_cast<std::int16_t>(2000 * (i + 1));
    want[static_cast<std::size_t>(2 * kFramesPerPass * 2 + 2 * i + 1)] =
        static_cast<std::int16_t>(2000 * (i + 1));
  }
  EXPECT_EQ(r.sound->samples, want);
  sounds::state() = sounds::State{};
}

}  // namespace
}  // namespace sk
