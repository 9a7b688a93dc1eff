// Whether the display has a graphics processor to draw with, asked of the window system alone.
// Apart from the other files: the window system's headers define names (None, Status) that
// clash with the runtime's.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <glob.h>

#include "backends/sdl/library.hpp"

namespace sk::platform::sdl {

// An X server that offers direct rendering (a virtual one, Xvfb, does not), or a render device
// for Wayland and the console. Answered without making an OpenGL context: that alone would load
// a software OpenGL of some 50 MiB where there is no processor to use it.
bool graphics_processor(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (sdl().SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (x11 == nullptr) return false;
    using Query = int (*)(void*, const char*, int*, int*, int*);
    const auto query = reinterpret_cast<Query>(dlsym(x11, "XQueryExtension"));
    int opcode = 0, event = 0, error = 0;
    return query != nullptr && (query(info.info.x11.display, "DRI3", &opcode, &event, &error) ||
                                query(info.info.x11.display, "DRI2", &opcode, &event, &error));
  }
  glob_t found{};
  const bool any = glob("/dev/dri/renderD*", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
  globfree(&found);
  return any;
}

}  // namespace sk::platform::sdl
