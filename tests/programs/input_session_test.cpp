// A recorded session keeps the pointer, the time and the seed: a program that draws with them,
// played from a script and recorded, replays from its recording to the same pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support.hpp"

namespace sk::test {
namespace {

// How many pixels of two pictures of one size differ.
int differing(const Surface& a, const Surface& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) n += get_pixel(a.view(), x, y) != get_pixel(b.view(), x, y);
  }
  return n;
}

// Every line of `text` that starts with `start`.
std::string lines_starting(const std::string& text, const std::string& start) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    if (line.starts_with(start)) out += line + "\n";
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

const char kScript[] =
    "seed 4711\n"
    "snapshot 2 pointer 100 200\n"
    "snapshot 3 pointer 101 200 1\n"
    "snapshot 3 time 5000\n"
    "snapshot 4 wheel 3\n"
    "snapshot 5 pointer-out\n"
    "snapshot 5 time 99\n"
    "snapshot 6 pointer 799 599 6\n"
    "snapshot 7 wheel -1\n"
    "snapshot 8 down 57\n"  // Space: the picture stays
    "snapshot 10 down 1\n";

TEST(InputSession, PointerTimeAndSeedAreRecordedAndReplayToTheSamePictures) {
  TempDir dir;
  const RunResult first = run_program(tool("input_probe"), dir.path(), kScript,
                                      {{"SPIELKURS_CAPTURE", (dir / "first").string()},
                                       {"SPIELKURS_RECORD", (dir / "rec.session").string()}});
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string session = read_text(dir / "rec.session");
  // The recording says what the script said: the time only where it is not the usual one, and
  // the pointer where it changed.
  EXPECT_EQ(lines_starting(session, "seed"), "seed 4711\n") << session;
  EXPECT_EQ(lines_starting(session, "snapshot 3"),
            "snapshot 3 time 5000\nsnapshot 3 pointer 101 200 1\n")
      << session;
  EXPECT_EQ(lines_starting(session, "snapshot 4"), "snapshot 4 wheel 3\n") << session;
  EXPECT_EQ(lines_starting(session, "snapshot 5"), "snapshot 5 time 99\nsnapshot 5 pointer-out\n")
      << session;
  EXPECT_EQ(lines_starting(session, "snapshot 6"), "snapshot 6 pointer 799 599 6\n") << session;
  EXPECT_EQ(lines_starting(session, "snapshot 9"), "") << "nothing changed there";

  // Replayed alone, even with another seed set: the session's seed and times hold.
  const RunResult replay =
      run_program(tool("input_probe"), dir.path(), session,
                  {{"SPIELKURS_CAPTURE", (dir / "replay").string()}, {"SPIELKURS_SEED", "5"}});
  ASSERT_EQ(replay.status, 0) << replay.err;
  const auto names = pictures_in(dir / "first");
  ASSERT_EQ(names.size(), 10u);  // nine frames and the final picture
  ASSERT_EQ(pictures_in(dir / "replay"), names);
  for (const std::string& name : names) {
    EXPECT_TRUE(same_picture(read_capture(dir / "replay" / name),
                             read_capture(dir / "first" / name), "input_probe_" + name));
  }

  // Not a test that passes whatever is drawn: another seed puts the dot elsewhere.
  std::string other = session;
  other.replace(other.find("seed 4711"), 9, "seed 4712");
  const RunResult reseeded = run_program(tool("input_probe"), dir.path(), other,
                                         {{"SPIELKURS_CAPTURE", (dir / "other").string()}});
  ASSERT_EQ(reseeded.status, 0) << reseeded.err;
  EXPECT_GT(differing(read_capture(dir / "other/final.png"), read_capture(dir / "first/final.png")),
            0);
}

TEST(InputSession, ARunWithoutASeedRecordsTheOneItDrewWith) {
  TempDir dir;
  const RunResult run = run_program(
      tool("input_probe"), dir.path(), "snapshot 3 down 1\n",
      {{"SPIELKURS_RECORD", (dir / "rec.session").string()}, {"SPIELKURS_SEED", "-12"}});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string session = read_text(dir / "rec.session");
  EXPECT_EQ(lines_starting(session, "seed"), "seed -12\n") << session;
  EXPECT_EQ(lines_starting(session, "snapshot 1 time"), "") << "the usual time is not written";
}

}  // namespace
}  // namespace sk::test
