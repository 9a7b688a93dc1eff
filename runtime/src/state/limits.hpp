// The ranges of the numbers programs give the runtime, each kept once.
#pragma once

namespace sk::limits {

constexpr int kHighestSprite = 10000;  // sprite numbers go from 0
constexpr int kHighestWindow = 4999;   // window numbers go from 0
constexpr int kHighestKey = 255;       // key codes go from 0
constexpr int kHighestSound = 255;     // sound numbers go from 0

}  // namespace sk::limits
