// 2D drawing state.
#include "drawing.hpp"

#include "spielkurs/runtime.hpp"

namespace sk::drawing {

void give_back_screen() {}
void on_display_closed() {}

}  // namespace sk::drawing

void EndDrawing() {}
