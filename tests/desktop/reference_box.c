/* Desktop test program: SDL's own message box with the given UTF-8 title and text, for comparing
 * the runtime's boxes against. Prints "result <button>". */
#include <SDL.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: reference_box <title> <text>\n");
    return 2;
  }
  SDL_MessageBoxButtonData ok = {
      SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"};
  SDL_MessageBoxData box = {
      SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT, NULL, argv[1], argv[2], 1, &ok, NULL};
  int button = -1;
  if (SDL_ShowMessageBox(&box, &button) != 0) {
    fprintf(stderr, "reference_box: %s\n", SDL_GetError());
    return 1;
  }
  printf("result %d\n", button);
  return 0;
}
