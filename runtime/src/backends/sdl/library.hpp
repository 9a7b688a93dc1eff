// SDL2 as the backend sees it: a table of the calls it makes, opened from the library when the
// SDL backend is first asked for the video system, a box or sound. A program that runs headless
// (a test, a replay, a check of a class's sessions) never loads SDL2 and what it pulls in.
#pragma once

#include <SDL.h>

// Declared in SDL_syswm.h, whose window-system headers only gpu.cpp takes in.
struct SDL_SysWMinfo;
extern "C" DECLSPEC SDL_bool SDLCALL SDL_GetWindowWMInfo(SDL_Window* window, SDL_SysWMinfo* info);

// Every SDL2 function the backend calls (SDL_BlitSurface is SDL_UpperBlit underneath).
#define SPIELKURS_SDL_CALLS(X)          \
  X(SDL_CloseAudioDevice)               \
  X(SDL_CreateRGBSurfaceWithFormatFrom) \
  X(SDL_CreateRenderer)                 \
  X(SDL_CreateTexture)                  \
  X(SDL_CreateWindow)                   \
  X(SDL_Delay)                          \
  X(SDL_DestroyRenderer)                \
  X(SDL_DestroyTexture)                 \
  X(SDL_DestroyWindow)                  \
  X(SDL_FreeSurface)                    \
  X(SDL_GetCurrentDisplayMode)          \
  X(SDL_GetCurrentVideoDriver)          \
  X(SDL_GetError)                       \
  X(SDL_GetKeyboardFocus)               \
  X(SDL_GetQueuedAudioSize)             \
  X(SDL_GetRendererInfo)                \
  X(SDL_GetRendererOutputSize)          \
  X(SDL_GetWindowBordersSize)           \
  X(SDL_GetWindowDisplayIndex)          \
  X(SDL_GetWindowFlags)                 \
  X(SDL_GetWindowID)                    \
  X(SDL_GetWindowSize)                  \
  X(SDL_GetWindowSurface)               \
  X(SDL_GetWindowWMInfo)                \
  X(SDL_InitSubSystem)                  \
  X(SDL_LockSurface)                    \
  X(SDL_LockTexture)                    \
  X(SDL_OpenAudioDevice)                \
  X(SDL_PauseAudioDevice)               \
  X(SDL_PeepEvents)                     \
  X(SDL_PumpEvents)                     \
  X(SDL_QueryTexture)                   \
  X(SDL_QueueAudio)                     \
  X(SDL_QuitSubSystem)                  \
  X(SDL_RaiseWindow)                    \
  X(SDL_RenderCopy)                     \
  X(SDL_RenderFillRects)                \
  X(SDL_RenderPresent)                  \
  X(SDL_RestoreWindow)                  \
  X(SDL_SetHint)                        \
  X(SDL_SetRenderDrawColor)             \
  X(SDL_SetWindowFullscreen)            \
  X(SDL_SetWindowPosition)              \
  X(SDL_SetWindowSize)                  \
  X(SDL_ShowCursor)                     \
  X(SDL_ShowMessageBox)                 \
  X(SDL_ShowWindow)                     \
  X(SDL_UnlockSurface)                  \
  X(SDL_UnlockTexture)                  \
  X(SDL_UpdateTexture)                  \
  X(SDL_UpdateWindowSurface)            \
  X(SDL_UpdateWindowSurfaceRects)       \
  X(SDL_UpperBlit)                      \
  X(SDL_WaitEventTimeout)               \
  X(SDL_WasInit)

namespace sk::platform::sdl {

struct Calls {
#define SPIELKURS_SDL_SLOT(name) decltype(&::name) name = nullptr;
  SPIELKURS_SDL_CALLS(SPIELKURS_SDL_SLOT)
#undef SPIELKURS_SDL_SLOT
};

// Opens SDL2 the first time it is asked; false when it cannot be opened (not installed, or too
// old for a call the backend makes), which is said once on standard error.
bool open_library();
// The calls; only after open_library() answered true.
const Calls& sdl();

}  // namespace sk::platform::sdl
