// Recorded sessions: a run recorded with SPIELKURS_RECORD replays to the same pictures, and a
// session that is malformed, of an unknown version or of another lesson is refused whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "support.hpp"

namespace sk::test {
namespace {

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
      // Away before the first keyboard read: recorded as "snapshot 0 focus-lost", played so.
      {"blank_screen", "snapshot 0 focus-lost\nsnapshot 3 focus-back\nsnapshot 6 down 1\n"},
      {"sprite_steer", "snapshot 0 focus-lost\nsnapshot 3 focus-back\nsnapshot 6 down 1\n"},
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
      // Cut short by a crash, a kill or a full disk, down to its first line or to nothing.
      {"# spielkurs session 1 blank_screen\nsnapshot 3 down 1\n",
       "input.txt:2: the session was cut short: its last line is not \"# end after <n> snapshots"},
      {"# spielkurs session 1 blank_screen\n", "input.txt:1: the session was cut short"},
      {"# spielkurs session 1 blank_screen", "input.txt:1: the session was cut short"},
      {"", "SPIELKURS_INPUT: input.txt is empty: no script to play"},
      // Lines past its own end would play on without a limit.
      {"# spielkurs session 1 blank_screen\nsnapshot 2147483647 down 1\n"
       "# end after 20 snapshots and 20 flips\n",
       "input.txt:2: snapshot 2147483647 lies past the session's end after 20 snapshots"},
      {"# spielkurs session 1 blank_screen\nsnapshot 21 focus-lost\n"
       "# end after 20 snapshots and 20 flips\n",
       "input.txt:2: snapshot 21 lies past the session's end"},
      {"# spielkurs session 1 blank_screen\nsnapshot 3 down 1\n# end after 3 snapshots\n",
       "input.txt:3: a session's closing line is \"# end after <n> snapshots and <m> flips\""},
      {"# spielkurs session 1 blank_screen\n# end after -1 snapshots and 0 flips\n",
       "input.txt:2: a session's closing line is"},
      {"# spielkurs session 1 blank_screen\n# end after 3 snapshots and 0 flips\n"
       "snapshot 3 down 1\n",
       "input.txt:3: a line after the session's closing line (line 2)"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.session);
    TempDir dir;
    std::map<std::string, std::string> settings = {{"SPIELKURS_CAPTURE", (dir / "out").string()}};
    if (c.session.empty()) {
      std::ofstream(dir / "input.txt").flush();
      settings["SPIELKURS_INPUT"] = "input.txt";
    }
    const RunResult r = run_program("blank_screen", dir.path(), c.session, settings);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // Refused whole: not one frame was shown.
    EXPECT_FALSE(std::filesystem::exists(dir / "out/frame-000001.png"));
  }
}

// How far a run went, from the closing line of its recording.
std::string closing_line(const std::string& session) {
  const auto at = session.rfind("# end after ");
  return at == std::string::npos ? "" : session.substr(at, session.find('\n', at) - at);
}

TEST(Session, EveryRunEndsWithinItsLimit) {
  struct Limited {
    const char* lesson;
    std::string script;
    const char* limit;
    const char* closing;  // how far the run went
    const char* note;     // what standard error must hold besides, if anything
  };
  const std::string steer = "# spielkurs session 1 sprite_steer\n";
  const Limited cases[] = {
      // Away before the first keyboard read, back after the third snapshot, Escape at the sixth.
      {"blank_screen", "snapshot 0 focus-lost\nsnapshot 3 focus-back\nsnapshot 6 down 1\n", "10",
       "# end after 6 snapshots and 0 flips", ""},
      {"sprite_steer", "snapshot 0 focus-lost\nsnapshot 3 focus-back\nsnapshot 6 down 1\n", "10",
       "# end after 6 snapshots and 2 flips", ""},
      // Away for good: the limit still ends it.
      {"blank_screen", "snapshot 0 focus-lost\n", "10", "# end after 11 snapshots and 0 flips", ""},
      {"sprite_steer", "snapshot 0 focus-lost\n", "10", "# end after 11 snapshots and 0 flips", ""},
      // A script by hand naming a snapshot far past the limit is played to the limit, saying so.
      {"sprite_steer", "snapshot 2 down 205\nsnapshot 2147483647 down 1\n", "10",
       "# end after 11 snapshots and 11 flips",
       "input.txt:2: snapshot 2147483647 lies past the snapshot limit: the script is played to "
       "snapshot 10"},
      // A recording plays past the limit as far as it went, then Escape goes down.
      {"sprite_steer", steer + "snapshot 2 down 205\n# end after 30 snapshots and 30 flips\n", "10",
       "# end after 31 snapshots and 31 flips", ""},
      {"sprite_steer", steer + "snapshot 2 down 205\n# end after 5 snapshots and 5 flips\n", "10",
       "# end after 11 snapshots and 11 flips", ""},
  };
  for (const Limited& c : cases) {
    SCOPED_TRACE(c.lesson + (": " + c.script));
    TempDir dir;
    make_images(dir);
    const RunResult r = run_program(c.lesson, dir.path(), c.script,
                                    {{"SPIELKURS_RECORD", (dir / "again.session").string()},
                                     {"SPIELKURS_SNAPSHOT_LIMIT", c.limit}},
                                    20);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(closing_line(read_text(dir / "again.session")), c.closing);
    EXPECT_NE(r.err.find(c.note), std::string::npos) << r.err;
    if (*c.note == '\0') {
      EXPECT_EQ(r.err, "");
    }
  }
}

