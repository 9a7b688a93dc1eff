// greeting, the real program on the headless platform: one box, whatever the answer.
#include <gtest/gtest.h>

#include <string>

#include "support.hpp"

namespace sk::test {
namespace {

TEST(Greeting, ShowsExactlyOneBoxAndEndsWithStatusZeroWhateverTheAnswer) {
  // No answer (OK), OK, Cancel as the close button gives it, and a box that could not be shown.
  const std::pair<const char*, const char*> answers[] = {
      {"", "1"}, {"message 1\n", "1"}, {"message 2\n", "2"}, {"message 0\n", "0"}};
  for (const auto& [script, button] : answers) {
    SCOPED_TRACE(button);
    TempDir dir;
    const RunResult r = run_program("greeting", dir.path(), script,
                                    {{"SPIELKURS_CAPTURE", (dir / "out").string()}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(
        r.message_boxes,
        std::vector<std::string>{std::string("message box: title=\"Hallo\" text=\"Hallo Welt!\" "
                                             "flags=0 -> ") +
                                 button})
        << r.err;
    // No window and no display of its own: nothing was ever shown to capture.
    EXPECT_TRUE(std::filesystem::is_empty(dir / "out"));
  }
}

}  // namespace
}  // namespace sk::test
