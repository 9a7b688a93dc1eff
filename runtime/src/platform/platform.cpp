// Chooses the platform backend at run time from SPIELKURS_PLATFORM.
#include "platform/platform.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/backends.hpp"

namespace sk::platform {

namespace {

struct Backend {
  const char* name;
  std::unique_ptr<Platform> (*make)();
};

// The bootstrap table: every backend this runtime was built with.
constexpr Backend kBackends[] = {
#ifdef __EMSCRIPTEN__
    {"web", make_web},
#else
#ifdef SPIELKURS_HAVE_SDL
    {"sdl", make_sdl},
#endif
    {"headless", make_headless},
#endif
};

std::unique_ptr<Platform>& slot() {
  static std::unique_ptr<Platform> p;
  return p;
}

std::unique_ptr<Platform> choose() {
  const char* wanted = std::getenv("SPIELKURS_PLATFORM");
  if (wanted == nullptr || *wanted == '\0') wanted = kBackends[0].name;
  for (const Backend& b : kBackends) {
    if (std::strcmp(b.name, wanted) == 0) return b.make();
  }
  std::fprintf(stderr, "spielkurs: SPIELKURS_PLATFORM=%s is not a platform of this runtime (",
               wanted);
  for (const Backend& b : kBackends) std::fprintf(stderr, " %s", b.name);
  std::fprintf(stderr, " ); using %s\n", kBackends[0].name);
  return kBackends[0].make();
}

}  // namespace

namespace {

void (*g_ending)(int) = nullptr;

}  // namespace

void set_ending(void (*ending)(int status)) {
  g_ending = ending;
}

void end_from_outside() {
  if (g_ending != nullptr) g_ending(0);
  std::exit(0);
}

Platform& current() {
  auto& p = slot();
  if (!p) p = choose();
  return *p;
}

void install(std::unique_ptr<Platform> p) {
  slot() = std::move(p);
}

std::vector<std::string> available() {
  std::vector<std::string> names;
  for (const Backend& b : kBackends) names.emplace_back(b.name);
  return names;
}

}  // namespace sk::platform