// What a recording target leaves: the session it must not touch stays as it was, and a target that
// cannot take the session ends the run with status 2 and one line before the program's first step.
TEST(Session, ARecordingNeverGoesOverItsInputAndSaysWhenItCannotBeWritten) {
  struct Target {
    const char* what;
    std::string record;  // SPIELKURS_RECORD, in the run's folder unless absolute
    int status;
    const char* line;
  };
  const Target cases[] = {
      {"the input itself", "input.txt", 2, "input.txt is the file SPIELKURS_INPUT plays"},
      {"a hard link to the input", "hard.session", 2, "hard.session is the file SPIELKURS_INPUT"},
      {"a symbolic link to the input", "soft.session", 2,
       "soft.session is the file SPIELKURS_INPUT"},
      {"a full device", "/dev/full", 2,
       "spielkurs: SPIELKURS_RECORD: cannot write /dev/full: No space left on device; the run "
       "ends"},
      {"a pipe that nobody reads", "fifo", 2, "spielkurs: SPIELKURS_RECORD: fifo is a pipe that"},
      {"a device that takes it all", "/dev/null", 0, ""},
  };
  const std::string session =
      "# spielkurs session 1 blank_screen\nsnapshot 3 down 1\n# end after 3 snapshots and 0 "
      "flips\n";
  for (const Target& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::ofstream(dir / "input.txt") << session;
    std::filesystem::create_hard_link(dir / "input.txt", dir / "hard.session");
    std::filesystem::create_symlink(dir / "input.txt", dir / "soft.session");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    const RunResult r =
        run_program("blank_screen", dir.path(), "",
                    {{"SPIELKURS_INPUT", "input.txt"}, {"SPIELKURS_RECORD", c.record}});
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.status == 0 ? 0 : 1) << r.err;
    EXPECT_EQ(read_text(dir / "input.txt"), session);
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      EXPECT_EQ(e.path().filename().string().find(".partial-"), std::string::npos) << e.path();
    }
  }
}

