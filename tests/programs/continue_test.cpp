// Replay, then live (SPIELKURS_CONTINUE): a recorded session is played first, the run goes on
// live with the picture of the session's last pass, and what is recorded after it continues the
// same session; a session that no longer fits is played as far as it fits, and the run says so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support.hpp"

namespace sk::test {
namespace {

std::string frame_name(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06d.png", n);
  return name;
}

// Everything of a session but its closing line.
std::string without_closing(const std::string& session) {
  const auto end = session.rfind("# end after ");
  return end == std::string::npos ? session : session.substr(0, end);
}

struct Case {
  const char* lesson;
  const char* recorded;  // the first run's script
  int shown;             // the last picture the first run showed, and the first live one
  const char* live;      // the script the live headless platform plays after the session
};

TEST(Continue, TheLiveRunStartsWithTheSessionsLastPictureAndRecordsOnFromThere) {
  const Case cases[] = {
      // Ended by Escape at snapshot 40: its last picture is frame 40, what snapshot 39 left.
      {"sprite_steer",
       "snapshot 2 down 205\nsnapshot 2 down 208\nsnapshot 15 up 208\nsnapshot 16 focus-lost\n"
       "snapshot 20 focus-back\nsnapshot 30 up 205\nsnapshot 40 down 1\n",
       40, "snapshot 3 down 203\nsnapshot 8 up 203\nsnapshot 12 down 1\n"},
      // A key still held when the session ends is let go on the live keyboard.
      {"sprite_steer", "snapshot 2 down 208\n", 61, "snapshot 5 down 1\n"},
      {"sprite_effects", "snapshot 3 down 57\nsnapshot 4 up 57\nsnapshot 30 down 1\n", 30,
       "snapshot 6 down 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lesson) + ": " + c.recorded);
    TempDir dir;
    make_images(dir);
    const RunResult first = run_program(c.lesson, dir.path(), c.recorded,
                                        {{"SPIELKURS_CAPTURE", (dir / "first").string()},
                                         {"SPIELKURS_RECORD", (dir / "first.session").string()},
                                         {"SPIELKURS_SNAPSHOT_LIMIT", "60"}});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_TRUE(std::filesystem::exists(dir / "first" / frame_name(c.shown)));
    ASSERT_FALSE(std::filesystem::exists(dir / "first" / frame_name(c.shown + 1)));

    const RunResult live = run_program(c.lesson, dir.path(), c.live,
                                       {{"SPIELKURS_CONTINUE", (dir / "first.session").string()},
                                        {"SPIELKURS_CAPTURE", (dir / "live").string()},
                                        {"SPIELKURS_RECORD", (dir / "live.session").string()}});
    ASSERT_EQ(live.status, 0) << live.err;
    const int handover = c.shown - 1;
    EXPECT_NE(live.err.find("first.session played to snapshot " + std::to_string(handover) +
                            "; live from here"),
              std::string::npos)
        << live.err;
    // Nothing of the replay was shown: the live run's first picture is the session's last.
    EXPECT_TRUE(same_picture(read_capture(dir / "live" / frame_name(1)),
                             read_capture(dir / "first" / frame_name(c.shown)), "handover"));

    // The new session begins with the old one's lines but its ending, and replays alone to the
    // live run's pictures, each at its place after the old ones.
    const std::string old_session = read_text(dir / "first.session");
    const std::string new_session = read_text(dir / "live.session");
    std::string kept = without_closing(old_session);
    for (const char* ending : {"snapshot 40 down 1\n", "snapshot 30 down 1\n"}) {
      if (const auto at = kept.find(ending); at != std::string::npos) kept.erase(at);
    }
    if (const auto at = kept.find(" focus-back before\n"); at != std::string::npos) {
      kept.erase(kept.rfind('\n', at) + 1);  // the headless platform's own at its limit
    }
    EXPECT_EQ(new_session.rfind(kept, 0), 0u) << new_session;
    const RunResult again = run_program(c.lesson, dir.path(), new_session,
                                        {{"SPIELKURS_CAPTURE", (dir / "again").string()}});
    ASSERT_EQ(again.status, 0) << again.err;
    int compared = 0;
    for (int n = 1; std::filesystem::exists(dir / "live" / frame_name(n)); ++n, ++compared) {
      EXPECT_TRUE(same_picture(read_capture(dir / "again" / frame_name(handover + n)),
                               read_capture(dir / "live" / frame_name(n)),
                               std::string(c.lesson) + "_continued_" + std::to_string(n)));
    }
    EXPECT_GT(compared, 3);
  }
}

TEST(Continue, TheWindowEventsOfTheSessionComeFirstThenTheLiveOnes) {
  TempDir dir;
  make_images(dir);
  const RunResult first =
      run_program("window_shapes", dir.path(),
                  "event mouse-move 10 10\nevent button-down 20 20\nevent button-up 20 20\n",
                  {{"SPIELKURS_RECORD", (dir / "first.session").string()}});
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string live_events = "event mouse-move 100 100\nevent button-down 120 90\n";
  const RunResult live = run_program("window_shapes", dir.path(), live_events + "event close\n",
                                     {{"SPIELKURS_CONTINUE", (dir / "first.session").string()},
                                      {"SPIELKURS_CAPTURE", (dir / "live").string()},
                                      {"SPIELKURS_RECORD", (dir / "live.session").string()}});
  ASSERT_EQ(live.status, 0) << live.err;
  const std::string recorded = read_text(dir / "live.session");
  EXPECT_NE(recorded.find("event button-up 20 20\n" + live_events), std::string::npos) << recorded;
  // The whole session, replayed alone, ends with the same window.
  const RunResult again = run_program("window_shapes", dir.path(), recorded,
                                      {{"SPIELKURS_CAPTURE", (dir / "again").string()}});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(same_picture(read_capture(dir / "again" / "window-final.png"),
                           read_capture(dir / "live" / "window-final.png"), "window_final"));
}

TEST(Continue, StoppedAtAPassTheLiveRunShowsThatPass) {
  TempDir dir;
  make_images(dir);
  const RunResult first =
      run_program("sprite_steer", dir.path(), "snapshot 2 down 205\nsnapshot 30 down 1\n",
                  {{"SPIELKURS_CAPTURE", (dir / "first").string()},
                   {"SPIELKURS_RECORD", (dir / "first.session").string()}});
  ASSERT_EQ(first.status, 0) << first.err;
  for (const int stop : {0, 1, 17}) {
    SCOPED_TRACE(stop);
    const RunResult live = run_program("sprite_steer", dir.path(), "snapshot 2 down 1\n",
                                       {{"SPIELKURS_CONTINUE", (dir / "first.session").string()},
                                        {"SPIELKURS_CONTINUE_PASSES", std::to_string(stop)},
                                        {"SPIELKURS_CAPTURE", (dir / "live").string()}});
    ASSERT_EQ(live.status, 0) << live.err;
    // The picture a pass shows is what the pass before it drew.
    EXPECT_TRUE(same_picture(read_capture(dir / "live" / frame_name(1)),
                             read_capture(dir / "first" / frame_name(stop + 1)), "stopped"));
  }
}

TEST(Continue, ASessionThatNoLongerFitsIsPlayedAsFarAsItFitsAndSaysSo) {
  TempDir dir;
  make_images(dir);
  struct Misfit {
    const char* session;
    const char* said;
  };
  const Misfit cases[] = {
      // The program ends (its window closed) with events of the session still to come.
      {"# spielkurs session 1 window_shapes\nevent close\nevent mouse-move 5 5\nevent move 1 1\n"
       "# end after 0 snapshots and 0 flips\n",
       "SPIELKURS_CONTINUE: the program ended at snapshot 0, before the end of"},
  };
  for (const Misfit& m : cases) {
    SCOPED_TRACE(m.session);
    std::ofstream(dir / "old.session") << m.session;
    const RunResult live = run_program("window_shapes", dir.path(), "event close\n",
                                       {{"SPIELKURS_CONTINUE", (dir / "old.session").string()}});
    EXPECT_EQ(live.status, 0) << live.err;
    EXPECT_NE(live.err.find(m.said), std::string::npos) << live.err;
  }
  // A session of another lesson, or a malformed one, is refused before anything is played.
  std::ofstream(dir / "other.session") << "# spielkurs session 1 sprite_steer\n"
                                          "# end after 0 snapshots and 0 flips\n";
  const RunResult other = run_program("window_shapes", dir.path(), "event close\n",
                                      {{"SPIELKURS_CONTINUE", (dir / "other.session").string()}});
  EXPECT_EQ(other.status, 2);
  EXPECT_NE(other.err.find("SPIELKURS_CONTINUE"), std::string::npos) << other.err;
  EXPECT_NE(other.err.find("not with window_shapes"), std::string::npos) << other.err;
  const RunResult bad = run_program("window_shapes", dir.path(), "event close\n",
                                    {{"SPIELKURS_CONTINUE", (dir / "old.session").string()},
                                     {"SPIELKURS_CONTINUE_PASSES", "-3"}});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("SPIELKURS_CONTINUE_PASSES: \"-3\" is not a number"), std::string::npos)
      << bad.err;
}

}  // namespace
}  // namespace sk::test
