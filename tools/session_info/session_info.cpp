// kurs-session: what a session's header and closing line say, read by the runtime's own reader,
// for the launcher and the scripts, which read no session line themselves.
//
//   kurs-session <file> [field...]   prints each field asked for on a line of its own, or every
//                                    field as "<field> <value>" when none is asked for
//
// Fields: version (0 for a script written by hand), lesson (empty for one), snapshots and flips
// (how far the recording went), run ("yes" when it holds a run to play back, else "no").
// Exit status: 0 the file reads; 1 it does not (standard error says "<file>:<line>: <why>");
// 2 the command line is wrong.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "session/reader.hpp"

namespace {

constexpr int kReads = 0;
constexpr int kWrong = 1;
constexpr int kUsage = 2;

constexpr std::string_view kFields[] = {"version", "lesson", "snapshots", "flips", "run"};

std::string value(const sk::session::Script& s, std::string_view field) {
  if (field == "version") return std::to_string(s.version);
  if (field == "lesson") return s.lesson;
  if (field == "snapshots") return std::to_string(s.recorded_snapshots);
  if (field == "flips") return std::to_string(s.recorded_flips);
  return sk::session::holds_a_run(s) ? "yes" : "no";
}

bool known(std::string_view field) {
  for (std::string_view f : kFields) {
    if (f == field) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> fields(argv + (argc > 1 ? 2 : 1), argv + argc);
  bool usage = argc < 2;
  for (std::string_view f : fields) usage = usage || !known(f);
  if (usage) {
    std::fprintf(stderr, "usage: kurs-session <file> [version|lesson|snapshots|flips|run ...]\n");
    return kUsage;
  }
  const std::string path = argv[1];
  std::string error;
  const auto text = sk::session::read_file(path, error);
  const auto script = text ? sk::session::read_script(*text, path, "", error) : std::nullopt;
  if (!script) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return kWrong;
  }
  if (fields.empty()) {
    for (std::string_view f : kFields) {
      std::printf("%.*s %s\n", static_cast<int>(f.size()), f.data(), value(*script, f).c_str());
    }
  } else {
    for (std::string_view f : fields) std::printf("%s\n", value(*script, f).c_str());
  }
  return kReads;
}
