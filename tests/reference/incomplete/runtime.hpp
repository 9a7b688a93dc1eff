// A public header with three entries of the reference missing, for the test of make_reference.
#pragma once

// --- Sprites -----------------------------------------------------------------------------

int SpritesTouch(int sprite1, int x1, int y1, int sprite2, int x2, int y2);

// Fills a rectangle in the drawing colour.
// x, y: its top left corner.
// width: its width.
// When: between BeginDrawing and EndDrawing.
// Checks: none.
void FillBox(int x, int y, int width, int height);

// Waits for the next event.
// When: after OpenAppWindow.
// Checks:
// - "There is no current Window."
int WaitEvent();
