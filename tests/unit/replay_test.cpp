// A session played on another platform: the session is the only input, the other platform shows.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "backends/replay/replay_platform.hpp"

namespace sk {
namespace {

using platform::Event;
using platform::EventKind;
using platform::Key;
using platform::Poll;
using platform::Presented;

// The platform shown on: counts what it is given, and hands out what its user does.
class Screen : public platform::Platform {
 public:
  std::vector<Event> user;  // given out at the next poll
  int presents = 0, polls = 0, boxes = 0, shown = 0;

  const char* name() const override { return "screen"; }
  bool open_video() override { return true; }
  bool open_display(int, int, const std::string&) override { return true; }
  void close_display(const SurfaceView&) override {}
  // Its own user has looked away.
  Presented present(const SurfaceView&, bool) override {
    ++presents;
    return Presented::Away;
  }
  void poll_events(std::vector<Event>& out, Poll) override {
    ++polls;
    out.insert(out.end(), user.begin(), user.end());
    user.clear();
  }
  int show_message(const platform::MessageBox&) override { return ++boxes; }
  std::optional<platform::ClientSize> open_window(int, const platform::WindowRequest& r) override {
    return r.client;
  }
  void show_window(int, const SurfaceView&) override { ++shown; }
};

Event key_down(int code) {
  Event e = Event::of(EventKind::KeyDown, platform::kDisplayWindow);
  e.key = Key::code(code);
  return e;
}

struct Replay {
  Screen* screen;
  int paced = 0;
  std::unique_ptr<platform::replay::ReplayPlatform> platform;

  explicit Replay(const std::string& script) {
    auto s = std::make_unique<Screen>();
    screen = s.get();
    platform::replay::Input input;
    input.script = script;
    platform = std::make_unique<platform::replay::ReplayPlatform>(std::move(s), input,
                                                                  [this] { ++paced; });
    platform->open_display(800, 600, "Vollbild");
  }
  std::vector<Event> poll(Poll why = Poll::Keyboard) {
    std::vector<Event> out;
    platform->poll_events(out, why);
    return out;
  }
};

TEST(Replay, TheSessionsKeysAndFocusReachTheProgramAndTheScreensDoNot) {
  Replay r("snapshot 1 down 205\nsnapshot 2 focus-lost\n");
  r.screen->user = {key_down(203), Event::of(EventKind::FocusLost, platform::kDisplayWindow)};
  const auto first = r.poll();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].kind, EventKind::KeyDown);
  EXPECT_EQ(first[0].code, 205);
  EXPECT_EQ(r.screen->polls, 1) << "the screen is asked as often as without a replay";
  // In front as the session says, whatever the screen answers; the picture goes to the screen.
  EXPECT_EQ(r.platform->present({}, true), Presented::Shown);
  EXPECT_EQ(r.screen->presents, 1);
  EXPECT_TRUE(r.poll().empty());
  const auto away = r.poll(Poll::Messages);
  ASSERT_EQ(away.size(), 1u);
  EXPECT_EQ(away[0].kind, EventKind::FocusLost);
  EXPECT_EQ(r.platform->present({}, false), Presented::Away);
}

TEST(Replay, TheScreensQuitGetsThroughAtAPollAndAtAWait) {
  Replay r("snapshot 1 down 205\nevent mouse-move 1 1\n");
  r.screen->user = {key_down(1), Event::of(EventKind::Quit, platform::kNoWindow)};
  const auto polled = r.poll();
  ASSERT_EQ(polled.size(), 2u);
  EXPECT_EQ(polled[0].code, 205);
  EXPECT_EQ(polled[1].kind, EventKind::Quit);

  r.platform->open_window(0, platform::WindowRequest{});
  r.screen->user = {Event::of(EventKind::Quit, platform::kNoWindow)};
  EXPECT_EQ(r.platform->wait_event().kind, EventKind::Quit);
  EXPECT_EQ(r.paced, 1);
}

