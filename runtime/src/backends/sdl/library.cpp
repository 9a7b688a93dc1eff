// Opening SDL2 at run time and finding each of its calls the backend makes.
#include "backends/sdl/library.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace sk::platform::sdl {

namespace {

// The library's names in the order tried: its run-time name, then the development link.
constexpr const char* kNames[] = {"libSDL2-2.0.so.0", "libSDL2.so"};

Calls table;

// Empty when every call was found; else why the library cannot be used.
std::string load() {
  void* library = nullptr;
  std::string why;
  for (const char* name : kNames) {
    library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (library != nullptr) break;
    if (why.empty()) why = dlerror();
  }
  if (library == nullptr) return "SDL2 could not be loaded: " + why;
  std::string missing;
#define SPIELKURS_SDL_FIND(name)                                              \
  table.name = reinterpret_cast<decltype(table.name)>(dlsym(library, #name)); \
  if (table.name == nullptr && missing.empty()) missing = #name;
  SPIELKURS_SDL_CALLS(SPIELKURS_SDL_FIND)
#undef SPIELKURS_SDL_FIND
  if (!missing.empty()) {
    dlclose(library);
    table = Calls{};
    return "the SDL2 found has no " + missing + ", which the desktop backend calls";
  }
  return {};
}

}  // namespace

bool open_library() {
  static const std::string why = load();
  if (!why.empty()) {
    static bool told = false;
    if (!told) {
      told = true;
      std::fprintf(stderr, "spielkurs: %s; the desktop backend cannot show anything\n",
                   why.c_str());
      std::fflush(stderr);
    }
  }
  return why.empty();
}

const Calls& sdl() {
  return table;
}

}  // namespace sk::platform::sdl
