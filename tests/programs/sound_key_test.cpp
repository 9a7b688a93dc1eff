// sound_key, the real program on the headless platform: the beeps in audio.wav from the first
// sample of the pass that saw Space, over each other when pressed quickly, cut off by Enter; the
// ring filled for as many passes as the beep lasts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "audio/wav.hpp"
#include "raster/raster.hpp"
#include "support.hpp"

namespace sk::test {
namespace {

constexpr int kPass = audio::kFramesPerPass;

// What a pass draws: the ring filled or not, its outline, the hint.
Surface ring_picture(bool filled) {
  Surface s = solid(800, 600, 0x101020);
  if (filled) raster::fill_circle(s.view(), 400, 300, 100, 0xFF8C00);
  raster::outline_circle(s.view(), 400, 300, 100, 0xFFFFFF);
  raster::draw_text(s.view(), 272, 450, "LEERTASTE: TON   EINGABE: STILLE", 0xFFFFFF, 0x101020);
  return s;
}

std::filesystem::path frame_file(const TempDir& dir, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "out/frame-%06d.png", frame);
  return dir / name;
}

std::vector<std::int16_t> played(const TempDir& dir, int passes) {
  std::ifstream in(dir / "out/audio.wav", std::ios::binary);
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), {});
  const audio::WavResult wav = audio::decode_wav(file);
  EXPECT_TRUE(wav.sound) << wav.error;
  if (!wav.sound) return {};
  EXPECT_EQ(wav.sound->frames(), std::int64_t{passes} * kPass);
  return wav.sound->samples;
}

TEST(SoundKey, SpacePlaysFromItsPassOverTheOthersAndEnterCutsEveryBeepOff) {
  // A loud fixture beep of 2000 frames at the output's rate, two and a half passes: two beeps
  // over each other add up past 16 bits and are clipped.
  std::vector<std::int16_t> beep;
  for (int i = 0; i < 2000; ++i) {
    const auto v = static_cast<std::int16_t>((i % 50 < 25 ? 1 : -1) * (10000 + i * 7));
    beep.insert(beep.end(), {v, static_cast<std::int16_t>(-v / 2)});
  }
  TempDir dir;
  const std::vector<std::uint8_t> file = audio::encode_wav(beep);
  std::filesystem::create_directories(dir / "files");
  std::ofstream(dir / "files/piep.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));

  // Space in snapshots 3 and 5 (over each other), 10 (cut off by Enter in 11) and 20 (plays out).
  const RunResult r =
      run_program("sound_key", dir.path(),
                  "snapshot 3 down 57\nsnapshot 4 up 57\nsnapshot 5 down 57\nsnapshot 6 up 57\n"
                  "snapshot 10 down 57\nsnapshot 11 down 28\nsnapshot 12 up 57\nsnapshot 12 up 28\n"
                  "snapshot 20 down 57\nsnapshot 21 up 57\nsnapshot 55 down 1\n",
                  {{"SPIELKURS_CAPTURE", (dir / "out").string()}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.message_boxes.empty()) << r.err;

  // The sound of pass n begins at frame n * 800 (the 800 frames the pass's PresentFrame hands on
  // come after the n flips before it); the last pass's flip is the 55th.
  std::vector<std::int32_t> want(55 * kPass * 2, 0);
  const auto add = [&](int pass, int until) {
    for (std::size_t i = 0; i < beep.size(); ++i) {
      const std::size_t at = static_cast<std::size_t>(pass) * kPass * 2 + i;
      if (at < static_cast<std::size_t>(until) * kPass * 2) want[at] += beep[i];
    }
  };
  add(3, 55);
  add(5, 55);
  add(10, 11);
  add(20, 55);
  std::vector<std::int16_t> clipped;
  for (std::int32_t v : want)
    clipped.push_back(static_cast<std::int16_t>(std::clamp(v, -32768, 32767)));
  EXPECT_TRUE(std::any_of(want.begin(), want.end(), [](std::int32_t v) { return v > 32767; }));
  EXPECT_EQ(played(dir, 55), clipped);

  // The ring: filled from the pass of a press for 30 passes, or until Enter.
  for (int pass = 1; pass < 55; ++pass) {
    const bool filled = (pass >= 3 && pass < 11) || (pass >= 20 && pass < 50);
    SCOPED_TRACE(testing::Message() << "pass " << pass << (filled ? " filled" : " empty"));
    ASSERT_TRUE(same_picture(read_capture(frame_file(dir, pass + 1)), ring_picture(filled),
                             "ring_pass" + std::to_string(pass)));
  }
}

TEST(SoundKey, TheLessonsOwnBeepLastsAsLongAsTheRingIsFilled) {
  TempDir dir;
  std::filesystem::copy(SPIELKURS_LESSONS_DIR "/sound_key/files", dir / "files");
  const audio::WavResult own = audio::load_wav_file((dir / "files/piep.wav").string());
  ASSERT_TRUE(own.sound) << own.error;
  // It ends within the 30th pass from its start, the last the ring is filled (kBeepPasses).
  EXPECT_GT(own.sound->frames(), 29 * kPass);
  EXPECT_LE(own.sound->frames(), 30 * kPass);

  const RunResult r =
      run_program("sound_key", dir.path(), "snapshot 2 down 57\nsnapshot 40 down 1\n",
                  {{"SPIELKURS_CAPTURE", (dir / "out").string()}});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::int16_t> want(40 * kPass * 2, 0);
  std::copy(own.sound->samples.begin(), own.sound->samples.end(), want.begin() + 2 * kPass * 2);
  EXPECT_EQ(played(dir, 40), want);
}

}  // namespace
}  // namespace sk::test
