// The mixer's cost per pass: 800 frames of 16 sounds at once (the most that play), and of one.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "audio/mixer.hpp"

namespace {

using namespace sk::audio;

// A sound of ten seconds of a loud saw tone, so that 16 of them clip.
std::shared_ptr<const Sound> tone() {
  Sound s;
  s.samples.resize(static_cast<std::size_t>(kRate) * 10 * kChannels);
  for (std::size_t i = 0; i < s.samples.size(); ++i) {
    s.samples[i] = static_cast<std::int16_t>((i * 97) % 60000 - 30000);
  }
  return std::make_shared<const Sound>(std::move(s));
}

void MixPass(benchmark::State& state) {
  const auto sound = tone();
  const int voices = static_cast<int>(state.range(0));
  Mixer m;
  std::vector<std::int16_t> pass(kFramesPerPass * kChannels);
  std::int64_t passes = 0;
  for (auto _ : state) {
    // Restarted before the tone runs out, outside the measured pass as far as it can be.
    if (passes++ % 500 == 0) {
      state.PauseTiming();
      m.stop_all();
      for (int i = 0; i < voices; ++i) m.start(sound);
      state.ResumeTiming();
    }
    m.mix(pass);
    benchmark::DoNotOptimize(pass.data());
  }
  state.SetItemsProcessed(state.iterations() * kFramesPerPass);
}
BENCHMARK(MixPass)->Arg(16)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
