// The launcher and the lesson descriptions: ./kurs list|new|run in a copy of the project, and the
// one reader of the descriptions (cmake/lessons.cmake) that the build and the launcher share.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support.hpp"

namespace sk::test {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = fs::path(SPIELKURS_LESSONS_DIR).parent_path();

struct Shell {
  int status = -1;
  std::string out, err;
  std::vector<std::string> err_lines() const {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
};

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string read_text(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_text(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

// Runs a shell command in `dir` without a display, its output kept apart.
Shell shell(const fs::path& dir, const std::string& command) {
  const fs::path out = dir / ".out", err = dir / ".err";
  const std::string line = "cd " + quoted(dir.string()) + " && env -u DISPLAY -u WAYLAND_DISPLAY " +
                           command + " >" + quoted(out.string()) + " 2>" + quoted(err.string()) +
                           " </dev/null";
  const int raw = std::system(line.c_str());
  Shell r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128;
  r.out = read_text(out);
  r.err = read_text(err);
  fs::remove(out);
  fs::remove(err);
  return r;
}

// A copy of the project's launcher, description reader, templates and lessons; with `whole`,
// of the whole source tree, less what builds, runs and installs leave in it.
class ProjectCopy {
 public:
  explicit ProjectCopy(bool whole = false) {
    if (!whole) {
      for (const char* p : {"kurs", "cmake", "tools", "demos"}) {
        fs::copy(kSource / p, dir_ / p, fs::copy_options::recursive);
      }
      return;
    }
    const std::set<std::string> left_out = {".git", "build", "out", "run", "node_modules"};
    for (auto it = fs::recursive_directory_iterator(kSource); it != fs::end(it); ++it) {
      if (left_out.count(it->path().filename().string())) {
        it.disable_recursion_pending();
        continue;
      }
      const fs::path to = dir_ / fs::relative(it->path(), kSource);
      if (it->is_directory()) {
        fs::create_directories(to);
      } else {
        fs::copy(it->path(), to, fs::copy_options::copy_symlinks);
      }
    }
  }
  const fs::path& path() const { return dir_.path(); }
  fs::path operator/(const std::string& p) const { return dir_ / p; }
  Shell kurs(const std::string& args) const { return shell(path(), "bash ./kurs " + args); }
  // The reader as a script: fails with the message CMake prints.
  Shell cmake_reader() const {
    return shell(path(), "cmake -DSPIELKURS_DEMOS=" + quoted((dir_ / "demos").string()) +
                             " -P cmake/lessons.cmake");
  }
  std::set<std::string> lesson_folders() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_ / "demos")) {
      if (e.is_directory()) names.insert(e.path().filename().string());
    }
    return names;
  }

 private:
  TempDir dir_;
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

TEST(KursList, NamesTheLessonsInCourseOrderWithTheirSummaries) {
  ProjectCopy copy;
  const Shell r = copy.kurs("list");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = lines_of(r.out);
  const std::vector<std::string> order = {"greeting",     "window_shapes", "blank_screen",
                                          "sprite_steer", "sprite_anim",   "sprite_effects",
                                          "score_text",   "sound_key",     "png_lines",
                                          "pointer_drop", "catch_game"};
  ASSERT_EQ(lines.size(), order.size()) << r.out;
  for (std::size_t i = 0; i < order.size(); ++i) {
    std::istringstream words(lines[i]);
    int number = 0;
    std::string name;
    words >> number >> name;
    EXPECT_EQ(number, static_cast<int>(i + 1)) << lines[i];
    EXPECT_EQ(name, order[i]) << lines[i];
  }
  EXPECT_NE(lines[3].find("One image twice on green: steer one copy, and \"KOLLISION\" appears"),
            std::string::npos)
      << lines[3];
  // The reader's own lines, which the launcher and the scripts take the lessons from: every
  // field, an empty one kept in its place.
  const Shell c = copy.cmake_reader();
  ASSERT_EQ(c.status, 0) << c.err;
  const auto read = lines_of(c.out);
  ASSERT_EQ(read.size(), order.size()) << c.out;
  EXPECT_EQ(
      read[1],
      "-- lesson\x1f"
      "2\x1fwindow_shapes\x1fwindow\x1f"
      "A window of its own: a red circle and a green square drawn after every event.\x1f"
      "Closing the window ends it; every other event only leads to one more drawing.\x1f\x1f");
  EXPECT_EQ(read[3].rfind("-- lesson\x1f"
                          "4\x1fsprite_steer\x1f"
                          "fullscreen\x1f",
                          0),
            0u)
      << read[3];
  EXPECT_NE(read[3].find("\x1f"
                         "ArrowRight ArrowLeft ArrowUp ArrowDown Escape\x1fsprite.bmp"),
            std::string::npos)
      << read[3];
}

TEST(KursNew, MakesALessonOfEachKindThatTheListAndTheBuildFind) {
  ProjectCopy copy;
  Shell r = copy.kurs("new my_game");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("demos/my_game/, lesson 12, full screen"), std::string::npos) << r.out;
  for (const char* f : {"main.cpp", "lesson.txt", "test.cpp", "files/ball.bmp"}) {
    EXPECT_TRUE(fs::is_regular_file(copy / "demos/my_game" / f)) << f;
  }
  const std::string main = read_text(copy / "demos/my_game/main.cpp");
  for (const char* part : {"// Lesson: my_game", "\n// Controls:", "\n// Operations:",
                           "\n// Notice that", "StartFullScreen();", "RunPasses(Pass);",
                           "EndFullScreen();", "LoadSpriteFile(0, \"files\\\\ball.bmp\", 0);"}) {
    EXPECT_NE(main.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(main.find('@'), std::string::npos) << "a placeholder is left";
  EXPECT_EQ(read_text(copy / "demos/my_game/test.cpp").find('@'), std::string::npos);

  r = copy.kurs("new my_window --window");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("demos/my_window/, lesson 13, in a window"), std::string::npos) << r.out;
  const std::string window = read_text(copy / "demos/my_window/main.cpp");
  EXPECT_NE(window.find("OpenAppWindow(0, 200, 200, 400, 400, 0xB0000, \"my_window\")"),
            std::string::npos);
  EXPECT_NE(window.find("\n// Controls:"), std::string::npos);
  EXPECT_FALSE(fs::exists(copy / "demos/my_window/files")) << "a window cannot show an image";

  r = copy.kurs("list");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 13u) << r.out;
  EXPECT_EQ(lines[11].rfind("12  my_game ", 0), 0u) << lines[11];
  EXPECT_NE(lines[11].find("a ball flies across the screen"), std::string::npos) << lines[11];
  EXPECT_EQ(lines[12].rfind("13  my_window ", 0), 0u) << lines[12];

