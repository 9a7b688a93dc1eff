// kurs-compare: the pictures of a run against those of a reference run.
//
//   kurs-compare <frames> <reference frames> <difference folder>
//       both folders of pictures as a capture writes them: compares them all, and writes the
//       first differing picture as it is, as it should be, and a picture of the difference
//   kurs-compare lists <digests> <reference digests> [--first <file>]
//       digest files as SPIELKURS_DIGESTS writes them (either may also be a folder of pictures):
//       compares them, and writes the name of the first differing picture into <file>
//   kurs-compare pictures <picture> <reference picture> <difference folder>
//       two pictures: the first differing pixel, how many differ, and the three pictures
//   kurs-compare digests <folder>
//       the digest file of a folder of pictures, on standard output
//
// A folder's pictures are frame-N.png, window-N.png, final.png and window-final.png, in the
// order they were shown (by number, however wide); other files there (a contact sheet, earlier
// difference pictures) are no part of the run. Status 0 when the same, 1 when they differ (the
// first difference first), 2 when something cannot be read or written (with the reason).
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image/png.hpp"
#include "pixels/digest.hpp"
#include "pixels/surface.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kCannot = 2;

[[noreturn]] void cannot(const std::string& what) {
  std::fprintf(stderr, "kurs-compare: %s\n", what.c_str());
  std::exit(kCannot);
}

// Where a picture stands in the order of showing: the numbered frames, the numbered window
// pictures, then the last pictures.
struct Place {
  enum Group { Frame, Window, Final, WindowFinal } group = Frame;
  long long number = 0;
  auto operator<=>(const Place&) const = default;
};

std::optional<Place> place_of(std::string_view stem) {
  if (stem == "final") return Place{Place::Final, 0};
  if (stem == "window-final") return Place{Place::WindowFinal, 0};
  Place p;
  if (stem.starts_with("frame-")) {
    p.group = Place::Frame;
    stem.remove_prefix(6);
  } else if (stem.starts_with("window-")) {
    p.group = Place::Window;
    stem.remove_prefix(7);
  } else {
    return std::nullopt;
  }
  if (stem.empty() || stem.size() > 10) return std::nullopt;
  for (char c : stem) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::from_chars(stem.data(), stem.data() + stem.size(), p.number);
  if (p.number < 1 || p.number > 0x7FFFFFFF) return std::nullopt;
  return p;
}

struct Picture {
  std::string name;  // the file's name without .png
  int width = 0, height = 0;
  std::uint64_t digest = 0;
};

// The pictures of a run by their place: a later line of the same name stands, as a later
// picture of the same name overwrites the file.
using Pictures = std::map<Place, Picture>;

sk::Surface read_picture(const fs::path& p) {
  std::string error;
  auto s = sk::read_png(p.string(), &error);
  if (!s) cannot("cannot read " + p.string() + ": " + error);
  return std::move(*s);
}

Pictures pictures_of_folder(const fs::path& dir) {
  Pictures out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (e.path().extension() != ".png") continue;
    const std::string stem = e.path().stem().string();
    const auto place = place_of(stem);
    if (!place) continue;
    const sk::Surface s = read_picture(e.path());
    out[*place] = {stem, s.width(), s.height(), sk::picture_digest(s.view())};
  }
  if (ec) cannot("cannot read " + dir.string() + ": " + ec.message());
  return out;
}

// A digest file; every line "<name> <width>x<height> <16 hex digits>". A run's file is the
// program's own output, so each line is checked before it is believed.
Pictures pictures_of_list(const fs::path& file) {
  std::FILE* in = std::fopen(file.c_str(), "r");
  if (in == nullptr) cannot("cannot read " + file.string() + ": " + std::strerror(errno));
  Pictures out;
  char line[128];
  long number = 0;
  while (std::fgets(line, sizeof line, in) != nullptr) {
    ++number;
    const std::size_t length = std::strlen(line);
    const auto bad = [&](const char* why) {
      std::fclose(in);
      cannot(file.string() + ":" + std::to_string(number) + ": " + why);
    };
    if (length == 0 || line[length - 1] != '\n') bad("not a whole digest line");
    char name[40];
    int width = -1, height = -1, used = 0;
    unsigned long long digest = 0;
    if (std::sscanf(line, "%39s %dx%d %16llx%n", name, &width, &height, &digest, &used) != 4 ||
        static_cast<std::size_t>(used) != length - 1 || width < 1 || height < 1 || width > 65535 ||
        height > 65535) {
      bad("not a digest line (\"<name> <width>x<height> <digest>\")");
    }
    const auto place = place_of(name);
    if (!place) bad("not the name of a picture of a run");
    out[*place] = {name, width, height, digest};
  }
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) cannot("cannot read " + file.string());
  return out;
}

