// Replay before going on live (SPIELKURS_CONTINUE): the lesson programs of the build play a
// session of many passes unpaced and without captures, then go on live on the headless platform
// and end at its first live snapshot. Reported as passes a second, program start included.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The folder of this benchmark's program, where the build puts the lessons too.
fs::path bin_dir() {
  return fs::read_symlink("/proc/self/exe").parent_path();
}

// A work folder with the course images, made once.
const fs::path& work_dir() {
  static const fs::path dir = [] {
    fs::path d =
        fs::temp_directory_path() / ("spielkurs-continue-bench-" + std::to_string(getpid()));
    fs::create_directories(d);
    const std::string command =
        (bin_dir() / "make_images").string() + " " + (d / "files").string() + " >/dev/null";
    if (std::system(command.c_str()) != 0) std::abort();
    std::atexit([] { fs::remove_all(work_dir()); });
    return d;
  }();
  return dir;
}

// `passes` passes with the keys going down and up now and then, as a learner plays.
fs::path session_of(int passes, const std::vector<int>& codes, const std::string& name) {
  const fs::path path = work_dir() / (name + ".input");
  std::ofstream out(path);
  int k = 0;
  for (int n = 60; n + 40 < passes; n += 60, ++k) {
    const int code = codes[static_cast<std::size_t>(k) % codes.size()];
    out << "snapshot " << n << " down " << code << "\nsnapshot " << n + 40 << " up " << code
        << "\n";
  }
  out << "snapshot " << passes << " down 1\n";
  return path;
}

int run(const std::string& lesson, const fs::path& session) {
  std::vector<std::string> env = {"SPIELKURS_PLATFORM=headless",
                                  "SPIELKURS_CONTINUE=" + session.string(),
                                  "SPIELKURS_SNAPSHOT_LIMIT=0", "PATH=/usr/bin:/bin"};
  std::vector<char*> envp;
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  const std::string exe = (bin_dir() / lesson).string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);
  const std::string dir = work_dir().string();
  pid_t pid = 0;
  const std::string command = "cd '" + dir + "' && exec '" + exe + "'";
  char* shell_argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                        const_cast<char*>(command.c_str()), nullptr};
  if (posix_spawn(&pid, "/bin/sh", &actions, nullptr, shell_argv, envp.data()) != 0) return -1;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void replay_then_live(benchmark::State& state, const std::string& lesson,
                      const std::vector<int>& codes) {
  const int passes = static_cast<int>(state.range(0));
  const fs::path session = session_of(passes, codes, lesson + std::to_string(passes));
  for (auto _ : state) {
    if (run(lesson, session) != 0) {
      state.SkipWithError("the lesson did not end well");
      return;
    }
  }
  // The passes replayed before going on live.
  state.counters["passes/s"] =
      benchmark::Counter(static_cast<double>(passes - 1) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

// sprite_steer is steered with the cursor keys; sprite_effects changes its effect with the space
// bar and the number keys.
void BM_ContinueSpriteSteer(benchmark::State& state) {
  replay_then_live(state, "sprite_steer", {205, 208, 203, 200});
}
void BM_ContinueSpriteEffects(benchmark::State& state) {
  replay_then_live(state, "sprite_effects", {57, 2, 3});
}

}  // namespace

BENCHMARK(BM_ContinueSpriteSteer)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ContinueSpriteEffects)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
