/* Desktop test program: says whether the X server currently shows a visible mouse cursor. */
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>

int main(void) {
  Display* d = XOpenDisplay(NULL);
  if (d == NULL) {
    fprintf(stderr, "cursor_probe: no display\n");
    return 2;
  }
  XFixesCursorImage* img = XFixesGetCursorImage(d);
  if (img == NULL) {
    fprintf(stderr, "cursor_probe: no cursor image\n");
    return 2;
  }
  /* A hidden cursor is an image whose every pixel is fully transparent. */
  unsigned long opaque = 0;
  for (int i = 0; i < img->width * img->height; ++i) {
    if ((img->pixels[i] >> 24) != 0) ++opaque;
  }
  printf("%s %dx%d %lu\n", opaque ? "visible" : "hidden", img->width, img->height, opaque);
  XFree(img);
  XCloseDisplay(d);
  return 0;
}
