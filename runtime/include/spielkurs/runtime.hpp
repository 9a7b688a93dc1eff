// The Spielkurs game runtime: every operation the course programs call, under its own name.
//
// Results follow one rule: non-zero is success, 0 is failure. Operations that the debug checks
// guard take the caller's source location as a defaulted last argument, so that a misuse is
// reported with the program's own file and line; programs never pass it themselves.
#pragma once

#include <cstdint>
#include <source_location>

#include "spielkurs/constants.hpp"

// A 2D drawing target (the screen's back buffer or a window's client area); 0 is no output.
using SkOutput = std::intptr_t;
// A window handle as OpenAppWindow returns it; 0 is no window.
using SkWindow = std::intptr_t;

#define SK_CALLER std::source_location loc = std::source_location::current()

// --- Display, sprites and keyboard -------------------------------------------------------
int InitSprite();
int InitKeyboard();
int OpenDisplay(int width, int height, int depth, const char* title);
void ClearDisplay(int red, int green, int blue, SK_CALLER);
void PresentFrame(SK_CALLER);
int ExamineKeyboard(SK_CALLER);
int KeyboardPushed(int key, SK_CALLER);
int LoadSpriteFile(int number, const char* path, int mode, SK_CALLER);
void DrawSprite(int number, int x, int y, SK_CALLER);
void DrawSpriteKeyed(int number, int x, int y, SK_CALLER);
void CloseDisplay();
void CloseKeyboard();

// --- Message boxes -----------------------------------------------------------------------
int ShowMessage(const char* title, const char* text, int flags);

// --- Collision test and 2D drawing -------------------------------------------------------
int SpritesTouch(int sprite1, int x1, int y1, int sprite2, int x2, int y2, SK_CALLER);
SkOutput ScreenOutput(SK_CALLER);
std::intptr_t BeginDrawing(SkOutput output, SK_CALLER);
int PrintText(const char* text, SK_CALLER);
void EndDrawing();

// --- Software effects --------------------------------------------------------------------
int BeginEffects();
void EndEffects();
void DrawSpriteFaded(int number, int x, int y, int strength);
void TintArea(int x, int y, int width, int height, int red, int green, int blue);

// --- Windows -----------------------------------------------------------------------------
SkWindow OpenAppWindow(int number, int x, int y, int width, int height, int flags,
                       const char* title, SK_CALLER);
int WaitEvent(SK_CALLER);
SkOutput WindowOutput(SK_CALLER);
void PenColor(int red, int green, int blue, SK_CALLER);
void FillCircle(int x, int y, int radius, SK_CALLER);
void FillBox(int x, int y, int width, int height, SK_CALLER);

#undef SK_CALLER
