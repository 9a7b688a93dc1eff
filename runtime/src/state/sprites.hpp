// The sprite table: numbered slots of images in the display's pixel format.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pixels/key_spans.hpp"
#include "pixels/surface.hpp"

namespace sk::sprites {

constexpr int kInitialSlots = 50;

struct Sprite {
  Surface pixels;
  int mode = 0;      // 0: wherever the display prefers (lost with the display), 1: system memory
  std::string path;  // kept for reloading
  std::uint32_t key = 0;  // the colour DrawSpriteKeyed leaves out: black
  bool lost = false;      // its pixels went with the display's surfaces
  KeySpans spans;         // the runs DrawSpriteKeyed copies, found once: the pixels never change
};

// Why a slot holds no image, for the debug check that meets it.
struct Vacancy {
  enum class Cause { NeverLoaded, Unusable, Released };
  Cause cause = Cause::NeverLoaded;
  std::string path;        // the file it was loaded from, or that was tried
  std::string reason;      // the loader's reason, for Unusable
  bool reloading = false;  // Unusable when loaded again after the display's loss
};

void reset_table();
int table_size();
// The sprite in slot `number`, or nullptr when the slot is empty or beyond the table.
const Sprite* find(int number);
// Why slot `number` is empty (any number; never loaded when nothing else is known).
Vacancy vacancy(int number);
// Grows the table, empties the slot and decodes the file into it for a display of `format`;
// false (the slot empty) when the file cannot be read or used. Checks nothing of the caller's.
// `reloading`: the load brings back a sprite lost with the display's surfaces.
bool load(int number, const std::string& path, int mode, PixelFormat format,
          bool reloading = false);
void release_all();
// The display lost its surfaces: sprites kept where the display prefers go with them.
void mark_lost();
// Reloads every mode-0 sprite from its path, in slot order; the numbers reloaded.
std::vector<int> reload_after_loss(PixelFormat format);

// Programs write paths with `\` or `/`; the file system takes `/`.
std::string native_path(const char* path);

}  // namespace sk::sprites
