// 2D drawing's state: tagged outputs and the one open drawing.
#include "state/drawing.hpp"

#include "state/limits.hpp"

namespace sk::drawing {

namespace {

// A screen output carries the generation of the context it holds, a window output its window
// number. Both ranges fit a 32-bit value, the narrowest SkOutput there is.
constexpr std::intptr_t kScreenTag = 0x5C500000;
constexpr std::intptr_t kWindowTag = 0x5C600000;
constexpr std::intptr_t kTagSpan = 0x100000;

std::intptr_t screen_value(std::intptr_t generation) {
  return kScreenTag + generation % kTagSpan;
}

bool in_range(std::intptr_t value, std::intptr_t tag) {
  return value >= tag && value < tag + kTagSpan;
}

}  // namespace

State& state() {
  static State s;
  return s;
}

SkOutput lend_screen() {
  State& s = state();
  s.screen_held = true;
  ++s.screen_generation;
  return screen_value(s.screen_generation);
}

SkOutput window_output(int number) {
  if (number < 0 || number > limits::kHighestWindow) return 0;
  return kWindowTag + number;
}

Output decode(SkOutput value) {
  const State& s = state();
  if (in_range(value, kScreenTag)) {
    return {Kind::Screen, 0, s.screen_held && value == screen_value(s.screen_generation)};
  }
  if (in_range(value, kWindowTag) && value - kWindowTag <= limits::kHighestWindow) {
    return {Kind::Window, static_cast<int>(value - kWindowTag), false};
  }
  return {};
}

Drawing end_open() {
  State& s = state();
  const Drawing ended = s.open;
  s.open = Drawing{};
  if (ended.kind == Kind::Screen) s.screen_held = false;
  return ended;
}

void give_back_screen() {
  State& s = state();
  if (s.open.kind == Kind::Screen) s.open = Drawing{};
  s.screen_held = false;
}

void forget_window(int number) {
  State& s = state();
  if (s.open.kind == Kind::Window && s.open.window == number) s.open = Drawing{};
}

Kind open_kind() {
  return state().open.kind;
}

bool screen_held() {
  return state().screen_held;
}

}  // namespace sk::drawing
