// Test support: running the real programs, reading and comparing their pictures, the lessons'
// sources; the temporary folders and the fixture pictures are in pictures.cpp.
#include "support.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "image/png.hpp"

// Runs programs as child processes in a controlled environment and checks what they leave behind.
// run_program chains the steps: start_program writes the script and forks with standard error
// going to a file, wait_program turns the ending into one number, and the file is then searched
// for message-box lines. Script and error file have the same names in every run, so programs
// running at the same time need separate work folders. The picture helpers compare colours rather
// than stored pixel values and report unreadable or differing pictures through GoogleTest.
extern char** environ;

namespace sk::test {

// When `name` is an absolute path, the / operator drops the folder before it and gives `name`
// alone; so a full path from tool() passes through unchanged.
std::filesystem::path program_path(const std::string& name) {
  return std::filesystem::path(SPIELKURS_BIN_DIR) / name;
}

std::string tool(const std::string& name) {
  return (std::filesystem::path(SPIELKURS_TOOLS_DIR) / name).string();
}

namespace {

// The environment: ours without any SPIELKURS_ setting, then the headless platform and ours.
// SPIELKURS_SIMD passes through, so the whole run can be repeated on the plain kernels.
std::vector<std::string> headless_environment(const std::filesystem::path& script_path,
                                              const std::map<std::string, std::string>& settings) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view var = *e;
    // rfind with position 0 tests for a prefix. The "=" in the second one keeps a longer name that
    // merely begins with SPIELKURS_SIMD from slipping through.
    if (var.rfind("SPIELKURS_", 0) != 0 || var.rfind("SPIELKURS_SIMD=", 0) == 0) {
      env.emplace_back(*e);
    }
  }
  // A map holds one value per name, so the order of assignment decides: `settings` comes last and
  // can replace the platform or the script path.
  std::map<std::string, std::string> all = {{"SPIELKURS_PLATFORM", "headless"}};
  if (!script_path.empty()) all["SPIELKURS_INPUT"] = script_path.string();
  for (const auto& [k, v] : settings) all[k] = v;
  for (const auto& [k, v] : all) env.push_back(k + "=" + v);
  return env;
}

}  // namespace

RunResult run_program(const std::string& name, const std::filesystem::path& workdir,
                      const std::string& script, const std::map<std::string, std::string>& settings,
                      int timeout_s) {
  RunResult result;
  const pid_t pid = start_program(name, workdir, {}, script, settings);
  result.status = wait_program(pid, timeout_s, name);
  // Read after the wait, when the program has written its last line.
  result.err = read_text(workdir / "stderr.txt");
  std::istringstream lines(result.err);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("message box: ", 0) == 0) result.message_boxes.push_back(line);
  }
  return result;
}

