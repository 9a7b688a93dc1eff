// A learner's program that gets one runtime operation wrong, chosen by the name it is started as.
//
// The build makes one link to this program for each case (misuse_<case>); the tests run them and
// expect the debug check named in the case to stop the program at the line marked "fires".
#include <cstdio>
#include <string_view>

#include "spielkurs/runtime.hpp"

namespace {

void OpenAll() {
  InitSprite();
  InitKeyboard();
  OpenDisplay(800, 600, 32, "Vollbild");
}

void SpriteAbove() {
  OpenAll();
  DrawSprite(10001, 0, 0);  // fires: sprite_above
}

void SpriteBelow() {
  OpenAll();
  DrawSpriteKeyed(-1, 0, 0);  // fires: sprite_below
}

void LoadAbove() {
  OpenAll();
  LoadSpriteFile(10001, "files/bild.bmp", 0);  // fires: load_above
}

void EmptySlot() {
  OpenAll();
  DrawSprite(7, 0, 0);  // fires: empty_slot
}

void BrokenFileThenDraw() {
  OpenAll();
  LoadSpriteFile(3, "files/kaputt.bmp", 0);  // refused: the slot stays empty
  DrawSprite(3, 0, 0);                       // fires: broken_file_then_draw
}

void TouchEmpty() {
  OpenAll();
  LoadSpriteFile(0, "files/bild.bmp", 0);
  SpritesTouch(0, 0, 0, 1, 0, 0);  // fires: touch_empty
}

void LoadMissing() {
  OpenAll();
  LoadSpriteFile(0, "files/fehlt.bmp", 0);  // fires: load_missing
}

void LoadFolder() {
  OpenAll();
  LoadSpriteFile(0, "files", 0);  // fires: load_folder
}

void BeginDrawingZero() {
  OpenAll();
  BeginDrawing(0);  // fires: begin_drawing_zero
}

void ScreenOutputTwice() {
  OpenAll();
  BeginDrawing(ScreenOutput());  // holds: screen_output_twice
  BeginDrawing(ScreenOutput());  // fires: screen_output_twice
}

// The user switches away (the input script says when): the surfaces are lost until the next flip.
void ScreenOutputWhileAway() {
  OpenAll();
  do {
    PresentFrame();
    ExamineKeyboard();
    BeginDrawing(ScreenOutput());  // fires: screen_output_while_away
    PrintText("KOLLISION");
    EndDrawing();
  } while (KeyboardPushed(1) == 0);
}

void SpriteReleased() {
  OpenAll();
  LoadSpriteFile(0, "files/bild.bmp", 0);
  OpenDisplay(800, 600, 32, "Vollbild");  // opens the display anew, without the sprites
  DrawSprite(0, 0, 0);                    // fires: sprite_released
}

void LoadFromMissingFolder() {
  OpenAll();
  LoadSpriteFile(0, "bilder\\fehlt.bmp", 0);  // fires: load_from_missing_folder
}

void PrintWithoutDrawing() {
  OpenAll();
  PrintText("KOLLISION");  // fires: print_without_drawing
}

// Each text setting and outline has PrintText's check: a drawing ended is no drawing.
void TextPositionWithoutDrawing() {
  OpenAll();
  BeginDrawing(ScreenOutput());
  SetTextColor(255, 0, 0);
  EndDrawing();
  SetTextPosition(10, 10);  // fires: text_position_without_drawing
}

void TextTransparentWithoutDrawing() {
  OpenAll();
  SetTextTransparent(1);  // fires: text_transparent_without_drawing
}

void LineWithoutDrawing() {
  OpenAll();
  DrawLine(0, 0, 10, 10);  // fires: line_without_drawing
}

void CircleWithoutDrawing() {
  OpenAll();
  DrawCircle(100, 100, 10);  // fires: circle_without_drawing
}

void KeyWentDownOutOfRange() {
  OpenAll();
  ExamineKeyboard();
  KeyWentDown(-1);  // fires: key_went_down_out_of_range
}

void RandomNumberNegative() {
  RandomNumber(-1);  // fires: random_number_negative
}

void KeyWentUpOutOfRange() {
  OpenAll();
  KeyWentUp(300);  // fires: key_went_up_out_of_range
}

void SoundOutOfRange() {
  LoadSound(256, "files/klick.wav");  // fires: sound_out_of_range
}

void SoundMissing() {
  LoadSound(0, "files/fehlt.wav");  // fires: sound_missing
}

void PlayNeverLoaded() {
  PlaySound(-1 + 4);  // fires: play_never_loaded
}

void PlayRefused() {
  LoadSound(7, "files/kaputt.bmp");  // refused: the slot stays empty
  PlaySound(7);                      // fires: play_refused
}

void WaitWithoutWindow() {
  WaitEvent();  // fires: wait_without_window
}

void KeyOutOfRange() {
  OpenAll();
  ExamineKeyboard();
  KeyboardPushed(256);  // fires: key_out_of_range
}

void ExamineWithoutKeyboard() {
  InitSprite();
  OpenDisplay(800, 600, 32, "Vollbild");
  ExamineKeyboard();  // fires: examine_without_keyboard
}

void ClearBeforeOpen() {
  InitSprite();
  InitKeyboard();
  ClearDisplay(0, 255, 0);  // fires: clear_before_open
}

void DrawBeforeOpen() {
  InitSprite();
  DrawSprite(0, 0, 0);  // fires: draw_before_open
}

void PresentAfterClose() {
  OpenAll();
  CloseDisplay();
  PresentFrame();  // fires: present_after_close
}

void LoadAfterClose() {
  OpenAll();
  CloseDisplay();
  LoadSpriteFile(0, "files/bild.bmp", 0);  // fires: load_after_close
}

// The image file changes after the load; the user switches away and back, and the page flip
// reloads the mode-0 sprite from the file as it is now. Mode-1 sprites are not reloaded.
void Passes(void (*after_load)()) {
  OpenAll();
  LoadSpriteFile(0, "files/bild.bmp", 0);
  LoadSpriteFile(1, "files/bild.bmp", 1);
  after_load();
  do {
    PresentFrame();
    ClearDisplay(0, 0, 0);
    ExamineKeyboard();
    DrawSprite(1, 100, 0);
    DrawSprite(0, 0, 0);  // fires: file_changed_before_recovery
  } while (KeyboardPushed(1) == 0);
  CloseDisplay();
  CloseKeyboard();
}

void FileGoneBeforeRecovery() {
  Passes([] { std::remove("files/bild.bmp"); });
}

void FileBrokenBeforeRecovery() {
  Passes([] { std::rename("files/kaputt.bmp", "files/bild.bmp"); });
}

// Not a misuse: the sprite comes back as the new picture, and the program ends with Escape.
int FileReplacedBeforeRecovery() {
  Passes([] { std::rename("files/neu.bmp", "files/bild.bmp"); });
  return 0;
}

// Not a misuse that stops the program: before the first snapshot every key answers "up".
int KeyBeforeExamine() {
  OpenAll();
  const int escape = KeyboardPushed(1);
  const int up = KeyboardPushed(200);
  CloseDisplay();
  CloseKeyboard();
  return escape == 0 && up == 0 ? 0 : 3;
}

struct Case {
  const char* name;
  void (*run)();
};

constexpr Case kCases[] = {
    {"sprite_above", SpriteAbove},
    {"sprite_below", SpriteBelow},
    {"load_above", LoadAbove},
    {"empty_slot", EmptySlot},
    {"broken_file_then_draw", BrokenFileThenDraw},
    {"touch_empty", TouchEmpty},
    {"load_missing", LoadMissing},
    {"load_folder", LoadFolder},
    {"begin_drawing_zero", BeginDrawingZero},
    {"screen_output_twice", ScreenOutputTwice},
    {"screen_output_while_away", ScreenOutputWhileAway},
    {"sprite_released", SpriteReleased},
    {"load_from_missing_folder", LoadFromMissingFolder},
    {"print_without_drawing", PrintWithoutDrawing},
    {"wait_without_window", WaitWithoutWindow},
    {"text_position_without_drawing", TextPositionWithoutDrawing},
    {"text_transparent_without_drawing", TextTransparentWithoutDrawing},
    {"line_without_drawing", LineWithoutDrawing},
    {"circle_without_drawing", CircleWithoutDrawing},
    {"key_went_down_out_of_range", KeyWentDownOutOfRange},
    {"key_went_up_out_of_range", KeyWentUpOutOfRange},
    {"random_number_negative", RandomNumberNegative},
    {"sound_out_of_range", SoundOutOfRange},
    {"sound_missing", SoundMissing},
    {"play_never_loaded", PlayNeverLoaded},
    {"play_refused", PlayRefused},
    {"key_out_of_range", KeyOutOfRange},
    {"examine_without_keyboard", ExamineWithoutKeyboard},
    {"clear_before_open", ClearBeforeOpen},
    {"draw_before_open", DrawBeforeOpen},
    {"present_after_close", PresentAfterClose},
    {"load_after_close", LoadAfterClose},
    {"file_gone_before_recovery", FileGoneBeforeRecovery},
    {"file_broken_before_recovery", FileBrokenBeforeRecovery},
};

}  // namespace

int main(int, char** argv) {
  std::string_view self = argv[0];
  self.remove_prefix(self.find_last_of('/') + 1);  // npos + 1 is 0: no folder
  constexpr std::string_view prefix = "misuse_";
  if (self.substr(0, prefix.size()) == prefix) self.remove_prefix(prefix.size());
  if (self == "key_before_examine") return KeyBeforeExamine();
  if (self == "file_replaced_before_recovery") return FileReplacedBeforeRecovery();
  for (const Case& c : kCases) {
    if (self == c.name) {
      c.run();
      // The check did not fire: say so, and fail differently from a check.
      std::fprintf(stderr, "misuse %s: no check fired\n", c.name);
      return 4;
    }
  }
  std::fprintf(stderr, "misuse: no case named \"%.*s\"\n", static_cast<int>(self.size()),
               self.data());
  return 2;
}
