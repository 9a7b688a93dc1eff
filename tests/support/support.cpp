// Test support: temporary folders, fixture images, running the real programs, comparing pictures.
#include "support.hpp"

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "image/bmp.hpp"
#include "image/png.hpp"

extern char** environ;

namespace sk::test {

namespace {

// Folders not yet removed. A death test's child leaves through std::exit, which skips the
// destructors on its stack but runs the exit handlers: they remove what is left.
std::vector<std::filesystem::path>& live_dirs() {
  static std::vector<std::filesystem::path> dirs;
  return dirs;
}

void remove_dir(const std::filesystem::path& p) {
  std::error_code ec;
  if (std::getenv("SPIELKURS_TEST_KEEP") == nullptr) std::filesystem::remove_all(p, ec);
}

void remove_live_dirs() {
  for (const auto& p : live_dirs()) remove_dir(p);
  live_dirs().clear();
}

}  // namespace

TempDir::TempDir() {
  // The list is made before the handler is registered, so that it outlives the handler.
  static const bool registered = (live_dirs(), std::atexit(remove_live_dirs), true);
  (void)registered;
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    path_ = base / ("spielkurs-test-" + std::to_string(rd()));
    if (std::filesystem::create_directory(path_)) break;
  }
  live_dirs().push_back(path_);
}

TempDir::~TempDir() {
  remove_dir(path_);
  auto& dirs = live_dirs();
  dirs.erase(std::remove(dirs.begin(), dirs.end(), path_), dirs.end());
}

Surface solid(int w, int h, std::uint32_t value, PixelFormat format) {
  Surface s(w, h, format);
  const SurfaceView v = s.view();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) put_pixel(v, x, y, value);
  }
  return s;
}

std::vector<std::uint8_t> encode_png(const PngPicture& picture) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "the test's PNG could not be written";
    return {};
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, std::size_t n) {
        auto* v = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
        v->insert(v->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), picture.depth, picture.colour_type,
               picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> colours;
  for (const Rgb& c : picture.palette) colours.push_back({c.r, c.g, c.b});
  if (!colours.empty()) png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  std::vector<png_byte> alpha;
  png_color_16 key{};
  if (!picture.transparent.empty()) {
    if (picture.colour_type == 3) {
      for (std::uint16_t a : picture.transparent) alpha.push_back(static_cast<png_byte>(a));
      png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
    } else {
      key.gray = picture.transparent[0];
      key.red = picture.transparent[0];
      key.green = picture.transparent.size() > 1 ? picture.transparent[1] : 0;
      key.blue = picture.transparent.size() > 2 ? picture.transparent[2] : 0;
      png_set_tRNS(png, info, nullptr, 0, &key);
    }
  }
  png_write_info(png, info);
  const int per_pixel = picture.colour_type == 2   ? 3
                        : picture.colour_type == 4 ? 2
                        : picture.colour_type == 6 ? 4
                                                   : 1;
  const std::size_t row_samples = static_cast<std::size_t>(picture.width) * per_pixel;
  const std::size_t row_bytes = (row_samples * static_cast<std::size_t>(picture.depth) + 7) / 8;
  std::vector<std::vector<png_byte>> rows(static_cast<std::size_t>(picture.height),
                                          std::vector<png_byte>(row_bytes, 0));
  for (int y = 0; y < picture.height; ++y) {
    for (std::size_t i = 0; i < row_samples; ++i) {
      const std::uint16_t v = picture.samples[static_cast<std::size_t>(y) * row_samples + i];
      png_byte* row = rows[static_cast<std::size_t>(y)].data();
      if (picture.depth == 16) {
        row[2 * i] = static_cast<png_byte>(v >> 8);
        row[2 * i + 1] = static_cast<png_byte>(v);
      } else if (picture.depth == 8) {
        row[i] = static_cast<png_byte>(v);
      } else {  // the leftmost sample in the highest bits
        const std::size_t bit = i * static_cast<std::size_t>(picture.depth);
        row[bit / 8] |= static_cast<png_byte>(v << (8 - picture.depth - bit % 8));
      }
    }
  }
  std::vector<png_bytep> pointers;
  for (auto& r : rows) pointers.push_back(r.data());
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

void write_bmp(const std::filesystem::path& path, const Surface& image) {
  std::filesystem::create_directories(path.parent_path());
  ASSERT_TRUE(write_file(path.string(), encode_bmp24(image.view()))) << path;
}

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
    if (var.rfind("SPIELKURS_", 0) != 0 || var.rfind("SPIELKURS_SIMD=", 0) == 0) {
      env.emplace_back(*e);
    }
  }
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
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

void make_images(const TempDir& dir) {
  const std::string command = tool("make_images") + " " + (dir / "files").string() + " >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

Surface read_capture(const std::filesystem::path& path) {
  std::string error;
  auto s = read_png(path.string(), &error);
  if (!s) {
    ADD_FAILURE() << "cannot read " << path << ": " << error;
    return Surface(1, 1, PixelFormat::Xrgb32);
  }
  return std::move(*s);
}

::testing::AssertionResult same_picture(const Surface& actual, const Surface& expected,
                                        const std::string& name) {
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
      const Rgb a = unpack_colour(actual.format(), get_pixel(actual.view(), x, y));
      const Rgb e = unpack_colour(expected.format(), get_pixel(expected.view(), x, y));
      if (!(a == e)) {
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
  const auto script_path = workdir / "input.txt";
  const auto err_path = workdir / "stderr.txt";
  // An empty input file is refused: no script is no SPIELKURS_INPUT.
  if (!script.empty()) std::ofstream(script_path) << script;
  std::vector<std::string> env =
      headless_environment(script.empty() ? std::filesystem::path() : script_path, settings);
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
    if (chdir(workdir.c_str()) != 0) _exit(126);
    const int fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    for (int sig : ignored) signal(sig, SIG_IGN);
    execve(exe.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

int wait_program(pid_t pid, int timeout_s, const std::string& what) {
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << what << " did not end within " << timeout_s << " s";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace sk::test
