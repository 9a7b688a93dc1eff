// Replay, then live: the session's passes unpaced and unshown, then the live platform's own.
#include "backends/replay/continue_platform.hpp"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <utility>

#include "settings/settings.hpp"

namespace sk::platform::replay {

namespace {

constexpr int kEscape = 1;

Event display_key(EventKind kind, int code) {
  Event e = Event::of(kind, kDisplayWindow);
  e.code = code;
  return e;
}

}  // namespace

std::optional<Continuation> Continuation::from_environment() {
  const auto path = settings::get("SPIELKURS_CONTINUE");
  if (!path) return std::nullopt;
  std::string error;
  const auto text = session::read_file(*path, error);
  if (!text) settings::refuse("SPIELKURS_CONTINUE: " + error);
  auto script = session::read_script(*text, *path, settings::lesson_name(), error);
  if (!script) settings::refuse("SPIELKURS_CONTINUE: " + error);
  Continuation c{std::move(*script), *path, -1};
  if (const auto stop = settings::get("SPIELKURS_CONTINUE_PASSES")) {
    const auto n = settings::parse_int(*stop);
    if (!n || *n < 0) {
      settings::refuse("SPIELKURS_CONTINUE_PASSES: \"" + *stop + "\" is not a number of passes");
    }
    c.stop_at = *n;
  }
  return c;
}

int trim_for_continuing(session::Script& s, int stop_at) {
  int last = s.version > 0 ? s.recorded_snapshots : (s.keys.empty() ? 0 : s.keys.rbegin()->first);
  // A run that ended at its last snapshot (Escape seen there, or the end from outside at its
  // read) showed nothing of it: the live run goes on from the snapshot before.
  const auto [first, end] = s.keys.equal_range(last);
  const bool ended_there = std::any_of(first, end, [](const auto& entry) {
    const session::KeyLine& k = entry.second;
    return (k.kind == EventKind::KeyDown && k.code == kEscape) ||
           (k.kind == EventKind::Quit && k.before);
  });
  if (ended_there && last > 0) --last;
  if (stop_at >= 0) last = std::min(last, stop_at);
  std::erase_if(s.keys, [last](const auto& entry) {
    return entry.first > last || entry.second.kind == EventKind::Quit;
  });
  // So does a run that ended at its last window event: the end from outside, or the window closed.
  while (!s.window_events.empty() &&
         (s.window_events.back().word->kind == EventKind::Quit ||
          s.window_events.back().word->kind == EventKind::CloseRequest)) {
    s.window_events.pop_back();
  }
  s.recorded_snapshots = last;
  return last;
}

ContinuePlatform::ContinuePlatform(std::unique_ptr<Platform> live, Continuation c)
    : live_(std::move(live)),
      name_(c.name),
      handover_(trim_for_continuing(c.script, c.stop_at)),
      // Never Escape at the end: where the session ends, the live platform takes over.
      player_(std::move(c.script), INT_MAX, c.name) {}

ContinuePlatform::~ContinuePlatform() {
  if (keyboard_live() && events_live()) return;
  std::fprintf(stderr,
               "spielkurs: SPIELKURS_CONTINUE: the program ended at snapshot %d, before the end "
               "of %s (snapshot %d): it no longer plays as it did when it was recorded\n",
               player_.snapshots(), name_.c_str(), handover_);
  std::fflush(stderr);
}

void ContinuePlatform::stop_replaying(const std::string& why) {
  handover_ = std::min(handover_, player_.snapshots());
  events_live_ = true;
  if (said_) return;
  said_ = true;
  std::fprintf(stderr,
               "spielkurs: SPIELKURS_CONTINUE: %s no longer fits the program (%s): live "
               "from snapshot %d on\n",
               name_.c_str(), why.c_str(), player_.snapshots());
  std::fflush(stderr);
}

void ContinuePlatform::announce() {
  if (said_ || !keyboard_live() || !events_live()) return;
  said_ = true;
  std::fprintf(stderr, "spielkurs: %s played to snapshot %d; live from here\n", name_.c_str(),
               handover_);
  std::fflush(stderr);
}

bool ContinuePlatform::ended_outside(bool now) {
  if (!now && ++since_live_poll_ < kLiveEvery) return false;
  since_live_poll_ = 0;
  std::vector<Event> events;
  live_->poll_events(events, Poll::Keyboard);
  bool quit = false;
  for (const Event& e : events) {
    if (e.kind == EventKind::Quit) {
      quit = true;
    } else if (gathered_.size() < kGatheredLimit) {
      gathered_.push_back(e);
    }
  }
  return quit;
}

bool ContinuePlatform::open_display(int width, int height, const std::string& title) {
  if (!live_->open_display(width, height, title)) return false;
  player_.display_opened();
  return true;
}

void ContinuePlatform::restore_display() {
  // While replaying, the live display never went away.
  if (keyboard_live()) live_->restore_display();
}

Presented ContinuePlatform::present(const SurfaceView& visible, bool fresh) {
  if (!keyboard_live()) {
    if (ended_outside(false)) return Presented::Quit;
    return player_.foreground() ? Presented::Shown : Presented::Away;
  }
  // The first picture shown is the last pass replayed, whether it was new then or not.
  const bool first = first_live_present_;
  first_live_present_ = false;
  const Presented p = live_->present(visible, fresh || first);
  announce();
  return p;
}

void ContinuePlatform::play_audio(std::int64_t first_frame, std::span<const std::int16_t> samples) {
  if (keyboard_live()) live_->play_audio(first_frame, samples);
}

void ContinuePlatform::poll_events(std::vector<Event>& out, Poll why) {
  if (!keyboard_live()) {
    const bool ended = why == Poll::Keyboard && ended_outside(false);
    player_.poll(out, why);
    if (ended) out.push_back(Event::of(EventKind::Quit, kNoWindow));
    return;
  }
  if (first_live_poll_) {
    first_live_poll_ = false;
    // The keys the session held are not held on the live keyboard.
    for (int code = 0; code < 256; ++code) {
      if (player_.holds(code)) out.push_back(display_key(EventKind::KeyUp, code));
    }
    out.insert(out.end(), gathered_.begin(), gathered_.end());
    gathered_.clear();
  }
  live_->poll_events(out, why);
}

Event ContinuePlatform::wait_event() {
  if (!events_live()) {
    if (ended_outside(false)) return Event::of(EventKind::Quit, kNoWindow);
    if (player_.front_window() >= 0) return player_.next_window_event();
    stop_replaying("a window event of the session finds no window of the program open");
  }
  announce();
  if (!gathered_.empty()) {
    const Event e = gathered_.front();
    gathered_.erase(gathered_.begin());
    return e;
  }
  return live_->wait_event();
}

void ContinuePlatform::waiting() {
  // A replayed wait is not the live platform's (nothing is captured or shown for it).
  if (events_live()) live_->waiting();
}

std::optional<int> ContinuePlatform::snapshot_time() {
  if (!keyboard_live()) {
    const std::optional<int> recorded = player_.snapshot_time();
    // Without a time of its own a snapshot sees n * 1000 / 60, as the runtime gives it.
    last_time_ = recorded
                     ? *recorded
                     : static_cast<int>(static_cast<long long>(player_.snapshots()) * 1000 / 60);
    return recorded;
  }
  const std::optional<int> live = live_->snapshot_time();
  if (!live) return live;
  // The live clock started with this program: it goes on from where the session's time was.
  if (!clock_offset_) clock_offset_ = last_time_ - *live;
  return static_cast<int>(static_cast<unsigned>(*live) + static_cast<unsigned>(*clock_offset_));
}

std::optional<int> ContinuePlatform::session_seed() {
  const std::optional<int> recorded = player_.seed();
  return recorded ? recorded : live_->session_seed();
}

int ContinuePlatform::show_message(const MessageBox& box) {
  if (!keyboard_live() || !events_live()) {
    if (player_.answers_left()) return player_.answer(box);
    stop_replaying("it shows a message box the session has no answer for");
  }
  return live_->show_message(box);
}

std::optional<ClientSize> ContinuePlatform::open_window(int number, const WindowRequest& request) {
  const auto size = live_->open_window(number, request);
  if (events_live()) return size;
  // Recorded with the window open, the session is played so, whatever the screen did.
  player_.window_opened(number, request);
  return size ? size : std::optional<ClientSize>(request.client);
}

void ContinuePlatform::close_window(int number) {
  live_->close_window(number);
  player_.window_closed(number);
}

std::unique_ptr<Platform> continue_after_session(std::unique_ptr<Platform> live) {
  if (auto session = Continuation::from_environment()) {
    return std::make_unique<ContinuePlatform>(std::move(live), std::move(*session));
  }
  return live;
}

}  // namespace sk::platform::replay