int lesson_line(const std::string& lesson, const std::string& text) {
  const auto source = std::filesystem::path(SPIELKURS_LESSONS_DIR) / lesson / "main.cpp";
  std::ifstream in(source);
  std::string line;
  // Counts from 1 as compilers do. `text` must lie within one line, since getline cuts at the line
  // ends; 0, which is no line number, comes back when nothing matches.
  for (int n = 1; std::getline(in, line); ++n) {
    if (line.find(text) != std::string::npos) return n;
  }
  ADD_FAILURE() << "no \"" << text << "\" in " << source;
  return 0;
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::set<std::string> pictures_in(const std::filesystem::path& dir) {
  std::set<std::string> names;
  // Looks at the direct entries without descending; a subfolder's name would be listed too, and a
  // missing `dir` throws.
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

void make_images(const TempDir& dir) {
  const std::string command = tool("make_images") + " " + (dir / "files").string() + " >/dev/null";
  // std::system waits for the tool, so the images are there when this returns. A failure leaves
  // just this function; the calling test goes on.
  ASSERT_EQ(std::system(command.c_str()), 0);
}

Surface read_capture(const std::filesystem::path& path) {
  std::string error;
  auto s = read_png(path.string(), &error);
  if (!s) {
    ADD_FAILURE() << "cannot read " << path << ": " << error;
    // A surface has to be returned even now; the failure is already recorded, and one pixel lets
    // the test run on.
    return Surface(1, 1, PixelFormat::Xrgb32);
  }
  return std::move(*s);
}

::testing::AssertionResult same_picture(const Surface& actual, const Surface& expected,
                                        const std::string& name) {
  // Checked first because the loop below takes its bounds from `actual` and reads `expected` at
  // the same places.
  if (actual.width() != expected.width() || actual.height() != expected.height()) {
    return ::testing::AssertionFailure()
           << name << ": size " << actual.width() << "x" << actual.height() << ", expected "
           << expected.width() << "x" << expected.height();
  }
  long differ = 0;
  int fx = -1, fy = -1;
  Rgb fa{}, fe{};
  for (int y = 0; y < actual.height(); ++y) {
    for (int x = 0; x < actual.width(); ++x) {
      // Each pixel is unpacked by its own picture's format, so a 16-bit picture can be compared
      // with a 32-bit one.
      const Rgb a = unpack_colour(actual.format(), get_pixel(actual.view(), x, y));
      const Rgb e = unpack_colour(expected.format(), get_pixel(expected.view(), x, y));
      if (!(a == e)) {
        // The old count is tested, so just the first difference is kept: the topmost row, and in
        // it the leftmost pixel.
        if (differ++ == 0) {
          fx = x;
          fy = y;
          fa = a;
          fe = e;
        }
      }
    }
  }
  if (differ == 0) return ::testing::AssertionSuccess();
  const auto dir = std::filesystem::path(SPIELKURS_TEST_OUTPUT_DIR);
  std::filesystem::create_directories(dir);
  // Letters and digits stay, the rest becomes "_", so a slash in the name cannot point into
  // another folder: "a/b 1" gives a_b_1-actual.png.
  std::string safe = name;
  for (char& c : safe) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  write_png((dir / (safe + "-actual.png")).string(), actual.view());
  write_png((dir / (safe + "-expected.png")).string(), expected.view());
  return ::testing::AssertionFailure()
         << name << ": " << differ << " pixels differ; the first at (" << fx << ", " << fy
         << ") is (" << int(fa.r) << ", " << int(fa.g) << ", " << int(fa.b) << "), expected ("
         << int(fe.r) << ", " << int(fe.g) << ", " << int(fe.b) << "); pictures saved in "
         << dir.string();
}

pid_t start_program(const std::string& name, const std::filesystem::path& workdir,
                    const std::vector<std::string>& args, const std::string& script,
                    const std::map<std::string, std::string>& settings,
                    const std::vector<int>& ignored) {
  // `workdir` must exist and be absolute: the child opens the error file, and the program its
  // script, after changing into that folder.
  const auto script_path = workdir / "input.txt";
  const auto err_path = workdir / "stderr.txt";
  // An empty input file is refused: no script is no SPIELKURS_INPUT.
  if (!script.empty()) std::ofstream(script_path) << script;
  std::vector<std::string> env =
      headless_environment(script.empty() ? std::filesystem::path() : script_path, settings);
  // These pointers reach into the strings of `env`, which must stay unchanged until execve. The
  // closing null marks the end of the list, as it does for argv.
  std::vector<char*> envp;
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string exe = program_path(name).string();
  std::vector<std::string> arg_strings = args;
  std::vector<char*> argv{exe.data()};
  for (auto& a : arg_strings) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // _exit rather than exit: the child has a copy of the test process's exit handlers, and one of
    // them removes the temporary folders still in use by the parent.
    if (chdir(workdir.c_str()) != 0) _exit(126);
    const int fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    // An ignored signal stays ignored across execve, whereas a handler would be reset to the
    // default.
    for (int sig : ignored) signal(sig, SIG_IGN);
    execve(exe.c_str(), argv.data(), envp.data());
    // Reached when execve failed; the parent sees status 127, as from a shell that finds no such
    // command.
    _exit(127);
  }
  return pid;
}

int wait_program(pid_t pid, int timeout_s, const std::string& what) {
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  // With WNOHANG waitpid returns 0 while the program runs, so the loop can look at the deadline
  // between calls.
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // This wait blocks until the killed child is collected, leaving no zombie and filling
      // `status`: the result is then 128 + 9 = 137.
      waitpid(pid, &status, 0);
      ADD_FAILURE() << what << " did not end within " << timeout_s << " s";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace sk::test
