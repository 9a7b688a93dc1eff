// 2D drawing state.
#include "drawing.hpp"

namespace sk::drawing {

void give_back_screen() {}
void on_display_closed() {}
SkOutput window_output(int) { return 0; }
void on_window_closed(int) {}

}  // namespace sk::drawing

void EndDrawing() {}