TEST(Replay, BoxesAreAnsweredByTheSessionAndWindowEventsComeAtThePace) {
  Replay r("message 7\nevent mouse-move 3 4\nevent close\n");
  EXPECT_EQ(r.platform->show_message(platform::MessageBox{}), 7);
  EXPECT_EQ(r.screen->boxes, 0) << "nobody waits on a box during a replay";
  platform::WindowRequest request;
  request.client = {384, 361};
  ASSERT_EQ(r.platform->open_window(0, request), request.client);
  // The screen's own close request is not the session's.
  r.screen->user = {Event::of(EventKind::CloseRequest, 0)};
  const Event moved = r.platform->wait_event();
  EXPECT_EQ(moved.kind, EventKind::MouseMove);
  EXPECT_EQ(moved.window, 0);
  EXPECT_EQ(moved.x, 3);
  EXPECT_EQ(moved.y, 4);
  EXPECT_EQ(r.platform->wait_event().kind, EventKind::CloseRequest);
  EXPECT_EQ(r.paced, 2);
  r.platform->show_window(0, {});
  EXPECT_EQ(r.screen->shown, 1);
}

// The snapshot that first sees Escape down in the foreground, polled as a lesson polls: the
// messages at each flip, then the keyboard; 0 when none did within `most` snapshots.
int escape_seen(platform::replay::Player& player, int most, bool open_display = true) {
  if (open_display) player.display_opened();
  bool front = true, escape = false;
  auto take = [&](const std::vector<Event>& out) {
    for (const Event& e : out) {
      if (e.kind == EventKind::FocusGained || e.kind == EventKind::FocusLost) {
        front = e.kind == EventKind::FocusGained;
        escape = false;  // a change of focus lets every key go
      }
      if ((e.kind == EventKind::KeyDown || e.kind == EventKind::KeyUp) && e.code == 1) {
        escape = e.kind == EventKind::KeyDown;
      }
    }
  };
  for (int n = 1; n <= most; ++n) {
    std::vector<Event> out;
    player.poll(out, Poll::Messages);
    take(out);
    EXPECT_EQ(player.foreground(), front) << "the player and the program agree at snapshot " << n;
    out.clear();
    player.poll(out, Poll::Keyboard);
    take(out);
    if (front && escape) return n;
  }
  return 0;
}

TEST(Replay, EveryRunEndsAtItsLimitOrItsRecordingsEnd) {
  struct Case {
    const char* script;
    int escape_at;  // the snapshot that first sees Escape, with a limit of 10
    bool display = true;
  };
  const Case cases[] = {
      // Away before the first snapshot (the recorder writes that line when the display loses the
      // focus before the first keyboard read), back after the third.
      {"snapshot 0 focus-lost\nsnapshot 3 focus-back\nsnapshot 6 down 1\n", 6},
      {"snapshot 0 focus-lost\n", 11},  // away for good: the limit brings the display back
      {"snapshot 0 focus-lost\nsnapshot 0 focus-back\nsnapshot 2 down 1\n", 2},
      {"snapshot 0 quit\nsnapshot 0 focus-lost\n", 11, false},  // never opened: no focus to lose
      {"snapshot 15 down 1\n", 11},                             // written by hand: the limit holds
      {"snapshot 2147483647 down 1\n", 11},
      // A recorded session plays past the limit as far as its recording went, and no further.
      {"# spielkurs session 1 sprite_steer\nsnapshot 15 down 1\n"
       "# end after 15 snapshots and 15 flips\n",
       15},
      {"# spielkurs session 1 sprite_steer\nsnapshot 4 down 205\n"
       "# end after 30 snapshots and 30 flips\n",
       31},
      {"# spielkurs session 1 sprite_steer\nsnapshot 4 down 205\n"
       "# end after 4 snapshots and 4 flips\n",
       11},
      {"# spielkurs session 1 sprite_steer\nsnapshot 0 focus-lost\n"
       "# end after 20 snapshots and 0 flips\n",
       21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    platform::replay::Input input;
    input.script = c.script;
    input.snapshot_limit = 10;
    platform::replay::Player player(input);
    EXPECT_EQ(escape_seen(player, 100, c.display), c.escape_at);
  }
}

TEST(Replay, TheLimitHoldsAfterTheProgramClosedItsDisplay) {
  // Closed, the display has let the keyboard go; the limit's Escape still reaches a snapshot.
  platform::replay::Input input;
  input.snapshot_limit = 3;
  platform::replay::Player player(input);
  player.display_opened();
  std::vector<Event> out;
  player.poll(out, Poll::Keyboard);
  ASSERT_TRUE(out.empty());
  for (int n = 2; n <= 4; ++n) player.poll(out, Poll::Keyboard);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].kind, EventKind::FocusGained);
  EXPECT_EQ(out[1].kind, EventKind::KeyDown);
  EXPECT_EQ(out[1].code, 1);
}

}  // namespace
}  // namespace sk
