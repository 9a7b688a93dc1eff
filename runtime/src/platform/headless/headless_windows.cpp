// Headless windows: every message comes from the script, in order, and nothing waits for time.
#include "platform/headless/headless_windows.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/headless/headless.hpp"

namespace sk::platform {

namespace {

constexpr int kVkTab = 9;

// The script's window events: the word, how many numbers follow, and the message it makes.
struct Kind {
  const char* word;
  int min_args, max_args;
  int message;
};
constexpr Kind kKinds[] = {
    {"mouse-move", 2, 2, kMsgMouseMove},
    {"button-down", 0, 2, kMsgLButtonDown},
    {"button-up", 0, 2, kMsgLButtonUp},
    {"right-button-down", 0, 2, kMsgRButtonDown},
    {"right-button-up", 0, 2, kMsgRButtonUp},
    {"key-down", 1, 1, kMsgKeyDown},
    {"key-up", 1, 1, kMsgKeyUp},
    {"tab", 0, 0, kMsgKeyDown},
    {"activate", 0, 0, kMsgActivate},
    {"deactivate", 0, 0, kMsgActivate},
    {"paint", 0, 0, kMsgPaint},
    {"cover", 4, 4, kMsgActivate},
    {"uncover", 0, 0, kMsgPaint},
    {"move", 2, 2, kMsgMove},
    {"minimize", 0, 0, kMsgSize},
    {"maximize", 0, 0, kMsgSize},
    {"restore", 0, 0, kMsgSize},
    {"close", 0, 0, kMsgClose},
    {"foreign", 0, 0, 0x0113},  // a timer message posted to the thread, to no window
};

const Kind* find_kind(const std::string& word) {
  for (const Kind& k : kKinds) {
    if (word == k.word) return &k;
  }
  return nullptr;
}

}  // namespace

HeadlessWindows::HeadlessWindows(HeadlessPlatform& platform) : platform_(platform) {
  int open_covers = 0;
  for (const ScriptEvent& e : platform_.window_events()) {
    auto error = [&](const std::string& what) {
      std::fprintf(stderr, "spielkurs: %s:%d: %s\n", platform_.config().script_name.c_str(), e.line,
                   what.c_str());
      std::exit(2);
    };
    const Kind* k = find_kind(e.kind);
    if (k == nullptr) {
      std::string words;
      for (const Kind& known : kKinds) words += std::string(" ") + known.word;
      error("unknown window event \"" + e.kind + "\" (" + words.substr(1) + ")");
    }
    const int n = static_cast<int>(e.args.size());
    bool numbers = n == k->min_args || n == k->max_args;
    for (const std::string& a : e.args) {
      int v = 0;
      numbers = numbers && parse_script_int(a, &v);
    }
    if (!numbers) {
      error("\"event " + e.kind + "\" takes " + std::to_string(k->min_args) +
            (k->max_args != k->min_args ? " or " + std::to_string(k->max_args) : "") +
            " whole numbers");
    }
    if (e.kind == "cover") ++open_covers;
    if (e.kind == "uncover" && open_covers-- == 0) error("\"event uncover\" without a cover");
  }
}

ClientSize HeadlessWindows::client_size(const Window& w) const {
  const int outer_w = w.maximised ? kScreenWidth : w.request.width;
  const int outer_h = w.maximised ? kScreenHeight : w.request.height;
  return {std::max(0, outer_w - 2 * kFrameSide), std::max(0, outer_h - kFrameTop - kFrameBottom)};
}

std::optional<ClientSize> HeadlessWindows::open(int number, const WindowRequest& request) {
  if (platform_.should_fail("open-window")) return std::nullopt;
  close(number);
  std::erase_if(follow_ups_, [number](const WindowMessage& m) { return m.window == number; });
  Window& w = windows_[number];
  w.request = request;
  w.normal = client_size(w);
  opened_.push_back(number);
  return w.normal;
}

HeadlessWindows::~HeadlessWindows() {
  while (!opened_.empty()) close(opened_.back());
}

void HeadlessWindows::close(int number) {
  const auto it = windows_.find(number);
  if (it == windows_.end()) return;
  // What the window showed last, to see that nothing was drawn after the last wait.
  if (!opened_.empty() && opened_.back() == number) {
    platform_.capture("window-final.png", it->second.shown.view());
  }
  windows_.erase(it);
  opened_.erase(std::remove(opened_.begin(), opened_.end(), number), opened_.end());
}

const HeadlessWindows::Window* HeadlessWindows::find(int number) const {
  const auto it = windows_.find(number);
  return it == windows_.end() ? nullptr : &it->second;
}

void HeadlessWindows::show(int number, const SurfaceView& client) {
  const auto it = windows_.find(number);
  if (it == windows_.end()) return;
  Surface& shown = it->second.shown;
  if (shown.width() != client.width || shown.height() != client.height) {
    shown = Surface(client.width, client.height, PixelFormat::Xrgb32);
  }
  for (int y = 0; y < client.height; ++y) {
    std::memcpy(shown.data() + y * shown.stride(), client.row(y),
                static_cast<std::size_t>(client.width) * 4);
  }
}

WindowMessage HeadlessWindows::translate(const ScriptEvent& e, int number, Window& w) {
  WindowMessage m;
  const Kind& k = *find_kind(e.kind);
  m.window = number;
  m.message = k.message;
  std::vector<int> a;
  for (const std::string& s : e.args) {
    int v = 0;
    parse_script_int(s, &v);
    a.push_back(v);
  }
  const ClientSize now = client_size(w);
  if (e.kind == "foreign") {
    m.window = WindowMessage::kNone;
  } else if (e.kind == "tab" || (e.kind == "key-down" && a[0] == kVkTab)) {
    m.shortcut = true;
  } else if (e.kind == "close") {
    m.close_request = true;
  } else if (e.kind == "paint") {
    m.erase = ClientRect{0, 0, now.width, now.height};
  } else if (e.kind == "cover") {
    covers_.push_back({a[0], a[1], a[2], a[3]});
  } else if (e.kind == "uncover") {
    m.erase = covers_.back();
    covers_.pop_back();
  } else if (e.kind == "move") {
    w.request.x = a[0];
    w.request.y = a[1];
  } else if (m.message == kMsgSize) {
    const bool was_minimised = w.minimised;
    if (e.kind == "minimize") {
      w.minimised = true;
    } else if (e.kind == "maximize") {
      w.minimised = false;
      w.maximised = true;
    } else if (w.minimised) {
      w.minimised = false;  // back to how it was before, maximised or not
    } else {
      w.maximised = false;
    }
    m.size_changed = true;
    m.client = client_size(w);
    // Shown again after being minimised, the whole client area is repainted.
    if (was_minimised && !w.minimised) {
      WindowMessage paint;
      paint.window = number;
      paint.message = kMsgPaint;
      paint.erase = ClientRect{0, 0, m.client.width, m.client.height};
      follow_ups_.push_back(paint);
    }
  }
  return m;
}

WindowMessage HeadlessWindows::wait() {
  ++waits_;
  const int current = opened_.empty() ? -1 : opened_.back();
  if (current >= 0) {
    char name[32];
    std::snprintf(name, sizeof name, "window-%06d.png", waits_);
    platform_.capture(name, windows_[current].shown.view());
  }
  if (!follow_ups_.empty()) {
    WindowMessage m = follow_ups_.front();
    follow_ups_.pop_front();
    if (windows_.count(m.window) != 0) return m;
  }
  const std::vector<ScriptEvent>& events = platform_.window_events();
  WindowMessage m;
  if (next_event_ < events.size()) {
    const ScriptEvent& e = events[next_event_++];
    if (current < 0) return m;  // nowhere to go: a message to no window of ours
    return translate(e, current, windows_[current]);
  }
  // The script has run out: the user closes the window, and at last the program is ended.
  if (++ending_waits_ > kCloseRequestsAtEnd || current < 0) {
    m.quit = true;
    return m;
  }
  m.window = current;
  m.message = kMsgClose;
  m.close_request = true;
  return m;
}

}  // namespace sk::platform
