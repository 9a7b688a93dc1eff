// A small program on a display of 8 bits (or, started as palette_probe_4, of 4 bits): an image
// of the display's own depth loaded byte for byte, one of 24 bits refused, clearing, opaque and
// keyed copies, and the effects, which change nothing at these depths.
#include <cstdio>
#include <cstring>

#include "spielkurs/runtime.hpp"

int main(int, char** argv) {
  const char* name = std::strrchr(argv[0], '/') ? std::strrchr(argv[0], '/') + 1 : argv[0];
  const int depth = std::strcmp(name, "palette_probe_4") == 0 ? 4 : 8;
  if (InitSprite() == 0 || InitKeyboard() == 0 || OpenDisplay(800, 600, depth, "Palette") == 0) {
    std::printf("no display of %d bits\n", depth);
    return 1;
  }
  std::printf("own depth %d\n",
              LoadSpriteFile(0, depth == 8 ? "files/eight.bmp" : "files/four.bmp", 0));
  // A 24-bit image does not fit these displays: were it loaded, it would show at (500, 10).
  const int true_colour = LoadSpriteFile(1, "files/true.bmp", 0);
  std::printf("effects %d\n", BeginEffects());
  // The low bits of the colour value are the pixel: 250 at 8 bits, 250 % 16 = 10 at 4 bits.
  ClearDisplay(0, 0, 250);
  DrawSprite(0, 10, 10);
  DrawSpriteKeyed(0, 100, 10);
  if (true_colour != 0) DrawSprite(1, 500, 10);
  DrawSpriteFaded(0, 200, 10, 128);
  TintArea(300, 10, 50, 50, 255, 0, 0);
  EndEffects();
  PresentFrame();
  ExamineKeyboard();
  CloseDisplay();
  CloseKeyboard();
  return 0;
}