Pictures load(const fs::path& p) {
  std::error_code ec;
  if (fs::is_directory(p, ec)) return pictures_of_folder(p);
  return pictures_of_list(p);
}

// "frame 55", "window picture 3", "the last picture".
std::string spoken(const Place& p) {
  switch (p.group) {
    case Place::Frame:
      return "frame " + std::to_string(p.number);
    case Place::Window:
      return "window picture " + std::to_string(p.number);
    case Place::WindowFinal:
      return "the window's last picture";
    default:
      return "the last picture";
  }
}

long long numbered(const Pictures& all, Place::Group group) {
  long long n = 0;
  for (const auto& [place, picture] : all) n += place.group == group;
  return n;
}

// " of 391" after a numbered picture: the count of its kind the reference shows.
std::string of_reference(const Place& p, const Pictures& reference) {
  if (p.group != Place::Frame && p.group != Place::Window) return "";
  return " of " + std::to_string(numbered(reference, p.group));
}

// Numbered places in runs: "frames 301 to 391" or "frame 301".
std::string spans(const std::vector<Place>& places) {
  std::string text;
  for (std::size_t i = 0; i < places.size();) {
    std::size_t j = i;
    while (j + 1 < places.size() && places[j + 1].group == places[i].group &&
           places[j + 1].number == places[j].number + 1 && places[i].group <= Place::Window) {
      ++j;
    }
    if (!text.empty()) text += ", ";
    if (j == i) {
      text += spoken(places[i]);
    } else {
      text += (places[i].group == Place::Frame ? "frames " : "window pictures ") +
              std::to_string(places[i].number) + " to " + std::to_string(places[j].number);
    }
    i = j + 1;
  }
  return text;
}

int compare_lists(const fs::path& actual_path, const fs::path& reference_path,
                  const char* first_file) {
  const Pictures actual = load(actual_path), reference = load(reference_path);
  std::vector<Place> differing, missing, extra;
  std::optional<Place> first;
  for (const auto& [place, want] : reference) {
    const auto it = actual.find(place);
    if (it == actual.end()) {
      missing.push_back(place);
    } else if (it->second.width != want.width || it->second.height != want.height ||
               it->second.digest != want.digest) {
      differing.push_back(place);
      if (!first) first = place;
    }
  }
  for (const auto& [place, have] : actual) {
    if (reference.count(place) == 0) extra.push_back(place);
  }
  if (differing.empty() && missing.empty() && extra.empty()) {
    std::printf("all %zu pictures are the same\n", reference.size());
    return 0;
  }
  if (first) {
    const Picture& a = actual.at(*first);
    const Picture& e = reference.at(*first);
    std::printf("first difference: %s%s (%s.png)\n", spoken(*first).c_str(),
                of_reference(*first, reference).c_str(), e.name.c_str());
    if (a.width != e.width || a.height != e.height) {
      std::printf("%s is %dx%d, the reference's is %dx%d\n", spoken(*first).c_str(), a.width,
                  a.height, e.width, e.height);
    }
    std::printf("%zu of %zu pictures differ\n", differing.size(), reference.size());
    if (first_file != nullptr) {
      std::FILE* out = std::fopen(first_file, "w");
      if (out == nullptr || std::fprintf(out, "%s\n", e.name.c_str()) < 0 ||
          std::fclose(out) != 0) {
        cannot(std::string("cannot write ") + first_file);
      }
    }
  }
  if (!missing.empty()) {
    std::printf("missing: %s (the reference shows %s, the run does not)\n", spans(missing).c_str(),
                missing.size() == 1 ? "it" : "them");
  }
  if (!extra.empty()) {
    std::printf("extra: %s (the reference has no such %s)\n", spans(extra).c_str(),
                extra.size() == 1 ? "picture" : "pictures");
  }
  return 1;
}

struct Difference {
  long long pixels = 0;
  int x = -1, y = -1;
  sk::Rgb is{}, was{};
};

// Compares as colours, over the pixels both pictures have.
Difference compare(const sk::Surface& a, const sk::Surface& e) {
  Difference d;
  for (int y = 0; y < std::min(a.height(), e.height()); ++y) {
    for (int x = 0; x < std::min(a.width(), e.width()); ++x) {
      const sk::Rgb p = sk::unpack_colour(a.format(), sk::get_pixel(a.view(), x, y));
      const sk::Rgb q = sk::unpack_colour(e.format(), sk::get_pixel(e.view(), x, y));
      if (p == q) continue;
      if (d.pixels++ == 0) {
        d.x = x;
        d.y = y;
        d.is = p;
        d.was = q;
      }
    }
  }
  return d;
}

