// The debug checks and how a failed one ends the program.
#include "conductor/debug.hpp"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "conductor/conductor.hpp"
#include "conductor/message_boxes.hpp"
#include "state/display.hpp"
#include "state/limits.hpp"
#include "state/sprites.hpp"

namespace sk::debug {

namespace {

std::string working_directory() {
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  return ec ? std::string("(unknown)") : cwd.string();
}

// The path as the program wrote it, and as it was looked for when that differs.
std::string quoted_path(const char* given, const std::string& looked_for) {
  std::string s = "\"" + looked_for + "\"";
  if (given != nullptr && looked_for != given) s += " (written \"" + std::string(given) + "\")";
  return s;
}

std::string absolute(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(path, ec);
  return ec ? path : full.lexically_normal().string();
}

// A path as one word of a shell command line, to be copied as it is.
std::string shell_word(const std::string& s) {
  if (s.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+") ==
      std::string::npos) {
    return s;
  }
  std::string quoted = "'";
  for (char c : s) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// `text` broken at blanks into lines of at most `width` characters where it can be, for a box
// that grows as wide as its longest line; a longer word (a path) keeps a line of its own.
std::string wrapped(const std::string& text, std::size_t width) {
  std::string out, line;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  return out + line;
}

}  // namespace

void fail(const std::string& message, const spielkurs::CallerPlace& loc) {
  fail(message, std::string(), loc);
}

void fail(const std::string& message, const std::string& detail,
          const spielkurs::CallerPlace& loc) {
  const std::string where = std::string(loc.file) + ":" + std::to_string(loc.line);
  if (detail.empty()) {
    std::fprintf(stderr, "%s: %s\n", where.c_str(), message.c_str());
  } else {
    std::fprintf(stderr, "%s: %s\n  %s\n", where.c_str(), message.c_str(), detail.c_str());
  }
  std::fflush(stderr);
  std::string text = "Line " + std::to_string(loc.line) + " of " + loc.file + ":\n" + message;
  if (!detail.empty()) text += "\n" + wrapped(detail, 72);
  text += "\n\nThe program ends here.";
  message_boxes::show("Spielkurs: program stopped", text.c_str(), 0);
  conductor::end_program(1);
}

void fail_empty_sprite(int number, const spielkurs::CallerPlace& loc) {
  const sprites::Vacancy v = sprites::vacancy(number);
  const std::string sprite = "Sprite " + std::to_string(number);
  std::string detail;
  switch (v.cause) {
    case sprites::Vacancy::Cause::NeverLoaded:
      detail = sprite + " was never loaded: LoadSpriteFile(" + std::to_string(number) +
               ", ...) gives it an image.";
      break;
    case sprites::Vacancy::Cause::Unusable: {
      std::error_code ec;
      const bool gone = !std::filesystem::exists(v.path, ec);
      const std::string file = "\"" + v.path + "\"";
      const std::string reason = gone ? "the file is no longer there" : v.reason;
      detail = v.reloading ? sprite + " holds no image: loading " + file +
                                 " again after the display came back failed (" + reason + ")"
                           : sprite + " holds no image: its file " + file + " could not be used (" +
                                 reason + ")";
      if (!gone) detail += "; ./kurs inspect " + shell_word(absolute(v.path)) + " says more";
      detail += ".";
      break;
    }
    case sprites::Vacancy::Cause::Released:
      detail = sprite + " was released with the display (by CloseDisplay, or by an OpenDisplay " +
               "that opened it anew): load \"" + v.path + "\" again after OpenDisplay.";
      break;
  }
  fail(kSpriteNotInitialised, detail, loc);
}

void fail_file_not_found(const char* given, const std::string& looked_for,
                         const spielkurs::CallerPlace& loc) {
  std::error_code ec;
  std::string what;
  if (std::filesystem::is_directory(looked_for, ec)) {
    what = "that is a folder, not a file";
  } else {
    what = "there is no such file";
    const std::filesystem::path folder = std::filesystem::path(looked_for).parent_path();
    if (!folder.empty() && !std::filesystem::exists(folder, ec)) {
      what += ", nor a folder \"" + folder.string() + "\"";
    }
  }
  fail(kSpriteFileNotFound,
       "Looked for " + quoted_path(given, looked_for) + " from the working directory " +
           working_directory() + ": " + what + ".",
       loc);
}

void check_sprite_number(int number, const spielkurs::CallerPlace& loc) {
  if (number < 0 || number > limits::kHighestSprite) {
    fail("Sprite number " + std::to_string(number) +
             " is out of range: sprite numbers go from 0 to " +
             std::to_string(limits::kHighestSprite) + ".",
         loc);
  }
}

void check_display_open(const char* operation, const spielkurs::CallerPlace& loc) {
  if (!display::state().open) {
    fail(std::string(operation) + " needs an open display: call OpenDisplay first.", loc);
  }
}

}  // namespace sk::debug
