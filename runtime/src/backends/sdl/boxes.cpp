// Message boxes on SDL: SDL's own box, owned by the window in front where there is one. A program
// without a display or window of its own shows its box from a child process, so that it can still
// end on a signal and take its box with it; every process under a box ends with the program.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "backends/sdl/sdl_platform.hpp"
#include "platform/signals.hpp"
#include "settings/settings.hpp"

namespace sk::platform::sdl {

namespace {

// How the box's process tells how it went, besides a button it writes on its pipe.
constexpr int kNotShown = 2;
constexpr int kDisplayLost = 3;

// A connection to a display server that really opens: a variable naming one is not enough (a
// stale DISPLAY over ssh or tmux names a server that is gone).
bool display_answers() {
  if (settings::is_set("DISPLAY")) {
    if (void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL)) {
      using Open = void* (*)(const char*);
      using Close = int (*)(void*);
      const auto open = reinterpret_cast<Open>(dlsym(x11, "XOpenDisplay"));
      const auto close = reinterpret_cast<Close>(dlsym(x11, "XCloseDisplay"));
      if (open != nullptr && close != nullptr) {
        if (void* display = open(nullptr)) {
          close(display);
          return true;
        }
      }
    }
  }
  if (settings::is_set("WAYLAND_DISPLAY")) {
    if (void* wayland = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL)) {
      using Connect = void* (*)(const char*);
      using Disconnect = void (*)(void*);
      const auto connect = reinterpret_cast<Connect>(dlsym(wayland, "wl_display_connect"));
      const auto disconnect = reinterpret_cast<Disconnect>(dlsym(wayland, "wl_display_disconnect"));
      if (connect != nullptr && disconnect != nullptr) {
        if (void* display = connect(nullptr)) {
          disconnect(display);
          return true;
        }
      }
    }
  }
  return false;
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

// In the box's own process: shows the box and writes the button pressed (-1: closed by its
// title bar) on `out`.
// SDL's box in this process: the answer, or kBoxNotShown.
int show_here(SDL_MessageBoxData data) {
  int button = -1;
  bool shown = sdl().SDL_ShowMessageBox(&data, &button) == 0;
  // The signal that ended the box's process ends the program.
  if (signalled()) return kBoxQuit;
  if (!shown && data.window != nullptr) {
    // A box of its own, without owner, can still come from another helper (zenity).
    data.window = nullptr;
    shown = sdl().SDL_ShowMessageBox(&data, &button) == 0;
  }
  if (!shown) return kBoxNotShown;
  return button >= 0 ? button : kBoxClosed;
}

[[noreturn]] void run_box(SDL_MessageBoxData data, int out) {
  // A process group of its own, so that whatever SDL starts for the box goes with it.
  setpgid(0, 0);
  // The helpers' own complaints (Xlib, Gtk) are not the program's words.
  if (const int null = open("/dev/null", O_WRONLY); null >= 0) dup2(null, 2);
  const int answer = show_here(data);
  if (answer == kBoxNotShown || answer == kBoxClosed) {
    // The display answered before the box: if it no longer does, it went away under the box (and
    // a helper SDL tried next, zenity, "closed" a box it could never show). A server that is
    // shutting down may still accept a connection for a moment.
    for (int tries = 0; tries < 4; ++tries) {
      if (!display_answers()) _exit(kDisplayLost);
      usleep(50'000);
    }
    if (answer == kBoxNotShown) _exit(kNotShown);
  }
  _exit(write(out, &answer, sizeof answer) == sizeof answer ? 0 : kNotShown);
}

}  // namespace

int SdlPlatform::show_message(const MessageBox& box) {
  if (!display_answers() || !open_library()) return kBoxNotShown;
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
  data.window = sdl().SDL_WasInit(SDL_INIT_VIDEO) != 0 ? sdl().SDL_GetKeyboardFocus() : nullptr;
  data.title = box.title.c_str();
  data.message = box.text.c_str();
  data.numbuttons = static_cast<int>(buttons.size());
  data.buttons = buttons.data();
  // The display or a window of ours is open: SDL's box shares its connection and stays here,
  // drawn by a process SDL forks for it. A signal kills that process, and the program runs its
  // ending.
  if (sdl().SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    signals::watch_children();
    const int answer = show_here(data);
    signals::unwatch_children();
    return signalled() ? kBoxQuit : answer;
  }

  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return kBoxNotShown;
  std::fflush(nullptr);
  // While the box is up, a signal ends the program, and the box goes with it.
  catch_signals();
  signals::watch_children();
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_fds[0]);
    run_box(data, pipe_fds[1]);
  }
  close(pipe_fds[1]);
  if (child < 0) {
    close(pipe_fds[0]);
    signals::unwatch_children();
    release_signals();
    return kBoxNotShown;
  }
  int answer = kBoxNotShown;
  int button = 0;
  std::size_t got = 0;
  int status = 0;
  for (;;) {
    if (signalled()) {
      kill(-child, SIGKILL);
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      answer = kBoxQuit;
      break;
    }
    pollfd p{pipe_fds[0], POLLIN, 0};
    if (poll(&p, 1, 50) > 0) {
      const ssize_t n =
          read(pipe_fds[0], reinterpret_cast<char*>(&button) + got, sizeof button - got);
      if (n > 0) got += static_cast<std::size_t>(n);
    }
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child && signalled()) {
      // The signal's handler took the box away already.
      answer = kBoxQuit;
      break;
    }
    if (done == child) {
      // What it wrote just before it ended is still in the pipe.
      for (ssize_t n = 1; got < sizeof button && n > 0;
           got += n > 0 ? static_cast<std::size_t>(n) : 0) {
        n = read(pipe_fds[0], reinterpret_cast<char*>(&button) + got, sizeof button - got);
      }
      if (got == sizeof button) {
        answer = button;
      } else if (WIFEXITED(status) && WEXITSTATUS(status) == kDisplayLost) {
        // The display went away under the box: the program ends as on every lost display.
        static const char kMessage[] =
            "spielkurs: the connection to the display was lost; the program ends.\n";
        [[maybe_unused]] const ssize_t n = write(2, kMessage, sizeof kMessage - 1);
        _exit(1);
      }
      break;
    }
  }
  close(pipe_fds[0]);
  signals::unwatch_children();
  release_signals();
  return answer;
}

}  // namespace sk::platform::sdl
