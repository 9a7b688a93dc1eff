// The runtime's settings: reading, the one number format, and the fault list.
#include "settings/settings.hpp"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#ifdef __linux__
#include <unistd.h>
#endif

namespace sk::settings {

// Reads settings from the environment, checks them and ends the program on a malformed one. Text
// comes in through get, which treats an empty variable as unset; parse_int and one_of check it,
// and refuse exits, so callers of one_of, switch_on and seed get back only checked values. The
// fault list is the one state kept: it is parsed at its first use and held from then on, while the
// other settings are read from the environment at each call.
std::string lesson_name() {
  if (auto named = get("SPIELKURS_LESSON")) return *named;
#ifdef __linux__
  char path[4096];
  // readlink writes no terminating zero, so one byte is held back for it; a longer path comes back
  // cut, not as an error.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n > 0) {
    path[n] = '\0';
    const std::string_view p(path, static_cast<std::size_t>(n));
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole text is kept;
    // "/opt/games/pong" gives "pong".
    return std::string(p.substr(p.rfind('/') + 1));
  }
#endif
  return "lesson";
}

void refuse(const std::string& what) {
  std::fprintf(stderr, "spielkurs: %s\n", what.c_str());
  std::fflush(stderr);
  std::exit(kBadSettingStatus);
}

std::optional<std::string> get(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return std::nullopt;
  return std::string(v);
}

bool is_set(const char* name) {
  return get(name).has_value();
}

std::optional<int> parse_int(std::string_view text) {
  if (text.empty() || text.front() == '+') return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Both tests are needed: "12x" gives 12 but stops before the x, and "2147483648" is reported as
  // out of range.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string one_of(const char* name, const std::string& value,
                   std::initializer_list<std::string_view> known) {
  std::string list;
  for (std::string_view k : known) {
    if (value == k) return value;
    list += (list.empty() ? "" : ", ") + std::string(k);
  }
  refuse(std::string(name) + "=" + value + " is not known (known: " + list + ")");
}

bool switch_on(const char* name, bool unset) {
  const auto v = get(name);
  if (!v) return unset;
  return one_of(name, *v, {"1", "0"}) == "1";
}

void say_unused(std::span<const char* const> names, const std::string& where) {
  std::string given;
  int count = 0;
  for (const char* name : names) {
    if (!get(name)) continue;
    given += (given.empty() ? "" : ", ") + std::string(name);
    ++count;
  }
  if (count == 0) return;
  std::fprintf(stderr, "spielkurs: %s %s not used %s; the program goes on without %s\n",
               given.c_str(), count == 1 ? "is" : "are", where.c_str(), count == 1 ? "it" : "them");
  std::fflush(stderr);
}

namespace {

constexpr std::string_view kKnownFaults[] = {fault::kInitSprite, fault::kInitKeyboard,
                                             fault::kOpenDisplay, fault::kEffectsBuffer,
                                             fault::kOpenWindow};

std::set<std::string> read_faults() {
  std::set<std::string> steps;
  const auto list = get("SPIELKURS_FAIL");
  if (!list) return steps;
  std::stringstream ss(*list);
  for (std::string step; std::getline(ss, step, ',');) {
    // Doubled commas are harmless, but blanks are not trimmed: " open-window" is refused.
    if (step.empty()) continue;
    // Called for its exit on an unknown name; the result is not needed. The names are written out
    // by index, so one added to kKnownFaults must be added here too.
    one_of("SPIELKURS_FAIL", step,
           {kKnownFaults[0], kKnownFaults[1], kKnownFaults[2], kKnownFaults[3], kKnownFaults[4]});
    steps.insert(step);
  }
  return steps;
}

std::set<std::string>& faults() {
  static std::set<std::string> steps = read_faults();
  return steps;
}

}  // namespace

std::optional<int> seed() {
  const auto text = get("SPIELKURS_SEED");
  if (!text) return std::nullopt;
  const auto n = parse_int(*text);
  if (!n)
    refuse("SPIELKURS_SEED: \"" + *text +
           "\" is not a whole number from -2147483648 to 2147483647");
  return n;
}

bool should_fail(std::string_view step) {
  return faults().count(std::string(step)) != 0;
}

// faults() parses SPIELKURS_FAIL before the assignment replaces the result, so an unknown name
// there ends the program even when this is the first call.
void set_faults(std::set<std::string> steps) {
  faults() = std::move(steps);
}

}  // namespace sk::settings
