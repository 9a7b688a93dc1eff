// Message boxes: choosing the buttons, showing the box, and the standard error line in its place.
#include "conductor/message_boxes.hpp"

#include <cstdio>
#include <string>

#include "conductor/conductor.hpp"
#include "session/recorder.hpp"
#include "text/text.hpp"

namespace sk::message_boxes {

namespace {

platform::BoxButton button(const char* label, int id, bool on_return, bool on_escape) {
  return {label, id, on_return, on_escape};
}

std::vector<platform::BoxButton> buttons_for(int flags) {
  switch (flags & 0x0F) {
    case 1:
      return {button("OK", 1, true, false), button("Abbrechen", 2, false, true)};
    case 2:
      return {button("Abbrechen", 3, true, false), button("Wiederholen", 4, false, false),
              button("Ignorieren", 5, false, true)};
    case 3:
      return {button("Ja", 6, true, false), button("Nein", 7, false, false),
              button("Abbrechen", 2, false, true)};
    case 4:
      return {button("Ja", 6, true, false), button("Nein", 7, false, true)};
    case 5:
      return {button("Wiederholen", 4, true, false), button("Abbrechen", 2, false, true)};
    case 6:
      return {button("Abbrechen", 2, false, true), button("Wiederholen", 10, true, false),
              button("Weiter", 11, false, false)};
    default:
      return {button("OK", 1, true, true)};
  }
}

platform::BoxIcon icon_for(int flags) {
  switch (flags & 0xF0) {
    case 0x10:
      return platform::BoxIcon::Error;
    case 0x30:
      return platform::BoxIcon::Warning;
    case 0x20:
    case 0x40:
      return platform::BoxIcon::Information;
    default:
      return platform::BoxIcon::None;
  }
}

// A text that long is no message any more, and SDL refuses to show it at all.
constexpr std::size_t kMostTitle = 200;
constexpr std::size_t kMostText = 4000;

void note_cut(const char* what, std::string_view utf8, std::size_t most) {
  const std::size_t n = text::characters(utf8);
  if (n <= most) return;
  std::fprintf(stderr, "spielkurs: the message box's %s of %zu characters is cut to %zu\n", what, n,
               most);
}

}  // namespace

platform::MessageBox box_for(const char* title, const char* text, int flags) {
  platform::MessageBox box;
  box.title = text::cut(text::to_utf8(title ? title : ""), kMostTitle);
  box.text = text::cut(text::to_utf8(text ? text : ""), kMostText);
  box.flags = flags;
  box.icon = icon_for(flags);
  box.buttons = buttons_for(flags);
  return box;
}

std::optional<int> show(const char* title, const char* text, int flags) {
  note_cut("title", text::to_utf8(title ? title : ""), kMostTitle);
  note_cut("text", text::to_utf8(text ? text : ""), kMostText);
  std::fflush(stderr);
  const platform::MessageBox box = box_for(title, text, flags);
  const int answer = conductor::show_message(box);
  if (answer != platform::kBoxQuit) recorder::box_answer(answer);
  if (answer == platform::kBoxQuit) return std::nullopt;
  if (answer == platform::kBoxClosed) {
    for (const platform::BoxButton& b : box.buttons) {
      if (b.on_escape) return b.id;
    }
    return box.buttons.front().id;
  }
  if (answer == platform::kBoxNotShown) {
    std::fprintf(stderr, "%s: %s\n", text::for_terminal(box.title, false).c_str(),
                 text::for_terminal(box.text, false).c_str());
    std::fflush(stderr);
    return 0;
  }
  return answer;
}

}  // namespace sk::message_boxes