// The reference dimmed, with every differing pixel in full red (and every pixel the run's
// picture does not have).
sk::Surface difference_picture(const sk::Surface& a, const sk::Surface& e) {
  sk::Surface out(e.width(), e.height(), sk::PixelFormat::Xrgb32);
  for (int y = 0; y < e.height(); ++y) {
    for (int x = 0; x < e.width(); ++x) {
      const sk::Rgb q = sk::unpack_colour(e.format(), sk::get_pixel(e.view(), x, y));
      const bool same = x < a.width() && y < a.height() &&
                        sk::unpack_colour(a.format(), sk::get_pixel(a.view(), x, y)) == q;
      sk::put_pixel(
          out.view(), x, y,
          same ? sk::pack_colour(sk::PixelFormat::Xrgb32, q.r / 4, q.g / 4, q.b / 4) : 0xFF0000u);
    }
  }
  return out;
}

int compare_pictures(const fs::path& actual, const fs::path& expected, const fs::path& out) {
  const sk::Surface a = read_picture(actual), e = read_picture(expected);
  const std::string name = expected.filename().string();
  const Difference d = compare(a, e);
  const bool sized = a.width() != e.width() || a.height() != e.height();
  if (!sized && d.pixels == 0) {
    std::printf("%s is the same as the reference's\n", name.c_str());
    return 0;
  }
  if (sized) {
    std::printf("%s is %dx%d, the reference's is %dx%d\n", name.c_str(), a.width(), a.height(),
                e.width(), e.height());
  }
  if (d.pixels > 0) {
    std::printf("pixel (%d, %d) is (%d, %d, %d), the reference has (%d, %d, %d)\n", d.x, d.y,
                d.is.r, d.is.g, d.is.b, d.was.r, d.was.g, d.was.b);
    std::printf("%lld pixels of %s differ%s\n", d.pixels, name.c_str(),
                sized ? " where both have pixels" : "");
  }
  std::error_code ec;
  fs::create_directories(out, ec);
  const std::string stem = (out / expected.stem()).string();
  std::string error;
  if (!sk::write_png(stem + "-difference.png", difference_picture(a, e).view(), &error) ||
      !sk::write_png(stem + "-actual.png", a.view(), &error) ||
      !sk::write_png(stem + "-reference.png", e.view(), &error)) {
    cannot("cannot write into " + out.string() + ": " + error);
  }
  std::printf("pictures of it: %s-difference.png, -actual.png, -reference.png\n", stem.c_str());
  return 1;
}

int print_digests(const fs::path& dir) {
  for (const auto& [place, p] : pictures_of_folder(dir)) {
    std::printf("%s %dx%d %016llx\n", p.name.c_str(), p.width, p.height,
                static_cast<unsigned long long>(p.digest));
  }
  return 0;
}

// The whole comparison of two folders: their lists, then the first differing picture.
int compare_folders(const fs::path& actual, const fs::path& expected, const fs::path& out) {
  const fs::path first = out / ".first";
  std::error_code ec;
  fs::create_directories(out, ec);
  if (ec) cannot("cannot create " + out.string() + ": " + ec.message());
  fs::remove(first, ec);
  std::fflush(stdout);
  const int status = compare_lists(actual, expected, first.c_str());
  if (fs::exists(first)) {
    char name[64] = {};
    std::FILE* in = std::fopen(first.c_str(), "r");
    const bool read = in != nullptr && std::fscanf(in, "%63s", name) == 1;
    if (in != nullptr) std::fclose(in);
    fs::remove(first, ec);
    if (read) {
      const std::string file = std::string(name) + ".png";
      compare_pictures(actual / file, expected / file, out);
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "digests") return print_digests(argv[2]);
  if ((args.size() == 3 || (args.size() == 5 && args[3] == "--first")) && args[0] == "lists") {
    return compare_lists(argv[2], argv[3], args.size() == 5 ? argv[5] : nullptr);
  }
  if (args.size() == 4 && args[0] == "pictures") return compare_pictures(argv[2], argv[3], argv[4]);
  if (args.size() == 3 && args[0] != "lists" && args[0] != "digests") {
    return compare_folders(argv[1], argv[2], argv[3]);
  }
  std::fprintf(stderr,
               "usage: kurs-compare <frames> <reference frames> <difference folder>\n"
               "       kurs-compare lists <digests> <reference digests> [--first <file>]\n"
               "       kurs-compare pictures <picture> <reference picture> <difference folder>\n"
               "       kurs-compare digests <folder>\n");
  return kCannot;
}
