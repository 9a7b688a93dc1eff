// The sound queue: each pass's samples queued on SDL's audio device at 48000 Hz stereo.
#include <cstdio>

#include "backends/sdl/sdl_platform.hpp"

namespace sk::platform::sdl {

namespace {

constexpr int kRate = 48000;
// A pass is a sixtieth of a second; more than this many queued means the program runs ahead of
// the sound (away from the display nothing paces it), and a pass is left out rather than heard
// later and later.
constexpr Uint32 kMostQueuedPasses = 6;

}  // namespace

SdlPlatform::AudioOut::~AudioOut() {
  if (device != 0) {
    sdl().SDL_CloseAudioDevice(device);
    sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void SdlPlatform::play_audio(std::int64_t, std::span<const std::int16_t> samples) {
  AudioOut& a = audio_;
  if (!a.tried) {
    a.tried = true;
    if (!open_library()) return;
    if (sdl().SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      SDL_AudioSpec want{};
      want.freq = kRate;
      want.format = AUDIO_S16SYS;
      want.channels = 2;
      want.samples = 1024;
      a.device = sdl().SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
      if (a.device == 0) sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (a.device == 0) {
      std::fprintf(stderr, "spielkurs: no sound device (%s): sounds are not played\n",
                   sdl().SDL_GetError());
      std::fflush(stderr);
      return;
    }
    sdl().SDL_PauseAudioDevice(a.device, 0);
  }
  if (a.device == 0) return;
  const Uint32 bytes = static_cast<Uint32>(samples.size() * sizeof(std::int16_t));
  if (sdl().SDL_GetQueuedAudioSize(a.device) > kMostQueuedPasses * bytes) return;
  sdl().SDL_QueueAudio(a.device, samples.data(), bytes);
}

}  // namespace sk::platform::sdl