  const Shell c = copy.cmake_reader();
  ASSERT_EQ(c.status, 0) << c.err;
  EXPECT_NE(c.out.find("-- lesson\x1f"
                       "12\x1fmy_game\x1f"
                       "fullscreen\x1f"),
            std::string::npos)
      << c.out;
  EXPECT_NE(c.out.find("-- lesson\x1f"
                       "13\x1fmy_window\x1fwindow\x1f"),
            std::string::npos)
      << c.out;
}

// The folders and files of a new lesson are the user's, as any other they make.
TEST(KursNew, MakesItsFoldersAndFilesWithTheUsersUmask) {
  ProjectCopy copy;
  for (const auto& [mask, folder, file] : {std::tuple{"002", 0775, 0664}, {"077", 0700, 0600}}) {
    SCOPED_TRACE(mask);
    const std::string name = std::string("masked_") + mask;
    const Shell r =
        shell(copy.path(), std::string("bash -c 'umask ") + mask + " && ./kurs new " + name + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto mode = [&](const std::string& p) {
      struct stat st {};
      EXPECT_EQ(stat((copy / ("demos/" + name + "/" + p)).c_str(), &st), 0) << p;
      return static_cast<int>(st.st_mode & 07777);
    };
    EXPECT_EQ(mode(""), folder);
    EXPECT_EQ(mode("files"), folder);
    for (const char* f : {"main.cpp", "lesson.txt", "test.cpp", "files/ball.bmp"}) {
      EXPECT_EQ(mode(f), file) << f;
    }
  }
}

// A lesson may take any name that is no lesson yet, also that of one of the project's targets
// or of a target CMake makes itself (its targets are lesson_<name>), and that of one of the
// project's own programs (they live in bin/kurs-tools/, a name no lesson can take).
TEST(KursNew, AcceptsTheNamesOfTheProjectsOwnTargetsAndPrograms) {
  ProjectCopy copy;
  for (const char* name :
       {"reference", "all", "test", "install", "spielkurs_runtime", "frame", "lesson_sources",
        "unit_tests", "make_images", "make_reference", "desktop_probe", "misuse_empty_slot",
        "palette_probe_4", "kernels_bench"}) {
    SCOPED_TRACE(name);
    const Shell r = copy.kurs(std::string("new ") + name);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(copy / "demos" / name / "lesson.txt"));
  }
}

TEST(KursNew, RefusesATakenNameABadNameAndAPathWithOneLine) {
  struct Case {
    const char* args;
    const char* says;
  };
  const Case cases[] = {
      {"sprite_steer", "demos/sprite_steer already exists"},
      {"my-game", "'my-game' cannot name a lesson"},
      {"1st_game", "'1st_game' cannot name a lesson"},
      {"_game", "'_game' cannot name a lesson"},
      {"'my game'", "'my game' cannot name a lesson"},
      {"sch\xc3\xb6n", "cannot name a lesson"},
      {"a_name_of_more_than_forty_letters_is_too_long", "cannot name a lesson"},
      {"demos/x", "'demos/x' is a path"},
      {"../x", "'../x' is a path"},
      {"/tmp/x", "'/tmp/x' is a path"},
      {"..", "'..' is a path"},
      {"", "usage: ./kurs new <name> [--window]"},
      {"a b", "usage: ./kurs new <name> [--window]"},
      {"game --fullscreen", "usage: ./kurs new <name> [--window]"},
  };
  ProjectCopy copy;
  const auto before = copy.lesson_folders();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Shell r = copy.kurs(std::string("new ") + c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    const auto lines = r.err_lines();
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_EQ(lines[0].rfind("kurs: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
    EXPECT_EQ(copy.lesson_folders(), before);
  }
}

// A checkout that cannot be written (a read-only mount, in a mount namespace of our own) gets
// one line and nothing made; a lesson whose making fails half-way leaves no folder, and no run
// leaves a temporary folder anywhere.
TEST(KursNew, SaysSoWhereItCannotWriteAndLeavesNothingBehind) {
  ProjectCopy copy;
  const fs::path tmp = copy / "tmp";
  fs::create_directories(tmp);
  const std::string env = "TMPDIR=" + quoted(tmp.string()) + " ";
  const std::string ro = "mount --bind . . && mount -o remount,bind,ro . && ";
  if (shell(copy.path(), "unshare --map-root-user --mount sh -c " + quoted(ro + "true")).status !=
      0) {
    GTEST_SKIP() << "no mount namespace here (unshare --map-root-user --mount fails): a read-only "
                    "checkout cannot be made";
  }
  const auto before = copy.lesson_folders();
  // The project's folder itself, and demos/ alone, read-only.
  for (const char* at : {".", "demos"}) {
    SCOPED_TRACE(at);
    const std::string mount = std::string("mount --bind ") + at + " " + at +
                              " && mount -o remount,bind,ro " + at + " && ";
    const Shell r = shell(copy.path(), "unshare --map-root-user --mount sh -c " +
                                           quoted(mount + env + "bash ./kurs new my_game"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "kurs: cannot make demos/my_game: demos/ is not writable here (a read-only "
              "checkout?)\n");
  }
  EXPECT_EQ(copy.lesson_folders(), before);

  // A file of the template cannot be read: the half-made lesson goes with the failure.
  fs::remove(copy / "tools/new_lesson/fullscreen/test.cpp");
  fs::create_symlink("nowhere.cpp", copy / "tools/new_lesson/fullscreen/test.cpp");
  const Shell broken = shell(copy.path(), env + "bash ./kurs new my_game");
  EXPECT_NE(broken.status, 0);
  EXPECT_EQ(copy.lesson_folders(), before);
  for (const auto& e : fs::directory_iterator(copy / "demos")) {
    EXPECT_NE(e.path().filename().string().rfind(".new-", 0), 0u) << e.path();
  }
  EXPECT_TRUE(fs::is_empty(tmp));
}

// A lock held as another kurs holds it, by this process (not handed to the programs it starts).
class HeldLock {
 public:
  explicit HeldLock(const fs::path& file) {
    fs::create_directories(file.parent_path());
    fd_ = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    EXPECT_GE(fd_, 0) << file;
    EXPECT_EQ(flock(fd_, LOCK_EX | LOCK_NB), 0) << file;
  }
  ~HeldLock() { release(); }
  void release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// A lesson that runs holds its folders: a second run, replay or check of it says so in one line
// at once, before building; another lesson is not held up by it.
TEST(KursRun, ALessonThatRunsIsNotStartedTwice) {
  ProjectCopy copy;
  write_text(copy / "blank.session", "# spielkurs session 1 blank_screen\nsnapshot 2 down 1\n");
  HeldLock running(copy / "run/blank_screen/.lock");
  const std::string says =
      "kurs: blank_screen is already running (another ./kurs run, record or replay of it uses "
      "run/blank_screen/): end that one first\n";
  for (const char* command :
       {"run blank_screen", "run blank_screen --passes 3", "replay blank_screen blank.session"}) {
    SCOPED_TRACE(command);
    const Shell r = copy.kurs(command);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, says);
    EXPECT_FALSE(fs::exists(copy / "build")) << "it built";
  }
  // Another lesson goes on to its build (which fails here: the copy has no CMakeLists.txt).
  const Shell other = copy.kurs("run sprite_steer --passes 3");
  EXPECT_EQ(other.status, 1);
  EXPECT_NE(other.err.find("kurs: setting up the build failed"), std::string::npos) << other.err;
}

// While another kurs builds in build/run, a run waits for it, says once that it waits, and
// touches nothing there (not even the build log) until the build is done; then it goes on.
TEST(KursRun, ARunWaitsForAnotherBuild) {
  ProjectCopy copy;
  HeldLock building(copy / "build/.run.lock");
  const std::string command = "cd " + quoted(copy.path().string()) +
                              " && env -u DISPLAY -u WAYLAND_DISPLAY bash ./kurs run sprite_steer "
                              "--passes 3 2>" +
                              quoted((copy / "err.txt").string()) + " </dev/null";
  FILE* out = popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string said;
  char line[512];
  // The line comes while it waits; a kurs that does not wait reaches the end of its output.
  while (std::fgets(line, sizeof line, out) != nullptr) {
    said += line;
    if (said.find("kurs: waiting for another ./kurs to finish with build/run...\n") !=
        std::string::npos) {
      break;
    }
  }
  EXPECT_NE(said.find("waiting for another ./kurs"), std::string::npos) << said;
  EXPECT_FALSE(fs::exists(copy / "build/run")) << "it did not wait";
  building.release();
  while (std::fgets(line, sizeof line, out) != nullptr) said += line;
  const int status = pclose(out);
  EXPECT_EQ(WEXITSTATUS(status), 1) << said;
  EXPECT_NE(read_text(copy / "err.txt").find("kurs: setting up the build failed"),
            std::string::npos)
      << read_text(copy / "err.txt");
  EXPECT_TRUE(fs::exists(copy / "build/run/build.log"));
}

// A fault in any description stops the launcher and the build alike, with the file and line: the
// one reader says it for both.
TEST(LessonDescriptions, AFaultStopsTheLauncherAndTheBuildWithItsFileAndLine) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // under demos/: path, text
    std::string says;
  };
  const std::string good = read_text(kSource / "demos/sprite_steer/lesson.txt");
  auto steer_with = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    const auto at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) t.replace(at, from.size(), to);
    return std::vector<std::pair<std::string, std::string>>{{"sprite_steer/lesson.txt", t}};
  };
  const std::string steer = "demos/sprite_steer/lesson.txt";
  const Case cases[] = {
      {"main.cpp without lesson.txt",
       {{"extra/main.cpp", "int main() {}\n"}},
       "demos/extra: main.cpp without lesson.txt; every lesson needs its description (./kurs new "
       "makes both)"},
      {"lesson.txt without main.cpp",
       {{"extra/lesson.txt", "number: 9\n"}},
       "demos/extra: lesson.txt without main.cpp"},
      {"folder name",
       {{"my-game/main.cpp", "int main() {}\n"}, {"my-game/lesson.txt", good}},
       "demos/my-game: a lesson's folder name is letters, digits and _, starting with a letter"},
      {"unknown key", steer_with("images:", "colour: red\nimages:"),
       steer + ":7: unknown key \"colour\" (the keys are: number kind summary controls keys "
               "images)"},
      {"missing key", steer_with("summary:", "# summary:"),
       steer + ": no \"summary:\" line (every lesson needs number kind summary controls)"},
      {"bad kind", steer_with("kind: fullscreen", "kind: sideways"),
       steer + ":3: kind must be fullscreen or window, not \"sideways\""},
      {"taken number", steer_with("number: 4", "number: 3"),
       steer + ": number 3 is taken by demos/blank_screen/lesson.txt"},
      {"number zero", steer_with("number: 4", "number: 0"),
       steer + ":2: number must be a whole number from 1 to 9999, not \"0\""},
      {"no colon", steer_with("kind: fullscreen", "kind fullscreen"),
       steer + ":3: expected \"key: value\", not \"kind fullscreen\""},
      {"bad key name", steer_with("ArrowLeft", "Arrow-Left"),
       steer + ":6: \"Arrow-Left\" is not a key name (as KeyboardEvent.code names them: "
               "ArrowLeft, KeyA, Space, Escape)"},
      {"image path", steer_with("images: sprite.bmp", "images: ../sprite.bmp"),
       steer + ":7: \"../sprite.bmp\" is not the name of a file in files/"},
      {"given twice", steer_with("images:", "controls: Escape.\nimages:"),
       steer + ":7: \"controls\" is given twice (first in line 5)"},
      {"empty summary", steer_with("summary: One", "summary: # One"),
       steer + ":4: summary is empty"},
      {"missing image", steer_with("images: sprite.bmp", "images: sprit.bmp"),
       steer + ":7: sprit.bmp is neither in demos/sprite_steer/files/ nor one of the images "
               "tools/make_images draws"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectCopy copy;
    for (const auto& [file, text] : c.files) write_text(copy / "demos" / file, text);
    const Shell built = copy.cmake_reader();
    EXPECT_NE(built.status, 0);
    // CMake folds long messages over lines: compare with the blanks joined up.
    std::string joined;
    std::istringstream words(built.err);
    for (std::string w; words >> w;) joined += (joined.empty() ? "" : " ") + w;
    EXPECT_NE(joined.find(c.says), std::string::npos) << built.err;
    for (const char* command : {"list", "run sprite_steer", "new my_game"}) {
      SCOPED_TRACE(command);
      const Shell r = copy.kurs(command);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "kurs: " + c.says + "\n");
    }
    EXPECT_FALSE(fs::exists(copy / "demos/my_game"));
  }
}

