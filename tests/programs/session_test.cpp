// Recorded sessions: a run recorded with SPIELKURS_RECORD replays to the same pictures, and a
// session that is malformed, of an unknown version or of another lesson is refused whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support.hpp"

namespace sk::test {
namespace {

std::string read_text(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::set<std::string> pictures_in(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

// The course images in `dir`/files, as the lessons load them.
void make_images(const TempDir& dir) {
  const std::string command =
      program_path("make_images").string() + " " + (dir / "files").string() + " >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

struct Case {
  const char* lesson;
  const char* script;
};

TEST(Session, ARecordedRunReplaysToTheSamePictures) {
  const Case cases[] = {
      // Held keys, both arrows together, a switch away and back with a key held throughout, a
      // key released while away, and Escape.
      {"sprite_steer",
       "snapshot 2 down 205\nsnapshot 2 down 208\nsnapshot 9 down 203\nsnapshot 12 up 208\n"
       "snapshot 15 focus-lost\nsnapshot 18 up 203\nsnapshot 21 focus-back\n"
       "snapshot 26 up 205\nsnapshot 30 down 1\n"},
      {"sprite_effects", "snapshot 3 focus-lost\nsnapshot 6 focus-back\nsnapshot 40 down 1\n"},
      {"blank_screen", "snapshot 4 focus-lost\nsnapshot 7 focus-back\nsnapshot 9 down 1\n"},
      // Window events of every kind the lesson hears, typed keys among them.
      {"window_shapes",
       "event mouse-move 10 10\nevent button-down 20 20\nevent button-up 20 20\n"
       "event key-down 65\nevent key-up 65\nevent tab\nevent cover 50 50 100 100\nevent uncover\n"
       "event minimize\nevent restore\nevent maximize\nevent mouse-move 600 500\n"
       "event restore\nevent move 5 5\nevent close\n"},
      {"greeting", "message 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lesson);
    TempDir dir;
    make_images(dir);
    const RunResult first = run_program(c.lesson, dir.path(), c.script,
                                        {{"SPIELKURS_CAPTURE", (dir / "first").string()},
                                         {"SPIELKURS_RECORD", (dir / "session.txt").string()},
                                         {"SPIELKURS_SNAPSHOT_LIMIT", "60"}});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string session = read_text(dir / "session.txt");
    EXPECT_EQ(session.rfind(std::string("# spielkurs session 1 ") + c.lesson + "\n", 0), 0u)
        << session;
    EXPECT_NE(session.find("\n# end after "), std::string::npos) << session;

    // The session alone: no snapshot limit, no script of the test's own.
    std::ofstream(dir / "input.txt") << session;
    const RunResult replay = run_program(c.lesson, dir.path(), session,
                                         {{"SPIELKURS_CAPTURE", (dir / "replay").string()}});
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(replay.message_boxes, first.message_boxes);
    if (!std::filesystem::exists(dir / "first")) continue;  // greeting shows no pictures
    const auto names = pictures_in(dir / "first");
    ASSERT_EQ(pictures_in(dir / "replay"), names);
    for (const std::string& name : names) {
      EXPECT_TRUE(same_picture(read_capture(dir / "replay" / name),
                               read_capture(dir / "first" / name),
                               std::string(c.lesson) + "_" + name));
    }
  }
}

TEST(Session, TheCountsOfTheLastLineMatchTheReplay) {
  TempDir dir;
  make_images(dir);
  const RunResult first = run_program("sprite_anim", dir.path(), "snapshot 25 down 1\n",
                                      {{"SPIELKURS_RECORD", (dir / "session.txt").string()}});
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string session = read_text(dir / "session.txt");
  EXPECT_NE(session.find("\n# end after 25 snapshots and 25 flips\n"), std::string::npos)
      << session;
}

TEST(Session, AMalformedSessionIsRefusedWithItsLineBeforeAnythingIsPlayed) {
  struct Bad {
    std::string session;
    const char* message;
  };
  const Bad cases[] = {
      {"# spielkurs session 2 blank_screen\n",
       "input.txt:1: session format version 2 is not known"},
      {"# spielkurs session 1 sprite_steer\n",
       "input.txt:1: this session was recorded with "
       "sprite_steer, not with blank_screen"},
      {"# spielkurs session one blank_screen\n", "input.txt:1: a session's first line is"},
      {"# spielkurs session 1 blank_screen\nsnapshot 3 down 1\nsnapshot 4 dow",
       "input.txt:3: a key event needs"},
      {"# spielkurs session 1 blank_screen\nsnapshot 2 focus-lost after\n",
       "input.txt:2: a key event needs"},
      {"# spielkurs session 1 blank_screen\nsnapshot 0 focus-lost before\n",
       "input.txt:2: a key event needs"},
      {"# spielkurs session 1 blank_screen\nevent key-down 65 shift\n",
       "input.txt:2: \"event key-down\" takes 1 whole numbers"},
      {std::string("# spielkurs session 1 blank_screen\nsnapshot 1 down 1") + '\0' + "\n",
       "input.txt:2: a NUL byte"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.session);
    TempDir dir;
    const RunResult r = run_program("blank_screen", dir.path(), c.session,
                                    {{"SPIELKURS_CAPTURE", (dir / "out").string()}});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Refused whole: not one frame was shown.
    EXPECT_FALSE(std::filesystem::exists(dir / "out/frame-000001.png"));
  }
}

}  // namespace
}  // namespace sk::test
