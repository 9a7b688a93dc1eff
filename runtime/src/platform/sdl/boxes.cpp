// Message boxes on SDL: SDL's own box, owned by the window in front where there is one.
#include <cstdlib>

#include "platform/sdl/sdl_platform.hpp"

namespace sk::platform::sdl {

namespace {

// Whether a message box could be shown at all: without a display SDL would still start a
// helper program that can only fail noisily.
bool desktop_present() {
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return (x != nullptr && *x != '\0') || (wl != nullptr && *wl != '\0') ||
         SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

std::uint32_t sdl_icon(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Error:
      return SDL_MESSAGEBOX_ERROR;
    case BoxIcon::Warning:
      return SDL_MESSAGEBOX_WARNING;
    case BoxIcon::Information:
      return SDL_MESSAGEBOX_INFORMATION;
    case BoxIcon::None:
      break;
  }
  return 0;
}

}  // namespace

int SdlPlatform::show_message(const MessageBox& box) {
  if (!desktop_present()) return kBoxNotShown;
  std::vector<SDL_MessageBoxButtonData> buttons;
  for (const BoxButton& b : box.buttons) {
    std::uint32_t flags = 0;
    if (b.on_return) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (b.on_escape) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    buttons.push_back({flags, b.id, b.label.c_str()});
  }
  SDL_MessageBoxData data{};
  data.flags = sdl_icon(box.icon) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  // Owned by the window that has the keyboard, whichever of ours that is.
  data.window = SDL_WasInit(SDL_INIT_VIDEO) != 0 ? SDL_GetKeyboardFocus() : nullptr;
  data.title = box.title.c_str();
  data.message = box.text.c_str();
  data.numbuttons = static_cast<int>(buttons.size());
  data.buttons = buttons.data();
  int button = -1;
  bool shown = SDL_ShowMessageBox(&data, &button) == 0;
  if (!shown && data.window != nullptr) {
    // A box of its own, without owner, can still come from another helper (zenity).
    data.window = nullptr;
    shown = SDL_ShowMessageBox(&data, &button) == 0;
  }
  if (!shown) return kBoxNotShown;
  return button >= 0 ? button : kBoxClosed;
}

}  // namespace sk::platform::sdl