TEST(KursRun, RefusesWhatItCannotRunBeforeBuildingAnything) {
  struct Case {
    const char* args;
    const char* says;
  };
  const Case cases[] = {
      {"", "which lesson? ./kurs list names them"},
      {"--passes 3", "which lesson? ./kurs list names them"},
      {"nosuch", "no lesson named 'nosuch'; ./kurs list names them"},
      {"blank_screen --passes", "--passes takes a number of passes from 1 on"},
      {"blank_screen --passes 0", "--passes takes a number of passes from 1 on"},
      {"blank_screen --passes 3x", "--passes takes a number of passes from 1 on"},
      {"blank_screen --frames 1,,2", "--frames takes a list of frame numbers and ranges"},
      {"blank_screen --frames 0", "--frames takes a list of frame numbers and ranges"},
      {"blank_screen --frames 5-", "--frames takes a list of frame numbers and ranges"},
      {"blank_screen --window", "usage: ./kurs run <lesson> [--passes N] [--frames LIST]"},
      {"window_shapes --passes 3", "window_shapes lives in a window: --passes and --frames"},
      {"greeting --frames 1", "greeting lives in a window: --passes and --frames"},
  };
  ProjectCopy copy;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Shell r = copy.kurs(std::string("run ") + c.args);
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(r.err_lines().size(), 1u) << r.err;
    EXPECT_EQ(r.err.rfind(std::string("kurs: ") + c.says, 0), 0u) << r.err;
  }
  EXPECT_FALSE(fs::exists(copy / "build"));
}

