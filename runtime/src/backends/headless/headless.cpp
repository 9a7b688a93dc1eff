// The headless platform: deterministic, no clocks and no sleeps; every step follows the script.
#include "backends/headless/headless.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>

#include "audio/wav.hpp"
#include "image/bmp.hpp"
#include "image/png.hpp"
#include "pixels/digest.hpp"
#include "platform/signals.hpp"
#include "settings/settings.hpp"

namespace sk::platform::headless {

FrameList FrameList::parse(const std::string& text) {
  FrameList list;
  long long total = 0;
  std::stringstream ss(text);
  for (std::string item; std::getline(ss, item, ',');) {
    if (item.empty()) continue;
    const auto dash = item.find('-', 1);
    const auto a = settings::parse_int(item.substr(0, dash));
    const auto b = dash == std::string::npos ? a : settings::parse_int(item.substr(dash + 1));
    if (!a || !b || *a < 1 || *b < *a) {
      settings::refuse("SPIELKURS_CAPTURE_FRAMES: \"" + item + "\" is not a frame number or range");
    }
    total += static_cast<long long>(*b) - *a + 1;
    if (total > kMostFrames) {
      settings::refuse("SPIELKURS_CAPTURE_FRAMES: more than " + std::to_string(kMostFrames) +
                       " frames in all");
    }
    list.ranges_.emplace_back(*a, *b);
  }
  return list;
}

bool FrameList::contains(int frame) const {
  for (const auto& [first, last] : ranges_) {
    if (frame >= first && frame <= last) return true;
  }
  return false;
}

Config Config::from_environment() {
  Config c;
  static_cast<replay::Input&>(c) = replay::Input::from_environment();
  if (const auto dir = settings::get("SPIELKURS_CAPTURE")) c.capture_dir = *dir;
  if (const auto frames = settings::get("SPIELKURS_CAPTURE_FRAMES")) {
    c.capture_frames = FrameList::parse(*frames);
  }
  if (const auto file = settings::get("SPIELKURS_DIGESTS")) c.digests_file = *file;
  if (const auto limit = settings::get("SPIELKURS_PICTURE_LIMIT")) {
    const auto n = settings::parse_int(*limit);
    if (!n || *n < 1) {
      settings::refuse("SPIELKURS_PICTURE_LIMIT: \"" + *limit + "\" is not a number of pictures");
    }
    c.picture_limit = *n;
  }
  return c;
}

HeadlessPlatform::HeadlessPlatform(Config config) : config_(std::move(config)), player_(config_) {
  if (!config_.capture_dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(config_.capture_dir, ec);
    if (ec) settings::refuse("SPIELKURS_CAPTURE: cannot create " + config_.capture_dir);
    // A signal ends a capturing run at once, but never in the middle of a picture.
    signals::catch_ending(signals::Ending::AtOnce);
  }
  if (!config_.digests_file.empty()) {
    digests_ = std::fopen(config_.digests_file.c_str(), "w");
    if (digests_ == nullptr) {
      settings::refuse("SPIELKURS_DIGESTS: cannot write " + config_.digests_file + ": " +
                       std::strerror(errno));
    }
    // A line a picture; written in large pieces, the digests cost next to nothing.
    std::setvbuf(digests_, nullptr, _IOFBF, 1 << 16);
  }
}

HeadlessPlatform::~HeadlessPlatform() {
  while (player_.front_window() >= 0) close_window(player_.front_window());
  if (!config_.capture_dir.empty()) signals::release_ending();
  if (digests_ != nullptr && std::fclose(digests_) != 0) {
    std::fprintf(stderr, "spielkurs: cannot write %s\n", config_.digests_file.c_str());
  }
  // A program that never closed its display: what it played is kept all the same.
  if (!audio_written_) capture_audio();
}

void HeadlessPlatform::capture(const char* name, const SurfaceView& image, int numbered) {
  if (image.empty()) return;
  if (digests_ != nullptr) {
    // A program ends with exit() as often as by returning: each line goes out whole, and the
    // buffer is flushed by exit() with the other streams.
    if (std::fprintf(digests_, "%s %s\n", name, digest_text(image).c_str()) < 0) {
      settings::refuse("cannot write " + config_.digests_file + "; the run ends");
    }
  }
  if (config_.capture_dir.empty()) return;
  if (numbered > 0 && config_.capture_frames && !config_.capture_frames->contains(numbered)) {
    return;
  }
  std::string error;
  const std::string path = config_.capture_dir + "/" + name + ".png";
  // Written beside its place and moved there whole: a picture under its own name is complete,
  // whenever and however the run ends.
  const std::string partial = path + "." + std::to_string(getpid()) + ".part";
  signals::begin_file(partial);
  bool written = write_png(partial, image, &error);
  if (written && std::rename(partial.c_str(), path.c_str()) != 0) {
    error = std::strerror(errno);
    std::error_code ec;
    std::filesystem::remove(partial, ec);
    written = false;
  }
  signals::finish_file();
  if (!written) {
    // Frames missing from a capture would pass for a run that showed them: the run ends here.
    settings::refuse("cannot write " + path + ": " + error + "; the run ends");
  }
}

void HeadlessPlatform::count_picture() {
  if (config_.picture_limit == 0 || ++pictures_ <= config_.picture_limit) return;
  std::fprintf(stderr,
               "spielkurs: the program showed more than %lld pictures (SPIELKURS_PICTURE_LIMIT) "
               "and was ended\n",
               config_.picture_limit);
  if (digests_ != nullptr) std::fflush(digests_);
  std::_Exit(kPictureLimitStatus);
}

bool HeadlessPlatform::open_display(int, int, const std::string&) {
  display_open_ = true;
  player_.display_opened();
  return true;
}

void HeadlessPlatform::close_display(const SurfaceView& last_visible) {
  if (display_open_) capture("final", last_visible);
  display_open_ = false;
  if (!audio_written_ && !capture_audio()) {
    // Sound missing from a capture would pass for a run that played none: the run ends here.
    settings::refuse("cannot write " + config_.capture_dir + "/audio.wav; the run ends");
  }
}

void HeadlessPlatform::play_audio(std::int64_t first_frame, std::span<const std::int16_t> samples) {
  if (config_.capture_dir.empty() || first_frame < 0) return;
  // Frame k of the output is at k * 2: passes before the first sound are silence.
  const std::size_t at = static_cast<std::size_t>(first_frame) * 2;
  if (audio_.size() < at + samples.size()) audio_.resize(at + samples.size(), 0);
  std::copy(samples.begin(), samples.end(), audio_.begin() + static_cast<std::ptrdiff_t>(at));
  audio_written_ = false;
}

bool HeadlessPlatform::capture_audio() {
  audio_written_ = true;
  return write_file(config_.capture_dir + "/audio.wav", audio::encode_wav(audio_));
}

Presented HeadlessPlatform::present(const SurfaceView& visible, bool) {
  ++presents_;
  count_picture();
  if (!config_.capture_dir.empty() || digests_ != nullptr) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d", presents_);
    capture(name, visible, presents_);
  }
  return player_.foreground() ? Presented::Shown : Presented::Away;
}

