// kurs-compare, the comparer of runs: pictures in the order they were shown however wide their
// numbers, only a run's pictures taken from a folder, and digest lists read as untrusted input.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "image/png.hpp"
#include "support.hpp"

namespace sk::test {
namespace {

namespace fs = std::filesystem;

struct Compared {
  int status = -1;
  std::string out, err;
};

Compared compare(const TempDir& dir, const std::string& args) {
  const std::string line = "cd '" + dir.path().string() + "' && '" +
                           program_path("kurs-compare").string() + "' " + args +
                           " >out.txt 2>err.txt";
  const int raw = std::system(line.c_str());
  Compared c;
  c.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128;
  std::stringstream out, err;
  out << std::ifstream(dir / "out.txt").rdbuf();
  err << std::ifstream(dir / "err.txt").rdbuf();
  c.out = out.str();
  c.err = err.str();
  return c;
}

void picture(const fs::path& p, std::uint32_t colour, int w = 4, int h = 3) {
  fs::create_directories(p.parent_path());
  ASSERT_TRUE(write_png(p.string(), solid(w, h, colour).view()));
}

TEST(KursCompare, FramesPastAMillionComeInTheOrderShownAndOtherFilesAreNoPartOfTheRun) {
  TempDir dir;
  for (const char* f : {"frame-999998.png", "frame-999999.png", "frame-1000000.png", "final.png"}) {
    picture(dir / "reference" / f, 0x112233);
    picture(dir / "run" / f, 0x112233);
  }
  // A replay's folder holds its sheet and moving picture, and maybe an earlier check's pictures.
  picture(dir / "reference/sheet.png", 0xFFFFFF, 9, 9);
  picture(dir / "reference/frame-000002-difference.png", 0xFF0000);
  std::ofstream(dir / "reference/session.webp") << "not a picture";
  Compared c = compare(dir, "run reference diff");
  EXPECT_EQ(c.status, 0) << c.out << c.err;
  EXPECT_EQ(c.out, "all 4 pictures are the same\n");

  picture(dir / "run/frame-999999.png", 0x112234);
  picture(dir / "run/frame-1000000.png", 0x112234);
  c = compare(dir, "run reference diff");
  EXPECT_EQ(c.status, 1) << c.err;
  EXPECT_EQ(c.out.substr(0, c.out.find('\n')),
            "first difference: frame 999999 of 3 (frame-999999.png)");
  EXPECT_NE(c.out.find("2 of 4 pictures differ\n"), std::string::npos) << c.out;
  EXPECT_NE(c.out.find("pixel (0, 0) is (17, 34, 52), the reference has (17, 34, 51)\n"),
            std::string::npos)
      << c.out;
  EXPECT_NE(c.out.find("12 pixels of frame-999999.png differ\n"), std::string::npos) << c.out;
  EXPECT_TRUE(fs::exists(dir / "diff/frame-999999-difference.png"));
  EXPECT_FALSE(fs::exists(dir / "diff/frame-1000000-difference.png"));

  // The same run as digests: the runtime's lines and the folder's agree.
  c = compare(dir, "digests run");
  ASSERT_EQ(c.status, 0) << c.err;
  const auto at = [&](const char* line) { return c.out.find(line); };
  EXPECT_EQ(at("frame-999998 4x3 "), 0u) << c.out;
  EXPECT_LT(at("\nframe-999999 4x3 "), at("\nframe-1000000 4x3 ")) << c.out;
  EXPECT_LT(at("\nframe-1000000 4x3 "), at("\nfinal 4x3 ")) << c.out;
  std::ofstream(dir / "run.digests") << c.out;
  c = compare(dir, "lists run.digests reference --first first.txt");
  EXPECT_EQ(c.status, 1) << c.err;
  std::stringstream first;
  first << std::ifstream(dir / "first.txt").rdbuf();
  EXPECT_EQ(first.str(), "frame-999999\n");
}

TEST(KursCompare, ADigestListIsCheckedLineByLine) {
  TempDir dir;
  picture(dir / "reference/frame-000001.png", 0);
  const std::string good = "frame-000001 4x3 0123456789abcdef\n";
  struct Case {
    const char* name;
    std::string text;
    std::string said;
  };
  const Case cases[] = {
      {"no digest", "frame-000001 4x3\n", "run.digests:1: not a digest line"},
      {"a size of none", "frame-000001 0x3 0123456789abcdef\n", "run.digests:1: not a digest line"},
      {"a size too large", "frame-000001 4x99999999 0123456789abcdef\n",
       "run.digests:1: not a digest line"},
      {"something after", good.substr(0, good.size() - 1) + " more\n",
       "run.digests:1: not a digest line"},
      {"another name", good + "sheet 4x3 0123456789abcdef\n",
       "run.digests:2: not the name of a picture"},
      {"a number too large", "frame-99999999999 4x3 0123456789abcdef\n",
       "run.digests:1: not the name"},
      {"a line too long", good + std::string(300, 'x') + "\n",
       "run.digests:2: not a whole digest line"},
      {"no line end", "frame-000001 4x3 0123456789abcdef",
       "run.digests:1: not a whole digest line"},
  };
  for (const Case& c : cases) {
    std::ofstream(dir / "run.digests", std::ios::binary) << c.text;
    const Compared r = compare(dir, "lists run.digests reference");
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << c.name << ": " << r.err;
  }
  // Another size is said as sizes; a run that ends early or goes on as spans of frames.
  std::ofstream(dir / "run.digests") << "frame-000001 5x3 0123456789abcdef\nframe-000002 4x3 "
                                        "0123456789abcdef\nframe-000003 4x3 0123456789abcdef\n";
  const Compared r = compare(dir, "lists run.digests reference");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out,
            "first difference: frame 1 of 1 (frame-000001.png)\n"
            "frame 1 is 5x3, the reference's is 4x3\n1 of 1 pictures differ\n"
            "extra: frames 2 to 3 (the reference has no such pictures)\n");
}

}  // namespace
}  // namespace sk::test