// The edit-run loop of a learner's own lesson, from ./kurs new to a headless run, in a copy of
// the whole project with a build of its own: only the lesson and what it links are built. The
// lessons are named like one of the project's own targets and one of its own programs, and every
// other lesson still builds.
TEST(KursRun, BuildsStagesAndRunsANewLessonHeadlessAndShowsAFailedBuild) {
  ProjectCopy copy(true);
  ASSERT_EQ(copy.kurs("new reference").status, 0);
  Shell r = copy.kurs("run reference --passes 3 --frames 2");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("kurs: building reference (the first time, the runtime too)...\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("kurs: running reference headless for 3 passes"), std::string::npos)
      << r.out;
  std::set<std::string> pictures, staged, programs;
  for (const auto& e : fs::directory_iterator(copy / "out/reference")) {
    pictures.insert(e.path().filename().string());
  }
  for (const auto& e : fs::directory_iterator(copy / "run/reference/files")) {
    staged.insert(e.path().filename().string());
  }
  // The programs, not the folder of the project's own (which the build makes up front).
  for (const auto& e : fs::directory_iterator(copy / "build/run/bin")) {
    if (e.is_regular_file()) programs.insert(e.path().filename().string());
  }
  EXPECT_EQ(pictures, (std::set<std::string>{"frame-000002.png", "final.png"}));
  EXPECT_EQ(staged, (std::set<std::string>{"ball.bmp"}));
  EXPECT_EQ(programs, (std::set<std::string>{"reference"}));
  const Surface frame = read_capture(copy / "out/reference/frame-000002.png");
  EXPECT_EQ(get_pixel(frame.view(), 104 + 32, 103 + 32) & 0xFFFFFF, 0xE63C28u) << "the ball";

  // A lesson named like the image generator, and beside it a lesson of the course whose image the
  // generator draws: each is its own program, and the lesson gets exactly that one image.
  ASSERT_EQ(copy.kurs("new make_images").status, 0);
  r = copy.kurs("run make_images --passes 2");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(fs::is_regular_file(copy / "out/make_images/final.png"));
  r = copy.kurs("run sprite_steer --passes 2");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // Two passes are two frames: the second pass is the one that sees Escape.
  pictures.clear();
  for (const auto& e : fs::directory_iterator(copy / "out/sprite_steer")) {
    pictures.insert(e.path().filename().string());
  }
  EXPECT_EQ(pictures, (std::set<std::string>{"frame-000001.png", "frame-000002.png", "final.png"}));
  staged.clear();
  for (const auto& e : fs::directory_iterator(copy / "run/sprite_steer/files")) {
    staged.insert(e.path().filename().string());
  }
  EXPECT_EQ(staged, (std::set<std::string>{"sprite.bmp"}));
  // And the whole build beside it: every lesson, the project's own target `reference`, and its
  // programs of the lessons' names.
  const Shell all = shell(copy.path(), "cmake --build build/run");
  ASSERT_EQ(all.status, 0) << all.out << all.err;
  for (const char* program :
       {"reference", "make_images", "greeting", "window_shapes", "blank_screen", "sprite_steer",
        "sprite_anim", "sprite_effects", "kurs-tools/make_images", "kurs-tools/make_reference"}) {
    EXPECT_TRUE(fs::is_regular_file(copy / "build/run/bin" / program)) << program;
  }

  // A mistake in the program: the compiler's own message is shown, and nothing runs.
  { std::ofstream(copy / "demos/reference/main.cpp", std::ios::app) << "int broken = ;\n"; }
  fs::remove_all(copy / "out/reference");
  r = copy.kurs("run reference --passes 3");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("kurs: building reference...\n"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("demos/reference/main.cpp:"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("error"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("kurs: building reference failed"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(copy / "out/reference"));
}

// A recorded session played back, and a lesson checked against a reference: the statuses (0 the
// same, 1 differs, 2 could not check) and the messages of each case, in one copy of the project.
TEST(KursCheck, GivesEachCaseItsStatusAndMessage) {
  ProjectCopy copy(true);
  const std::string steer =
      "# spielkurs session 1 sprite_steer\nsnapshot 2 down 205\nsnapshot 6 down 208\n"
      "snapshot 9 down 1\n# end after 9 snapshots and 9 flips\n";
  write_text(copy / "steer.session", steer);
  // Kept in the launcher's own folders, a session survives being played from there.
  write_text(copy / "out/sprite_steer/kept.session", steer);
  Shell r = copy.kurs("replay sprite_steer out/sprite_steer/kept.session --frames 1-4");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const char* f : {"frame-000001.png", "frame-000004.png", "final.png", "session.webp",
                        "sheet.png", "kept.session"}) {
    EXPECT_TRUE(fs::exists(copy / "out/sprite_steer" / f)) << f;
  }
  EXPECT_FALSE(fs::exists(copy / "out/sprite_steer/frame-000005.png"));
  // The whole replay as a reference: its moving picture and sheet are no frames of it.
  r = copy.kurs("replay sprite_steer steer.session");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(fs::exists(copy / "out/sprite_steer/kept.session"));
  fs::rename(copy / "out/sprite_steer", copy / "reference");
  write_text(copy / "out/check/sprite_steer/kept/kept.session", steer);
  write_text(copy / "crlf.session",
             "# spielkurs session 1 sprite_steer\r\nsnapshot 2 down 205\r\nsnapshot 6 down 208\r\n"
             "snapshot 9 down 1\r\n# end after 9 snapshots and 9 flips\r\n");

  // Pictures of another size, one missing, one extra: references made from the replay's.
  fs::copy(copy / "reference", copy / "sized", fs::copy_options::recursive);
  ASSERT_EQ(std::system(("convert " + quoted((copy / "sized/frame-000004.png").string()) +
                         " -crop 10x8+0+0 " + quoted((copy / "sized/frame-000004.png").string()))
                            .c_str()),
            0);
  fs::copy(copy / "reference", copy / "longer", fs::copy_options::recursive);
  fs::copy_file(copy / "longer/frame-000009.png", copy / "longer/frame-000010.png");
  fs::copy(copy / "reference", copy / "shorter", fs::copy_options::recursive);
  fs::remove(copy / "shorter/frame-000009.png");
  write_text(
      copy / "bad.session",
      "# spielkurs session 1 sprite_steer\nsnapshot 2 dwn 205\n# end after 2 snapshots and 2 "
      "flips\n");
  write_text(copy / "anim.session",
             "# spielkurs session 1 sprite_anim\nsnapshot 3 down 1\n# end after 3 snapshots and 3 "
             "flips\n");

  struct Case {
    const char* name;
    std::string args;
    int status;
    std::vector<std::string> said;  // on standard output, or for status 2 on standard error
    std::vector<std::string> not_said = {};
  };
  const std::vector<Case> cases = {
      {"the same lesson",
       "sprite_steer steer.session sprite_steer",
       0,
       {"all 10 pictures are the same\n", "the same pictures as the reference"}},
      {"a replay's folder",
       "sprite_steer steer.session reference",
       0,
       {"all 10 pictures are the same\n"}},
      {"line ends of CR LF",
       "sprite_steer crlf.session reference",
       0,
       {"all 10 pictures are the same\n"}},
      {"a session kept in the check's folder",
       "sprite_steer out/check/sprite_steer/kept/kept.session sprite_steer",
       0,
       {"all 10 pictures are the same\n"}},
      {"another size",
       "sprite_steer steer.session sized",
       1,
       {"first difference: frame 4 of 9 (frame-000004.png)\n",
        "frame 4 is 800x600, the reference's is 10x8\n", "1 of 10 pictures differ\n",
        "frame-000004.png is 800x600, the reference's is 10x8\n",
        "the pictures of the first difference are in out/check/sprite_steer/steer/difference/"}},
      {"a picture missing",
       "sprite_steer steer.session longer",
       1,
       {"missing: frame 10 (the reference shows it, the run does not)\n",
        "no picture of both differs"},
       {"first difference", "pictures of it"}},
      {"a picture extra",
       "sprite_steer steer.session shorter",
       1,
       {"extra: frame 9 (the reference has no such picture)\n"},
       {"pictures of it"}},
      {"no such lesson",
       "sprite_stear steer.session reference",
       2,
       {"no lesson named 'sprite_stear'"}},
      {"no such reference",
       "sprite_steer steer.session nowhere",
       2,
       {"the reference 'nowhere' is neither a folder of frames nor a lesson"}},
      {"a refused session", "sprite_steer bad.session reference", 2, {"bad.session:2: "}},
      {"another lesson's session",
       "sprite_steer anim.session reference",
       2,
       {"anim.session:1: this session was recorded with sprite_anim"}},
  };
  // A difference picture of an earlier check does not stay to mislead.
  write_text(copy / "out/check/sprite_steer/steer/difference/frame-000002-difference.png", "old");
  for (const Case& c : cases) {
    r = copy.kurs("check " + c.args);
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.out << r.err;
    const std::string& text = c.status == 2 ? r.err : r.out;
    for (const std::string& s : c.said) {
      EXPECT_NE(text.find(s), std::string::npos) << c.name << ": " << s << "\n" << r.out << r.err;
    }
    for (const std::string& s : c.not_said) {
      EXPECT_EQ(r.out.find(s), std::string::npos) << c.name << ": " << s << "\n" << r.out;
    }
  }
  EXPECT_TRUE(fs::exists(copy / "out/check/sprite_steer/kept/kept.session"));
  EXPECT_FALSE(fs::exists(copy / "out/check/sprite_steer/steer/difference"));

  // The learner's version moves right by 6, not 5: the third frame is the first to show it, and
  // its pictures are made; the run writes no other picture.
  const std::string source = read_text(copy / "demos/sprite_steer/main.cpp");
  const std::string step = "position_x = position_x + 5;";
  ASSERT_NE(source.find(step), std::string::npos);
  std::string changed = source;
  changed.replace(changed.find(step), step.size(), "position_x = position_x + 6;");
  write_text(copy / "demos/sprite_steer/main.cpp", changed);
  r = copy.kurs("check sprite_steer steer.session reference");
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  for (const char* s : {"first difference: frame 3 of 9 (frame-000003.png)\n", "pixel (",
                        " pixels of frame-000003.png differ\n", "of 10 pictures differ\n"}) {
    EXPECT_NE(r.out.find(s), std::string::npos) << s << "\n" << r.out;
  }
  const fs::path work = copy / "out/check/sprite_steer/steer";
  std::set<std::string> pictures;
  for (const auto& e : fs::recursive_directory_iterator(work)) {
    if (e.path().extension() == ".png") pictures.insert(fs::relative(e.path(), work).string());
  }
  EXPECT_EQ(pictures, (std::set<std::string>{"actual/frame-000003.png", "actual/final.png",
                                             "difference/frame-000003-actual.png",
                                             "difference/frame-000003-difference.png",
                                             "difference/frame-000003-reference.png"}));

  // A session of another lesson, and one cut short: refused by the replay too.
  r = copy.kurs("replay sprite_steer anim.session");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(
      r.err.find(
          "anim.session:1: this session was recorded with sprite_anim, not with sprite_steer"),
      std::string::npos)
      << r.err;
  write_text(copy / "cut.session", "# spielkurs session 1 sprite_steer\nsnapshot 3 down 1\n");
  r = copy.kurs("replay sprite_steer cut.session");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cut.session:2: the session was cut short"), std::string::npos) << r.err;

  // ./kurs record offers to play the session back only when it holds a run: not after a display
  // that could not be opened, whose session holds nothing but boxes that were never shown.
  struct Recording {
    const char* lesson;
    const char* settings;
    int status;
    const char* said;
  };
  const Recording recordings[] = {
      // No X server answers there: the boxes go to standard error, the lesson ends with 1.
      {"sprite_steer", "", 1, "holds no run to play back"},
      {"greeting", "", 0, "holds no run to play back"},
      // Played by a script on the headless platform, the run is recorded as on the desktop.
      {"sprite_steer", "SPIELKURS_PLATFORM=headless SPIELKURS_INPUT=../../keys.txt", 0,
       "plays the session back"},
  };
  write_text(copy / "keys.txt", "snapshot 2 down 205\nsnapshot 4 down 1\n");
  for (const Recording& c : recordings) {
    SCOPED_TRACE(c.lesson + std::string(" ") + c.settings);
    r = shell(copy.path(), "env DISPLAY=:65000 " + std::string(c.settings) +
                               " bash ./kurs record " + c.lesson + " rec.session");
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(copy / "rec.session"));
  }
  r = copy.kurs("replay sprite_steer rec.session");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// A replay makes its moving picture and sheet whatever sizes the window takes, each picture on a
// canvas of the largest; a replay that shows no picture claims none.
TEST(KursReplay, MakesItsPicturesWhicheverSizesTheWindowTakes) {
  ProjectCopy copy(true);
  Shell r = copy.kurs("replay window_shapes docs/sessions/window_shapes.session");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(", session.webp, sheet.png, window-final.png in out/window_shapes/"),
            std::string::npos)
      << r.out;
  const Shell info = shell(copy.path(), "webpmux -info out/window_shapes/session.webp");
  EXPECT_NE(info.out.find("Canvas size: 398 x 375"), std::string::npos) << info.out << info.err;
  EXPECT_TRUE(fs::exists(copy / "out/window_shapes/sheet.png"));
  write_text(copy / "greeting.session",
             "# spielkurs session 1 greeting\nmessage 1\n# end after 0 snapshots and 0 flips\n");
  r = copy.kurs("replay greeting greeting.session");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("greeting ended with status 0; 0 pictures in out/greeting/\n"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(fs::exists(copy / "out/greeting/session.webp"));
}

// A class of learners' copies of sprite_steer, each built and run in its sandbox: one the same,
// one with a constant changed, one that does not build, one that crashes, one that never ends
// (it never reads the keys, so Escape never comes), one that spins without showing anything,
// and one that tries to write outside its folder.
TEST(KursCheckClass, GivesEachLearnerAVerdictAndTheTeacherAReport) {
  ProjectCopy copy(true);
  const std::string source = read_text(copy / "demos/sprite_steer/main.cpp");
  const std::string lesson = read_text(copy / "demos/sprite_steer/lesson.txt");
  const auto learner = [&](const std::string& name, const std::string& from,
                           const std::string& to) {
    std::string text = source;
    if (!from.empty()) {
      EXPECT_NE(text.find(from), std::string::npos) << from;
      text.replace(text.find(from), from.size(), to);
    }
    write_text(copy / "klasse" / name / "main.cpp", text);
    write_text(copy / "klasse" / name / "lesson.txt", lesson);
  };
  const std::string escaped = (copy / "escaped").string();
  learner("anna", "", "");
  learner("ben", "position_x = position_x + 5;", "position_x = position_x + 6;");
  learner("carla", "int position_y;", "int position_y = ;");
  learner("dora", "  ExamineKeyboard();",
          "  ExamineKeyboard();\n  if (position_x > 20) *(volatile int*)nullptr = 1;");
  learner("emil", "  ExamineKeyboard();\n", "");
  learner("frieda", "void Pass() {", "void Pass() {\n  for (volatile int spin = 1; spin;) {}");
  learner("gustav", "void Pass() {",
          "#include <cstdio>\nvoid Pass() {\n  if (std::FILE* f = std::fopen(\"" + escaped +
              "\", \"w\")) std::fputs(\"out\", f);");
  write_text(copy / "steer.session",
             "# spielkurs session 1 sprite_steer\nsnapshot 2 down 205\nsnapshot 30 up 205\n"
             "snapshot 40 down 1\n# end after 40 snapshots and 40 flips\n");
  // The spinning one is stopped after 10 s (30 s unless said).
  const Shell r =
      shell(copy.path(),
            "SPIELKURS_CLASS_SECONDS=10 bash ./kurs check-class sprite_steer steer.session klasse");
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  const Shell verdicts =
      shell(copy.path(),
            "jq -r '.learners[] | \"\\(.name) \\(.verdict) \\(.frame // \"\") "
            "\\(.pixel // [] | map(tostring) | join(\",\"))\"' out/class/klasse/report.json");
  EXPECT_EQ(verdicts.out,
            "anna same  \nben differs 3 35,1\ncarla build-failed  \ndora failed  \n"
            "emil too-long  \nfrieda too-long  \ngustav same  \n")
      << verdicts.err << r.out << r.err;
  EXPECT_FALSE(fs::exists(copy / "escaped"));
  const std::string report = read_text(copy / "out/class/klasse/report.md");
  EXPECT_NE(report.find("| ben | differs | `first difference: frame 3 of 40 (frame-000003.png)` at "
                        "pixel (35, 1) | ![ben](ben/difference/frame-000003-difference.png) |"),
            std::string::npos)
      << report;
  EXPECT_TRUE(fs::exists(copy / "out/class/klasse/ben/difference/frame-000003-difference.png"));
  EXPECT_NE(report.find("| carla | build-failed | `carla/main.cpp:"), std::string::npos) << report;
  EXPECT_NE(report.find("error: expected primary-expression"), std::string::npos) << report;
  EXPECT_NE(r.out.find("dora                 failed        was ended by signal SIGSEGV"),
            std::string::npos)
      << r.out;

  // Where bubblewrap cannot make its sandbox, nothing of the class runs.
  write_text(copy / "fake/bwrap",
             "#!/bin/sh\necho 'bwrap: No permissions to create new namespace' >&2\nexit 1\n");
  fs::permissions(copy / "fake/bwrap", fs::perms::owner_all);
  fs::remove_all(copy / "out/class");
  const Shell refused =
      shell(copy.path(),
            "PATH=\"$PWD/fake:$PATH\" bash ./kurs check-class sprite_steer steer.session klasse");
  EXPECT_EQ(refused.status, 2) << refused.out << refused.err;
  EXPECT_EQ(refused.err,
            "kurs: bubblewrap cannot make its sandbox here (bwrap: No permissions to create new "
            "namespace): a class's programs are not run without one\n");
  EXPECT_FALSE(fs::exists(copy / "out/class/klasse/anna"));
}

// Eight checks at once in one checkout, from no build at all: each in folders of its own, the
// build shared under its lock; one of them of a lesson that differs.
TEST(KursCheck, EightChecksAtOnceEachAnswerForThemselves) {
  ProjectCopy copy(true);
  std::string line = "status=0; ";
  for (int i = 0; i < 8; ++i) {
    const std::string n = std::to_string(i);
    write_text(copy / ("s" + n + ".session"), "# spielkurs session 1 sprite_steer\nsnapshot " +
                                                  std::to_string(2 + i) +
                                                  " down 205\nsnapshot 12 down 1\n"
                                                  "# end after 12 snapshots and 12 flips\n");
    line += "(bash ./kurs check sprite_steer s" + n + ".session " +
            (i == 7 ? "sprite_anim" : "sprite_steer") + " >out" + n + ".txt 2>&1; echo $? >status" +
            n + ") & ";
  }
  const Shell r = shell(copy.path(), "bash -c " + quoted(line + "wait"));
  ASSERT_EQ(r.status, 0) << r.err;
  for (int i = 0; i < 8; ++i) {
    const std::string n = std::to_string(i);
    const std::string out = read_text(copy / ("out" + n + ".txt"));
    if (i < 7) {
      EXPECT_EQ(read_text(copy / ("status" + n)), "0\n") << out;
      EXPECT_NE(out.find("all 13 pictures are the same"), std::string::npos) << out;
    } else {
      EXPECT_EQ(read_text(copy / ("status" + n)), "1\n") << out;
      EXPECT_NE(out.find("first difference: frame 1 of "), std::string::npos) << out;
    }
    EXPECT_TRUE(fs::exists(copy / ("out/check/sprite_steer/s" + n + "/actual.digests"))) << n;
  }
}

// cmake/lessons.cmake lets a lesson name an image it does not keep only when the generator
// draws one of that name: the list there is what the generator writes.
TEST(MakeImages, DrawsExactlyTheImagesTheBuildCountsOn) {
  TempDir dir;
  const Shell r = shell(dir.path(), quoted(tool("make_images")) + " images");
  ASSERT_EQ(r.status, 0) << r.err;
  std::set<std::string> drawn, listed;
  for (const auto& e : fs::directory_iterator(dir / "images")) {
    drawn.insert(e.path().filename().string());
  }
  std::istringstream words(SPIELKURS_GENERATED_IMAGES);
  for (std::string w; words >> w;) listed.insert(w);
  EXPECT_FALSE(listed.empty()) << "the build counts on no generated image";
  EXPECT_EQ(drawn, listed);
}

}  // namespace
}  // namespace sk::test
