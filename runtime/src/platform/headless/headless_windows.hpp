// The headless platform's desktop windows: a fixed frame model, scripted messages, captures.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <vector>

#include "platform/windows.hpp"

namespace sk::platform {

class HeadlessPlatform;
struct ScriptEvent;

class HeadlessWindows : public WindowSystem {
 public:
  // The frame every window gets: the client area is the outer size less these.
  static constexpr int kFrameSide = 8;
  static constexpr int kFrameTop = 31;  // title bar and upper frame
  static constexpr int kFrameBottom = 8;
  // The screen a maximised window fills.
  static constexpr int kScreenWidth = 1024;
  static constexpr int kScreenHeight = 768;
  // Waits after the script ran out, each answered by a close request, before the program is
  // ended from outside: a run always ends.
  static constexpr int kCloseRequestsAtEnd = 1000;

  // Checks the script's window events at once, so that a typo stops the run before it starts.
  explicit HeadlessWindows(HeadlessPlatform& platform);
  // Windows still open go away with the program.
  ~HeadlessWindows() override;
  HeadlessWindows(const HeadlessWindows&) = delete;
  HeadlessWindows& operator=(const HeadlessWindows&) = delete;

  std::optional<ClientSize> open(int number, const WindowRequest& request) override;
  void close(int number) override;
  WindowMessage wait() override;
  void show(int number, const SurfaceView& client) override;

  // What a test can look at: the client area as last shown, and the windows' state.
  struct Window {
    WindowRequest request;
    ClientSize normal;  // the client size when neither minimised nor maximised
    bool minimised = false;
    bool maximised = false;
    Surface shown;
  };
  const Window* find(int number) const;
  int waits() const { return waits_; }

 private:
  WindowMessage translate(const ScriptEvent& e, int number, Window& w);
  ClientSize client_size(const Window& w) const;

  HeadlessPlatform& platform_;
  std::map<int, Window> windows_;
  std::vector<int> opened_;  // open window numbers, the last opened last
  std::size_t next_event_ = 0;
  std::deque<WindowMessage> follow_ups_;  // messages a handled one posted (a repaint)
  std::vector<ClientRect> covers_;        // windows lying over ours, the last on top
  int waits_ = 0;
  int ending_waits_ = 0;
};

}  // namespace sk::platform
