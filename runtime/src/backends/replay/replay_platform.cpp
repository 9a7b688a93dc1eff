// A replay on another platform: its output, the session's input.
#include "backends/replay/replay_platform.hpp"

#include <algorithm>
#include <utility>

namespace sk::platform::replay {

ReplayPlatform::ReplayPlatform(std::unique_ptr<Platform> shown_on, const Input& input,
                               std::function<void()> pace)
    : shown_on_(std::move(shown_on)), player_(input), pace_(std::move(pace)) {}

bool ReplayPlatform::ended_outside(Poll why) {
  dropped_.clear();
  shown_on_->poll_events(dropped_, why);
  return std::any_of(dropped_.begin(), dropped_.end(),
                     [](const Event& e) { return e.kind == EventKind::Quit; });
}

bool ReplayPlatform::open_display(int width, int height, const std::string& title) {
  if (!shown_on_->open_display(width, height, title)) return false;
  player_.display_opened();
  return true;
}

Presented ReplayPlatform::present(const SurfaceView& visible, bool fresh) {
  if (shown_on_->present(visible, fresh) == Presented::Quit) return Presented::Quit;
  // Whether the display is in front is the session's word, not the screen's.
  return player_.foreground() ? Presented::Shown : Presented::Away;
}

void ReplayPlatform::poll_events(std::vector<Event>& out, Poll why) {
  // Asked at the same moments as without a replay, the platform shown on keeps its own pace.
  const bool ended = ended_outside(why);
  player_.poll(out, why);
  if (ended) out.push_back(Event::of(EventKind::Quit, kNoWindow));
}

Event ReplayPlatform::wait_event() {
  if (pace_) pace_();
  if (ended_outside(Poll::Messages)) return Event::of(EventKind::Quit, kNoWindow);
  return player_.next_window_event();
}

int ReplayPlatform::show_message(const MessageBox& box) {
  return player_.answer(box);
}

std::optional<ClientSize> ReplayPlatform::open_window(int number, const WindowRequest& request) {
  const auto size = shown_on_->open_window(number, request);
  // The session was recorded with the window open: it is played so, whatever the screen did.
  player_.window_opened(number, request);
  return size ? size : std::optional<ClientSize>(request.client);
}

void ReplayPlatform::close_window(int number) {
  shown_on_->close_window(number);
  player_.window_closed(number);
}

}  // namespace sk::platform::replay