void HeadlessPlatform::poll_events(std::vector<Event>& out, Poll why) {
  player_.poll(out, why);
}

int HeadlessPlatform::show_message(const MessageBox& box) {
  return player_.answer(box);
}

std::optional<ClientSize> HeadlessPlatform::open_window(int number, const WindowRequest& request) {
  close_window(number);
  windows_[number].request = request;
  player_.window_opened(number, request);
  return request.client;
}

void HeadlessPlatform::close_window(int number) {
  const auto it = windows_.find(number);
  if (it == windows_.end()) return;
  // What the window showed last, to see that nothing was drawn after the last wait.
  if (player_.front_window() == number) capture("window-final", it->second.shown.view());
  windows_.erase(it);
  player_.window_closed(number);
}

const HeadlessPlatform::Window* HeadlessPlatform::find(int number) const {
  const auto it = windows_.find(number);
  return it == windows_.end() ? nullptr : &it->second;
}

void HeadlessPlatform::show_window(int number, const SurfaceView& client) {
  const auto it = windows_.find(number);
  if (it == windows_.end()) return;
  Surface& shown = it->second.shown;
  if (shown.width() != client.width || shown.height() != client.height) {
    shown = Surface(client.width, client.height, PixelFormat::Xrgb32);
  }
  for (int y = 0; y < client.height; ++y) {
    std::memcpy(shown.data() + y * shown.stride(), client.row(y),
                static_cast<std::size_t>(client.width) * 4);
  }
}

void HeadlessPlatform::waiting() {
  ++waits_;
  count_picture();
  const int current = player_.front_window();
  if (current >= 0) {
    char name[32];
    std::snprintf(name, sizeof name, "window-%06d", waits_);
    capture(name, windows_[current].shown.view(), waits_);
  }
}

Event HeadlessPlatform::wait_event() {
  const Event e = player_.next_window_event();
  // The window went where the script moved it.
  if (e.kind == EventKind::Moved) {
    if (const auto it = windows_.find(e.window); it != windows_.end()) {
      it->second.request.x = e.x;
      it->second.request.y = e.y;
    }
  }
  return e;
}

}  // namespace sk::platform::headless

namespace sk::platform::headless {

std::unique_ptr<Platform> make() {
  return std::make_unique<HeadlessPlatform>(Config::from_environment());
}

}  // namespace sk::platform::headless
