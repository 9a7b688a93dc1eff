// The session language: the writer writes each event as recordings always have, what it writes
// reads and plays back to the same line, and the table's words are whole.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backends/replay/player.hpp"
#include "platform/keys.hpp"
#include "session/reader.hpp"
#include "session/words.hpp"
#include "session/writer.hpp"

namespace sk {
namespace {

using platform::Event;
using platform::EventKind;

Event event(EventKind kind, int x = 0, int y = 0, int width = 0, int height = 0) {
  Event e = Event::of(kind, 0);
  e.x = x;
  e.y = y;
  e.width = width;
  e.height = height;
  return e;
}

Event key(EventKind kind, platform::Key k, bool alt = false) {
  Event e = Event::of(kind, 0);
  e.key = k;
  e.alt = alt;
  return e;
}

Event button(int number, bool down, int x, int y) {
  Event e = event(EventKind::MouseButton, x, y);
  e.button = number;
  e.down = down;
  return e;
}

Event typed(char32_t ch) {
  Event e = Event::of(EventKind::Char, 0);
  e.ch = ch;
  return e;
}

struct Written {
  Event event;
  const char* line;
};

// What a recording holds for each event a window hears: these lines are in the kept sessions.
const Written kWritten[] = {
    {key(EventKind::KeyDown, platform::keys::from_vk('A')), "event key-down 65"},
    {key(EventKind::KeyDown, platform::keys::from_vk('A'), true), "event key-down 65 alt"},
    {key(EventKind::KeyDown, platform::keys::kTab), "event key-down 9"},
    {key(EventKind::KeyUp, platform::keys::kF10), "event key-up 121"},
    {key(EventKind::KeyUp, platform::Key{}), "event key-up 0"},
    {typed(U'ä'), "event char 228"},
    {event(EventKind::FocusGained), "event activate"},
    {event(EventKind::FocusLost), "event deactivate"},
    {event(EventKind::CloseRequest), "event close"},
    {event(EventKind::Exposed, 1, 2, 30, 40), "event paint 1 2 30 40"},
    {event(EventKind::Moved, -5, 6), "event move -5 6"},
    {event(EventKind::Resized, 0, 0, 320, 200), "event resize 320 200"},
    {event(EventKind::Minimised), "event minimize"},
    {event(EventKind::Maximised, 0, 0, 1018, 741), "event maximize 1018 741"},
    {event(EventKind::Maximised), "event maximize 0 0"},
    {event(EventKind::Restored, 0, 0, 300, 200), "event restore 300 200"},
    {event(EventKind::Restored, 0, 0, 300, 0), "event restore"},
    {event(EventKind::Restored), "event restore"},
    {event(EventKind::Shown), "event show"},
    {event(EventKind::Hidden), "event hide"},
    {event(EventKind::MouseMove, 7, 8), "event mouse-move 7 8"},
    {button(0, true, 1, 2), "event button-down 1 2"},
    {button(0, false, 0, 0), "event button-up 0 0"},
    {button(1, true, 3, 4), "event middle-button-down 3 4"},
    {button(2, false, 5, 6), "event right-button-up 5 6"},
    {button(3, true, 7, 8), "event other-button-down 7 8"},
    {button(9, false, 7, 8), "event other-button-up 7 8"},
    {button(-1, true, 7, 8), "event other-button-down 7 8"},
    {event(EventKind::MouseWheel), "event wheel"},
    {event(EventKind::MouseEnter), "event mouse-enter"},
    {event(EventKind::MouseLeave), "event mouse-leave"},
    {Event::of(EventKind::Quit, platform::kNoWindow), "event quit"},
    {Event::of(EventKind::Other, platform::kNoWindow), "event foreign"},
};

// The event a window line plays as, in window 0 of a player.
Event played(const std::string& line) {
  std::string error;
  auto script = session::read_script(line + "\n", "line", "", error);
  EXPECT_TRUE(script) << error;
  if (!script) return {};
  platform::replay::Player player(std::move(*script), 10);
  platform::WindowRequest request;
  request.frame = {3, 24, 3};
  player.window_opened(0, request);
  return player.next_window_event();
}

TEST(SessionLanguage, TheWriterWritesEveryEventAsRecordingsHave) {
  std::set<EventKind> kinds;
  for (const Written& w : kWritten) {
    EXPECT_EQ(session::event_line(w.event), w.line);
    kinds.insert(w.event.kind);
  }
  // Every kind of event a window can hear has its word: none is lost from a recording.
  EXPECT_EQ(kinds.size(), static_cast<std::size_t>(EventKind::Other) + 1);

  EXPECT_EQ(session::header_line("sprite_steer"), "# spielkurs session 1 sprite_steer");
  EXPECT_EQ(session::closing_line(0, 301), "# end after 0 snapshots and 301 flips");
  EXPECT_EQ(session::key_line(3, true, 205), "snapshot 3 down 205");
  EXPECT_EQ(session::key_line(4, false, 0), "snapshot 4 up 0");
  EXPECT_EQ(session::display_line(0, event(EventKind::FocusLost), false), "snapshot 0 focus-lost");
  EXPECT_EQ(session::display_line(5, event(EventKind::FocusGained), true),
            "snapshot 5 focus-back before");
  EXPECT_EQ(session::display_line(2, event(EventKind::Quit), true), "snapshot 2 quit before");
  EXPECT_EQ(session::display_line(2, key(EventKind::KeyDown, platform::keys::kTab), false), "")
      << "a key of the display is written from its snapshot";
  EXPECT_EQ(session::answer_line(-2), "message -2");
}

TEST(SessionLanguage, WhatIsWrittenPlaysBackToTheSameLine) {
  for (const Written& w : kWritten) {
    SCOPED_TRACE(w.line);
    const Event e = played(w.line);
    EXPECT_EQ(e.kind, w.event.kind);
    EXPECT_EQ(session::event_line(e), w.line);
  }
  // The words only a script by hand says play as events that are written with the others.
  EXPECT_EQ(session::event_line(played("event tab")), "event key-down 9");
  EXPECT_EQ(session::event_line(played("event paint")), "event paint 0 0 1073741824 1073741824");
  EXPECT_EQ(session::event_line(played("event maximize")), "event maximize 1018 741")
      << "the screen less the window's frame";
  EXPECT_EQ(session::event_line(played("event cover 1 2 3 4")), "event deactivate");
  std::string error;
  EXPECT_FALSE(session::read_script("event uncover\n", "in", "", error));
  EXPECT_EQ(error, "in:1: \"event uncover\" without a cover");
}

TEST(SessionLanguage, EveryWordIsOnceInItsPlaceAndReadsWithItsNumbers) {
  std::set<std::pair<session::Place, std::string>> seen;
  for (const session::Word& w : session::words()) {
    SCOPED_TRACE(w.word);
    EXPECT_TRUE(seen.insert({w.place, w.word}).second) << "a word twice in one place";
    EXPECT_LE(w.fewest, w.most);
    EXPECT_EQ(session::find(w.place, w.word), &w);
    std::string line = w.place == session::Place::Event      ? "event "
                       : w.place == session::Place::Snapshot ? "snapshot 1 "
                                                             : "";
    line += w.word;
    for (int i = 0; i < w.most; ++i) line += " 1";
    // After a cover, so that an uncover has one to take away.
    const std::string before = "event cover 1 2 3 4\n";
    std::string error;
    EXPECT_TRUE(session::read_script(before + line + "\n", "in", "", error))
        << line << ": " << error;
    // One number more than it takes is wrong.
    EXPECT_FALSE(session::read_script(before + line + " 1\n", "in", "", error)) << line << " 1";
  }
}

TEST(SessionLanguage, ASessionHoldsARunWhenTheLessonShowedSomething) {
  const std::string header = "# spielkurs session 1 sprite_steer\n";
  struct Case {
    const char* lines;
    bool run;
  };
  const Case cases[] = {
      {"# end after 0 snapshots and 0 flips\n", false},
      {"message -2\nmessage -2\n# end after 0 snapshots and 0 flips\n", false},
      {"message -1\n# end after 0 snapshots and 0 flips\n", true},
      {"message 1\n# end after 0 snapshots and 0 flips\n", true},
      {"event close\n# end after 0 snapshots and 0 flips\n", true},
      {"snapshot 0 focus-lost\n# end after 0 snapshots and 0 flips\n", true},
      {"# end after 1 snapshots and 0 flips\n", true},
      {"# end after 0 snapshots and 1 flips\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    std::string error;
    const auto s = session::read_script(header + c.lines, "in", "", error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(session::holds_a_run(*s), c.run);
  }
}

}  // namespace
}  // namespace sk

namespace sk {
namespace {

TEST(SessionLanguage, PointerTimeAndSeedLinesReadBackAsWritten) {
  const std::string text =
      session::header_line("input_probe") + "\n" + session::seed_line(-3) + "\n" +
      session::pointer_line(1, 10, 20, 0) + "\n" + session::pointer_line(2, 799, 599, 5) + "\n" +
      session::pointer_line(3, -1, -1, 0) + "\n" + session::wheel_line(3, -4) + "\n" +
      session::time_line(3, 2147483647) + "\n" + session::closing_line(3, 3) + "\n";
  EXPECT_EQ(text,
            "# spielkurs session 1 input_probe\nseed -3\nsnapshot 1 pointer 10 20\n"
            "snapshot 2 pointer 799 599 5\nsnapshot 3 pointer-out\nsnapshot 3 wheel -4\n"
            "snapshot 3 time 2147483647\n# end after 3 snapshots and 3 flips\n");
  std::string error;
  const auto s = session::read_script(text, "in", "input_probe", error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->seed, -3);
  ASSERT_EQ(s->pointer.size(), 3u);
  EXPECT_EQ(s->pointer.at(2).x, 799);
  EXPECT_EQ(s->pointer.at(2).buttons, 5);
  EXPECT_EQ(s->pointer.at(3).x, -1);
  EXPECT_EQ(s->wheel.at(3).value, -4);
  EXPECT_EQ(s->times.at(3).value, 2147483647);
  EXPECT_TRUE(session::holds_a_run(*s));

  // The player gives the pointer lines at their snapshots' polls, as the display's mouse events.
  platform::replay::Player player(*s, 10);
  std::vector<Event> out;
  player.poll(out, platform::Poll::Keyboard);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0].kind, EventKind::MouseMove);
  EXPECT_EQ(out[0].window, platform::kDisplayWindow);
  EXPECT_EQ(player.snapshot_time(), std::nullopt);
  out.clear();
  player.poll(out, platform::Poll::Keyboard);
  player.poll(out, platform::Poll::Keyboard);
  EXPECT_EQ(player.snapshot_time(), 2147483647);
  EXPECT_EQ(player.seed(), -3);
}

TEST(SessionLanguage, PointerTimeAndSeedLinesAreRefusedWithTheirLine) {
  struct Case {
    const char* script;
    const char* error;  // its start
  };
  const Case cases[] = {
      {"snapshot 1 pointer -1 0\n", "in:1: \"snapshot <n> pointer <x> <y> [<buttons>]\" from"},
      {"snapshot 1 pointer 1 2 8\n", "in:1: \"snapshot <n> pointer"},
      {"snapshot 1 pointer 1\n", "in:1: \"snapshot <n> pointer"},
      {"snapshot 0 pointer 1 2\n", "in:1: \"snapshot <n> pointer"},
      {"snapshot 1 pointer 1 2 x\n", "in:1: \"snapshot <n> pointer"},
      {"snapshot 2 pointer 1 2\nsnapshot 2 pointer-out\n",
       "in:2: a second \"pointer-out\" line for snapshot 2"},
      {"snapshot 1 pointer-out 3\n", "in:1: \"snapshot <n> pointer-out\" from snapshot 1"},
      {"snapshot 1 wheel\n", "in:1: \"snapshot <n> wheel <steps>\" from snapshot 1"},
      {"snapshot 1 time 5 6\n", "in:1: \"snapshot <n> time <ms>\""},
      {"snapshot 1 time 1\nsnapshot 1 time 2\n", "in:2: a second \"time\" line for snapshot 1"},
      {"seed\n", "in:1: expected \"seed <n>\""},
      {"seed 99999999999\n", "in:1: expected \"seed <n>\""},
      {"seed 1\nseed 1\n", "in:2: a second \"seed\" line"},
      {"# spielkurs session 1 x\nsnapshot 3 time 7\n# end after 2 snapshots and 0 flips\n",
       "in:2: snapshot 3 lies past the session's end after 2 snapshots"},
      {"# spielkurs session 1 x\nsnapshot 3 pointer-out\n# end after 2 snapshots and 0 flips\n",
       "in:2: snapshot 3 lies past"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::string error;
    EXPECT_FALSE(session::read_script(c.script, "in", "", error));
    EXPECT_TRUE(error.starts_with(c.error)) << error;
  }
}

}  // namespace
}  // namespace sk
