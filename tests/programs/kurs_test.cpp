// The launcher and the lesson descriptions: ./kurs list|new|run in a copy of the project, and the
// one reader of the descriptions (cmake/lessons.cmake) that the build and the launcher share.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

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
                                          "sprite_steer", "sprite_anim",   "sprite_effects"};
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
  EXPECT_NE(r.out.find("demos/my_game/, lesson 7, full screen"), std::string::npos) << r.out;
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
  EXPECT_NE(r.out.find("demos/my_window/, lesson 8, in a window"), std::string::npos) << r.out;
  const std::string window = read_text(copy / "demos/my_window/main.cpp");
  EXPECT_NE(window.find("OpenAppWindow(0, 200, 200, 400, 400, 0xB0000, \"my_window\")"),
            std::string::npos);
  EXPECT_NE(window.find("\n// Controls:"), std::string::npos);
  EXPECT_FALSE(fs::exists(copy / "demos/my_window/files")) << "a window cannot show an image";

  r = copy.kurs("list");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 8u) << r.out;
  EXPECT_EQ(lines[6].rfind(" 7  my_game ", 0), 0u) << lines[6];
  EXPECT_NE(lines[6].find("a ball flies across the screen"), std::string::npos) << lines[6];
  EXPECT_EQ(lines[7].rfind(" 8  my_window ", 0), 0u) << lines[7];

  const Shell c = copy.cmake_reader();
  ASSERT_EQ(c.status, 0) << c.err;
  EXPECT_NE(c.out.find("-- lesson\x1f"
                       "7\x1fmy_game\x1f"
                       "fullscreen\x1f"),
            std::string::npos)
      << c.out;
  EXPECT_NE(c.out.find("-- lesson\x1f"
                       "8\x1fmy_window\x1fwindow\x1f"),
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

// A recorded session played back, and a lesson checked against a reference: the same lesson
// gives the same pictures, one constant changed gives the first difference and its pictures, and
// a session that is malformed, cut short or of another lesson is refused with its line.
TEST(KursCheck, ReplaysAndChecksALessonAgainstAReference) {
  ProjectCopy copy(true);
  write_text(copy / "steer.session",
             "# spielkurs session 1 sprite_steer\nsnapshot 2 down 205\nsnapshot 6 down 208\n"
             "snapshot 9 down 1\n# end after 9 snapshots and 9 flips\n");
  Shell r = copy.kurs("replay sprite_steer steer.session --frames 1-4");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const char* f :
       {"frame-000001.png", "frame-000004.png", "final.png", "session.webp", "sheet.png"}) {
    EXPECT_TRUE(fs::exists(copy / "out/sprite_steer" / f)) << f;
  }
  EXPECT_FALSE(fs::exists(copy / "out/sprite_steer/frame-000005.png"));

  r = copy.kurs("check sprite_steer steer.session sprite_steer");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("all 10 pictures are the same"), std::string::npos) << r.out;
  fs::rename(copy / "out/check/sprite_steer/frames", copy / "reference");

  // The learner's version moves right by 6, not 5: the third frame is the first to show it.
  const std::string source = read_text(copy / "demos/sprite_steer/main.cpp");
  const std::string step = "position_x = position_x + 5;";
  ASSERT_NE(source.find(step), std::string::npos);
  std::string changed = source;
  changed.replace(changed.find(step), step.size(), "position_x = position_x + 6;");
  write_text(copy / "demos/sprite_steer/main.cpp", changed);
  r = copy.kurs("check sprite_steer steer.session reference");
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("first difference: frame-000003.png, pixel ("), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" pixels of frame-000003.png differ"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(copy / "out/check/sprite_steer/difference/frame-000003-difference.png"));

  write_text(copy / "bad.session", "# spielkurs session 1 sprite_steer\nsnapshot 2 dwn 205\n");
  r = copy.kurs("check sprite_steer bad.session reference");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("bad.session:2: "), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(copy / "out/check/sprite_steer/frames/frame-000001.png"));
  write_text(copy / "anim.session",
             "# spielkurs session 1 sprite_anim\nsnapshot 3 down 1\n# end after 3 snapshots and 3 "
             "flips\n");
  // A session of another lesson, and one cut short: refused by the launcher's every command.
  for (const char* command :
       {"check sprite_steer anim.session reference", "replay sprite_steer anim.session"}) {
    SCOPED_TRACE(command);
    r = copy.kurs(command);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("anim.session:1: this session was recorded with sprite_anim, not with "
                         "sprite_steer"),
              std::string::npos)
        << r.err;
  }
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
  const Recording cases[] = {
      // No X server answers there: the boxes go to standard error, the lesson ends with 1.
      {"sprite_steer", "", 1, "holds no run to play back"},
      {"greeting", "", 0, "holds no run to play back"},
      // Played by a script on the headless platform, the run is recorded as on the desktop.
      {"sprite_steer", "SPIELKURS_PLATFORM=headless SPIELKURS_INPUT=../../keys.txt", 0,
       "plays the session back"},
  };
  write_text(copy / "keys.txt", "snapshot 2 down 205\nsnapshot 4 down 1\n");
  for (const Recording& c : cases) {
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
  EXPECT_EQ(drawn, listed);
}

}  // namespace
}  // namespace sk::test
