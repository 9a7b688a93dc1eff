// The list of backends, and the choice of one at run time by SPIELKURS_PLATFORM.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "backends/replay/continue_platform.hpp"
#include "platform/platform.hpp"
#include "settings/settings.hpp"

namespace sk::platform {

// Each backend's folder defines its maker; a new backend adds one line to the table below. The
// table names no backend's header: the makers are all it needs of them.
namespace headless {
std::unique_ptr<Platform> make();
}
namespace sdl {
std::unique_ptr<Platform> make();
}
namespace web {
std::unique_ptr<Platform> make();
}
namespace replay {
// The live platform after a session to play first (SPIELKURS_CONTINUE), or the live one itself.
std::unique_ptr<Platform> continue_after_session(std::unique_ptr<Platform> live);
}  // namespace replay

namespace {

// The settings only the headless platform reads: its script, its limit and its captures.
[[maybe_unused]] constexpr const char* kHeadlessOnly[] = {
    "SPIELKURS_INPUT", "SPIELKURS_SNAPSHOT_LIMIT", "SPIELKURS_CAPTURE", "SPIELKURS_CAPTURE_FRAMES"};

struct Backend {
  const char* name;
  // What it is, in one line.
  const char* description;
  std::unique_ptr<Platform> (*make)();
  // Where the backend shows, for the line about settings it does not use; those settings.
  const char* where = nullptr;
  std::span<const char* const> unused = {};
};

// The bootstrap table: every backend this runtime was built with, the default first. (The page
// plays a session by SPIELKURS_INPUT, with its snapshot limit.)
constexpr Backend kBackends[] = {
#ifdef __EMSCRIPTEN__
    {"web", "the browser page: a canvas, the page's keys, pointer and sound", web::make},
#else
#ifdef SPIELKURS_HAVE_SDL
    {"sdl", "the desktop through SDL2 (opened when chosen): real windows, keys and sound",
     sdl::make, "on the desktop, only headless", kHeadlessOnly},
#endif
    {"headless", "no screen: input from a script, frames and sound captured to files",
     headless::make},
#endif
};

std::unique_ptr<Platform>& slot() {
  static std::unique_ptr<Platform> p;
  return p;
}

std::unique_ptr<Platform> choose() {
  const std::string wanted = settings::get("SPIELKURS_PLATFORM").value_or(kBackends[0].name);
  for (const Backend& b : kBackends) {
    if (wanted != b.name) continue;
    auto made = b.make();
    // Read with the platform, so that a malformed seed is refused before the program's first step.
    (void)settings::seed();
    if (b.where != nullptr) settings::say_unused(b.unused, b.where);
    // A session to play first: the backend chosen is the live one after it.
    return replay::continue_after_session(std::move(made));
  }
  std::string list;
  for (const Backend& b : kBackends) list += (list.empty() ? "" : ", ") + std::string(b.name);
  settings::refuse("SPIELKURS_PLATFORM=" + wanted +
                   " is not a platform of this runtime (known: " + list + ")");
}

}  // namespace

Platform& current() {
  auto& p = slot();
  if (!p) p = choose();
  return *p;
}

void install(std::unique_ptr<Platform> p) {
  slot() = std::move(p);
}

}  // namespace sk::platform
