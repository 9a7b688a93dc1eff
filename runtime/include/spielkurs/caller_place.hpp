// The caller's place in the program, which the operations with debug checks take (runtime.hpp).
#pragma once

namespace spielkurs {

// Where in the program an operation was called, for the debug checks' messages. The builtins in
// the constructor's default arguments, used in an operation's own default argument (SK_CALLER),
// name the line that called the operation. GCC, clang and emscripten all have them, so that the
// runtime built by one compiler works with a program built by another.
struct CallerPlace {
  explicit constexpr CallerPlace(const char* at_file = __builtin_FILE(),
                                 int at_line = __builtin_LINE()) noexcept
      : file(at_file), line(at_line) {}
  const char* file;
  int line;
};

}  // namespace spielkurs
