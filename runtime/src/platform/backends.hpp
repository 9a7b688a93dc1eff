// Constructors of the built-in platform backends, for the bootstrap table.
#pragma once

#include <memory>

#include "platform/platform.hpp"

namespace sk::platform {

#ifdef __EMSCRIPTEN__
std::unique_ptr<Platform> make_web();
#else
std::unique_ptr<Platform> make_headless();
#endif
#ifdef SPIELKURS_HAVE_SDL
std::unique_ptr<Platform> make_sdl();
#endif

}  // namespace sk::platform