// A run that cannot finish its session (the disk fills, the program is killed) leaves the session
// that was there as it was.
TEST(Session, AGoodSessionIsReplacedOnlyByAWholeOne) {
  const std::string good =
      "# spielkurs session 1 blank_screen\nsnapshot 3 down 1\n# end after 3 snapshots and 0 "
      "flips\n";
  {
    // The files this run writes may grow to 1 KiB; the session of 800 key changes would not fit.
    TempDir dir;
    std::string keys;
    for (int n = 2; n <= 800; n += 2) {
      keys += "snapshot " + std::to_string(n) + " down 205\nsnapshot " + std::to_string(n + 1) +
              " up 205\n";
    }
    std::ofstream(dir / "keys.txt") << keys << "snapshot 900 down 1\n";
    std::ofstream(dir / "good.session") << good;
    const std::string command = "cd '" + dir.path().string() +
                                "' && trap '' XFSZ && ulimit -f 2 && SPIELKURS_PLATFORM=headless "
                                "SPIELKURS_INPUT=keys.txt SPIELKURS_RECORD=good.session exec '" +
                                program_path("blank_screen").string() + "' 2>err.txt";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 2);
    const std::string err = read_text(dir / "err.txt");
    EXPECT_NE(err.find("spielkurs: SPIELKURS_RECORD: cannot write good.session: File too large"),
              std::string::npos)
        << err;
    EXPECT_EQ(read_text(dir / "good.session"), good);
    EXPECT_EQ(pictures_in(dir.path()),
              (std::set<std::string>{"err.txt", "good.session", "keys.txt"}));
  }
  {
    // Killed while it runs: what it recorded is beside the session, which stays as it was.
    TempDir dir;
    std::ofstream(dir / "good.session") << good;
    const pid_t child = fork();
    if (child == 0) {
      if (chdir(dir.path().c_str()) != 0) _exit(126);
      setenv("SPIELKURS_PLATFORM", "headless", 1);
      setenv("SPIELKURS_SNAPSHOT_LIMIT", "2000000000", 1);
      setenv("SPIELKURS_RECORD", "good.session", 1);
      for (const char* name : {"SPIELKURS_INPUT", "SPIELKURS_CAPTURE"}) unsetenv(name);
      const std::string exe = program_path("blank_screen").string();
      execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    ASSERT_GT(child, 0);
    // The recording has begun once its first line is in the partial file.
    const std::string partial = "good.session.partial-" + std::to_string(child);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (read_text(dir / partial).find('\n') == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(read_text(dir / partial), "# spielkurs session 1 blank_screen\n");
    EXPECT_EQ(read_text(dir / "good.session"), good);
  }
}

// A long replay on a terminal says how far it is; anywhere else it says nothing.
TEST(Session, ALongReplayShowsItsProgressOnATerminalOnly) {
  TempDir dir;
  const std::string session =
      "# spielkurs session 1 blank_screen\nsnapshot 4000 down 1\n# end after 4000 snapshots and 0 "
      "flips\n";
  std::ofstream(dir / "long.session") << session;
  const RunResult plain = run_program("blank_screen", dir.path(), session);
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.err, "");

  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string terminal = ptsname(master);
  const pid_t child = fork();
  if (child == 0) {
    const int slave = open(terminal.c_str(), O_RDWR);
    if (slave < 0 || chdir(dir.path().c_str()) != 0) _exit(126);
    dup2(slave, 2);
    setenv("SPIELKURS_PLATFORM", "headless", 1);
    setenv("SPIELKURS_INPUT", "long.session", 1);
    for (const char* name : {"SPIELKURS_SNAPSHOT_LIMIT", "SPIELKURS_CAPTURE", "SPIELKURS_RECORD"}) {
      unsetenv(name);
    }
    const std::string exe = program_path("blank_screen").string();
    execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(child, 0);
  // Read until the terminal's last writer has gone.
  std::string shown;
  char buffer[4096];
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) shown.append(buffer, n);
  close(master);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
  EXPECT_NE(shown.find("\rspielkurs: replaying long.session: snapshot 250 of 4000 (6%)"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("snapshot 4000 of 4000 (100%)"), std::string::npos) << shown;
  EXPECT_EQ(shown.back(), '\n') << "the line is ended for whatever comes next";
}

// kurs-session, the launcher's and the scripts' one way to a session's facts, says what the
// runtime's reader reads, and refuses what it refuses with the same line.
TEST(Session, KursSessionSaysWhatTheReaderReads) {
  TempDir dir;
  struct Asked {
    std::string text;
    std::string fields;
    int status;
    std::string out;  // standard output, or what standard error holds
  };
  const std::string recorded =
      "# spielkurs session 1 sprite_steer\nsnapshot 2 down 205\n# end after 9 snapshots and 8 "
      "flips\n";
  const Asked cases[] = {
      {recorded, "", 0, "version 1\nlesson sprite_steer\nsnapshots 9\nflips 8\nrun yes\n"},
      {recorded, "flips lesson", 0, "8\nsprite_steer\n"},
      {"snapshot 3 down 1\n", "version lesson run", 0, "0\n\nyes\n"},
      {"# spielkurs session 1 greeting\nmessage -2\n# end after 0 snapshots and 0 flips\n", "run",
       0, "no\n"},
      {"# spielkurs session 1 sprite_steer\nsnapshot 2 down 205\n", "lesson", 1,
       ":2: the session was cut short"},
      {"", "lesson", 1, " is empty: no script to play"},
      {recorded, "lessons", 2, "usage: kurs-session"},
  };
  for (const Asked& c : cases) {
    SCOPED_TRACE(c.text + " " + c.fields);
    const auto session = dir / "asked.session";
    std::ofstream(session) << c.text;
    const std::string command = program_path("kurs-session").string() + " " + session.string() +
                                " " + c.fields + " >" + (dir / "out").string() + " 2>" +
                                (dir / "err").string();
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    if (c.status == 0) {
      EXPECT_EQ(read_text(dir / "out"), c.out);
    } else {
      EXPECT_EQ(read_text(dir / "out"), "");
      EXPECT_NE(read_text(dir / "err").find(c.out), std::string::npos) << read_text(dir / "err");
    }
  }
}

}  // namespace
}  // namespace sk::test
