// The fuzz build's stand-in for std::source_location, forced into the runtime's sources: clang 14
// with Debian's libstdc++ 12 offers the header but not the type (it needs a builtin of clang 15).
#pragma once

#include <version>

#if !defined(__cpp_lib_source_location)
namespace std {

// Only what the runtime uses. Like the real one, current() as a default argument names the
// caller's line, through clang's location builtins.
struct source_location {
  static constexpr source_location current(const char* file = __builtin_FILE(),
                                           const char* function = __builtin_FUNCTION(),
                                           unsigned line = __builtin_LINE(),
                                           unsigned column = __builtin_COLUMN()) noexcept {
    source_location l;
    l.file_ = file;
    l.function_ = function;
    l.line_ = line;
    l.column_ = column;
    return l;
  }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr const char* function_name() const noexcept { return function_; }
  constexpr unsigned line() const noexcept { return line_; }
  constexpr unsigned column() const noexcept { return column_; }

 private:
  const char* file_ = "";
  const char* function_ = "";
  unsigned line_ = 0;
  unsigned column_ = 0;
};

}  // namespace std
#endif
