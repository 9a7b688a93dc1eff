// Runs a fuzz target once over every file of the folders and files named, without libFuzzer: the
// test suite's guard that a kept finding stays fixed, built by the ordinary compiler.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

bool g_done = false;
const char* g_current = "";

// A target that ends the process by itself (a failed debug check exits) has not run the rest.
void ended_early() {
  if (!g_done) {
    std::fprintf(stderr, "the target ended the process while running %s\n", g_current);
    std::fflush(stderr);
    std::_Exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Paths first: the target may change the working folder.
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path p = std::filesystem::absolute(argv[i]);
    if (std::filesystem::is_directory(p)) {
      for (const auto& e : std::filesystem::directory_iterator(p)) {
        if (e.is_regular_file()) files.push_back(e.path().string());
      }
    } else {
      files.push_back(p.string());
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: %s <folder or file>...\n", argv[0]);
    return 2;
  }
  std::atexit(ended_early);
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  for (const std::string& f : files) {
    std::ifstream in(f, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    g_current = f.c_str();
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  }
  g_done = true;
  std::printf("%zu inputs ran\n", files.size());
  return 0;
}
