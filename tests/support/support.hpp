// Test support: temporary folders, fixture images, running the real programs, comparing pictures.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pixels/surface.hpp"

namespace sk::test {

// A fresh folder under the system's temporary directory, removed when the test ends.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// A surface of `w` x `h` in `format`, every pixel `value`.
Surface solid(int w, int h, std::uint32_t value, PixelFormat format = PixelFormat::Xrgb32);
// Writes `image` as a 24-bit BMP file, making folders as needed.
void write_bmp(const std::filesystem::path& path, const Surface& image);

// A PNG file as libpng writes it: `samples` row by row, each sample at the file's depth
// (palette indices, grey, grey and alpha, red green blue, or red green blue alpha).
struct PngPicture {
  int width = 1, height = 1;
  int colour_type = 2;  // 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGB with alpha
  int depth = 8;
  bool interlaced = false;
  std::vector<std::uint16_t> samples;
  std::vector<Rgb> palette;
  // tRNS: the palette entries' alpha values, or the one transparent grey or RGB value.
  std::vector<std::uint16_t> transparent;
};
std::vector<std::uint8_t> encode_png(const PngPicture& picture);

struct RunResult {
  int status = -1;                         // exit status, or 128 + signal
  std::string err;                         // everything written to standard error
  std::vector<std::string> message_boxes;  // the headless platform's message-box lines
};

// Runs a program of the build (by name, e.g. "blank_screen") in `workdir` on the headless
// platform with the given input script and further SPIELKURS_* settings. Kills it after
// `timeout_s` seconds, so a hang fails the test instead of stalling the suite.
RunResult run_program(const std::string& name, const std::filesystem::path& workdir,
                      const std::string& script,
                      const std::map<std::string, std::string>& settings = {}, int timeout_s = 60);

// Starts a program of the build with `args` as run_program does, without waiting: its pid. The
// signals in `ignored` start ignored, as under nohup.
pid_t start_program(const std::string& name, const std::filesystem::path& workdir,
                    const std::vector<std::string>& args, const std::string& script,
                    const std::map<std::string, std::string>& settings = {},
                    const std::vector<int>& ignored = {});
// Waits for a program started so: its exit status, or 128 + signal. Kills it after `timeout_s`
// seconds and fails the test, naming the program as `what`.
int wait_program(pid_t pid, int timeout_s = 60, const std::string& what = "the program");

// The path of a program of the build: a lesson by its name, or a path that tool() gave.
std::filesystem::path program_path(const std::string& name);
// One of the project's own tools and test programs, for program_path, run_program and
// start_program: they live apart from the lessons, in bin/kurs-tools/.
std::string tool(const std::string& name);

// The number of the first line of demos/<lesson>/main.cpp that contains `text`, for matching
// the debug checks' `<file>:<line>` reports; fails the test when there is none.
int lesson_line(const std::string& lesson, const std::string& text);

// The whole of a text file; empty when it cannot be read.
std::string read_text(const std::filesystem::path& path);
// The names of the files in `dir`.
std::set<std::string> pictures_in(const std::filesystem::path& dir);
// The course's generated images in `dir`/files, as the lessons load them; fails the test when
// they cannot be made.
void make_images(const TempDir& dir);

// Reads a captured PNG; fails the test when it cannot.
Surface read_capture(const std::filesystem::path& path);

// Compares two pictures as colours; on a difference it reports how many pixels differ and the
// first one, and saves both pictures beside each other for a look.
::testing::AssertionResult same_picture(const Surface& actual, const Surface& expected,
                                        const std::string& name);

}  // namespace sk::test
