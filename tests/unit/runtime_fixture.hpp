// A test fixture that runs the runtime in-process on a fresh headless platform.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "backends/headless/headless.hpp"
#include "spielkurs/runtime.hpp"
#include "support.hpp"

namespace sk::test {

// Each test starts the sprite system, the keyboard and an 800 x 600 display of `depth` bits on a
// new `Platform` (a HeadlessPlatform or a test's own kind of one) with the input `script`, in a
// temporary working folder; the display and keyboard are given back when the test ends.
template <typename Platform = platform::headless::HeadlessPlatform>
class RuntimeFixture : public ::testing::Test {
 protected:
  Platform& start_runtime(const std::string& script, int depth) {
    platform::headless::Config config;
    config.script = script;
    auto p = std::make_unique<Platform>(config);
    Platform& ref = *p;
    platform::install(std::move(p));
    std::filesystem::current_path(dir_.path());
    EXPECT_NE(InitSprite(), 0);
    EXPECT_EQ(InitKeyboard(), 1);
    EXPECT_EQ(OpenDisplay(800, 600, depth, "Vollbild"), 1);
    return ref;
  }
  void TearDown() override {
    CloseDisplay();
    CloseKeyboard();
    std::filesystem::current_path(old_);
  }

  TempDir dir_;
  std::filesystem::path old_ = std::filesystem::current_path();
};

}  // namespace sk::test
