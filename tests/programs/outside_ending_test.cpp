// Headless runs ended from outside, and box texts on standard error: the desktop probe on the
// headless platform, signalled while it captures, and showing hostile and huge texts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "image/png.hpp"
#include "support.hpp"

namespace sk::test {
namespace {

// Long enough never to end by itself while the test looks.
const char kEndless[] = "snapshot 1000000 down 1\n";
const std::map<std::string, std::string> capturing(const TempDir& dir) {
  return {{"SPIELKURS_CAPTURE", (dir / "out").string()}, {"SPIELKURS_SNAPSHOT_LIMIT", "2000000"}};
}

// Waits for the capture of frame `n`: the run is that far.
bool reached(const TempDir& dir, int n) {
  char name[32];
  std::snprintf(name, sizeof name, "out/frame-%06d.png", n);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(dir / name)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Every file in the capture folder is a whole picture under its own name.
void expect_whole_pictures(const TempDir& dir, int at_least) {
  // frame-NNNNNN.png
  const auto frame_name = [](const std::string& name) {
    return name.size() == 16 && name.rfind("frame-", 0) == 0 && name.substr(12) == ".png" &&
           name.find_first_not_of("0123456789", 6) == 12;
  };
  int frames = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "out")) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(frame_name(name)) << "left in the capture folder: " << name;
    std::string error;
    EXPECT_TRUE(read_png(entry.path().string(), &error).has_value()) << name << ": " << error;
    ++frames;
  }
  EXPECT_GE(frames, at_least);
}

std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(OutsideEnding, ASignalWhileCapturingLeavesOnlyWholePicturesAndEndsWithItsStatus) {
  struct Case {
    int sig;
    int times;  // a second signal at once ends the run even in the middle of a picture
  };
  const Case cases[] = {{SIGTERM, 1}, {SIGINT, 1}, {SIGHUP, 1}, {SIGTERM, 2}};
  for (const Case& c : cases) {
    // A picture takes a good part of each frame: several runs meet one in the middle.
    for (int run = 0; run < 4; ++run) {
      SCOPED_TRACE(testing::Message() << strsignal(c.sig) << " x" << c.times << ", run " << run);
      TempDir dir;
      const pid_t pid =
          start_program(tool("desktop_probe"), dir.path(), {"keys"}, kEndless, capturing(dir));
      ASSERT_TRUE(reached(dir, 10)) << read_all(dir / "stderr.txt");
      for (int i = 0; i < c.times; ++i) kill(pid, c.sig);
      EXPECT_EQ(wait_program(pid), 128 + c.sig) << read_all(dir / "stderr.txt");
      expect_whole_pictures(dir, 10);
    }
  }
}

bool ignores_hangup(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigIgn:", 0) == 0) {
      return (std::stoull(line.substr(7), nullptr, 16) >> (SIGHUP - 1) & 1) != 0;
    }
  }
  return false;
}

TEST(OutsideEnding, ASignalIgnoredAtTheStartStaysIgnored) {
  // As under nohup: the hang-up passes, the run goes on, and a termination still ends it.
  TempDir dir;
  const pid_t pid = start_program(tool("desktop_probe"), dir.path(), {"keys"}, kEndless,
                                  capturing(dir), {SIGHUP});
  ASSERT_TRUE(reached(dir, 5)) << read_all(dir / "stderr.txt");
  EXPECT_TRUE(ignores_hangup(pid));
  kill(pid, SIGHUP);
  EXPECT_TRUE(ignores_hangup(pid));
  // Frames still come after the hang-up was delivered (a signal to oneself is seen at once; to
  // another process, by the next frames at the latest).
  EXPECT_TRUE(reached(dir, 40));
  kill(pid, SIGTERM);
  EXPECT_EQ(wait_program(pid), 128 + SIGTERM) << read_all(dir / "stderr.txt");
  expect_whole_pictures(dir, 40);
}

TEST(OutsideEnding, BoxTextsReachTheTerminalEscapedAndCut) {
  struct Case {
    std::string title, text;
    std::string line;  // what standard error shows of the box
    std::string note;  // what it says before, if anything
  };
  const Case cases[] = {
      // A title-setting sequence and a screen clear: shown, never obeyed.
      {"T\x1b]0;weg\x07",
       "a\nb\x1b[2J\r\n\xc2\x9b"
       "c",
       "message box: title=\"T\\x1b]0;weg\\x07\" text=\"a\nb\\x1b[2J\n\\u009bc\" flags=0 -> 1", ""},
      // Past 200 and 4000 characters: cut on a character's boundary, ending in an ellipsis.
      {std::string(300, 't'), std::string(60000, '\xfc'),
       "message box: title=\"" + std::string(199, 't') + "…\" text=\"" +
           [] {
             std::string s;
             for (int i = 0; i < 3999; ++i) s += "ü";
             return s;
           }() +
           "…\" flags=0 -> 1",
       "spielkurs: the message box's title of 300 characters is cut to 200\n"
       "spielkurs: the message box's text of 60000 characters is cut to 4000\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 40));
    TempDir dir;
    const pid_t pid =
        start_program(tool("desktop_probe"), dir.path(), {"message", c.title, c.text}, "");
    EXPECT_EQ(wait_program(pid), 0);
    const std::string err = read_all(dir / "stderr.txt");
    // Compared whole, shown in part: the long case's line is 8000 bytes.
    EXPECT_TRUE(err == c.note + c.line + "\n") << err.substr(0, 600);
    EXPECT_EQ(err.find('\x1b'), std::string::npos);
  }
}

}  // namespace
}  // namespace sk::test
