// The Spielkurs game runtime: every operation the course programs call, under its own name.
//
// Results follow one rule: non-zero is success, 0 is failure. The runtime owns the display, the
// sprites, the keyboard and the windows; a program never frees them, and the ending (or the end
// of main) gives everything back.
//
// A debug check guards the operations whose misuse the runtime can tell: a misused operation
// stops the program before it runs. The check writes `<file>:<line>: <message>` with the
// program's own file and line on standard error, a second line with what the runtime knows of
// the cause where it knows more, shows the same in a message box, runs the ordinary ending and
// ends the program with exit status 1. These operations take the caller's place as a defaulted
// last argument; programs never pass it themselves.
//
// How a text is read: every text (a title, a message, what PrintText writes) up to its
// terminating zero, a null pointer as an empty text. A valid UTF-8 sequence is one character, so
// "Grüße" in a source file saved as UTF-8 shows Grüße; every other byte is the Windows-1252
// character of that value, so a source saved as Windows-1252 and escapes like `"Gr\xFC\xDF" "e"`
// show Grüße too. No character is a line break on the screen. PrintText's font has the
// characters of Windows-1252; any other character shows as a small box.
//
// Closing the display window, or the desktop asking the program to quit, ends the program: the
// operation that hears of it runs the ordinary ending, and the exit status is 0. A window's close
// button only gives WaitEvent its kEventClose.
#pragma once

#include <cstdint>

#include "spielkurs/caller_place.hpp"
#include "spielkurs/constants.hpp"

// --- Types -------------------------------------------------------------------------------

// A 2D drawing target (the screen's back buffer or a window's client area); 0 is no output.
using SkOutput = std::intptr_t;
// A window handle as OpenAppWindow returns it; 0 is no window.
using SkWindow = std::intptr_t;

// The caller's place, the last parameter of every operation with a debug check.
#define SK_CALLER spielkurs::CallerPlace loc = spielkurs::CallerPlace()

// --- Display, sprites and keyboard -------------------------------------------------------

// Starts the sprite system: a new sprite table of 50 empty slots (sprites loaded before are
// gone), the blending table the effects read, and the video system the display needs.
// Result: 1 when the video system is there, 0 when it is not.
// When: first, before every other sprite or display operation; again to start a new table.
// Checks: none.
int InitSprite();

// Takes the keyboard, so that ExamineKeyboard can read it.
// Result: 1, or 0 when there is no keyboard.
// When: before the first ExamineKeyboard.
// Checks: none.
int InitKeyboard();

// Takes over the whole screen for a display with a back buffer behind it; both are black, and
// the back buffer is the drawing surface. A display that is open already is closed first, with
// its sprites.
// width, height: the size in pixels, each 1 to 32767 (the course's display is 800 x 600).
// depth: bits per pixel: 32 (blue in bits 0 to 7, green 8 to 15, red 16 to 23), 24, 16
//   (red 5, green 6, blue 5 bits), 8 or 4. Sprites are kept in the display's format. At 8 and 4
//   bits a pixel is an index into a fixed palette, and the screen and the captures show the
//   indices through it: at 8 bits 256 colours (twenty fixed colours at 0 to 9 and 246 to 255,
//   black first and white last; a cube of six levels each of red, green and blue, 0 to 255 in
//   steps of 51, at 10 to 225, index 10 + 36 red + 6 green + blue; twenty greys at 226 to 245),
//   at 4 bits the 16 standard colours (black, dark red, dark green, olive, navy, purple, teal,
//   silver, grey, red, green, yellow, blue, magenta, cyan, white). There ClearDisplay fills with
//   the low bits of red x 65536 + green x 256 + blue (ClearDisplay(0, 0, 250) is index 250),
//   copies and keyed copies move the indices (0 is the key), and the effects change nothing.
// title: the display window's title.
// Result: 1 when the display is open; 0 for any depth but 32, 24, 16, 8 and 4, for a size out of
//   range, or without the video system of InitSprite. Nothing of a failed display stays open.
// When: after InitSprite, before loading sprites.
// Checks: none.
int OpenDisplay(int width, int height, int depth, const char* title);

// Fills the whole drawing surface (the back buffer, or the effects buffer inside an effects
// section) with one colour, also while the user is away from the display.
// red, green, blue: 0 to 255 each; a 16-bit display keeps the top 5, 6 and 5 bits of them.
// When: while the display is open.
// Checks:
// - "ClearDisplay needs an open display: call OpenDisplay first."
void ClearDisplay(int red, int green, int blue, SK_CALLER);

// Shows what the program drew: the back buffer becomes the visible picture and the picture shown
// before becomes the back buffer, whose content is then left over from two frames ago. Waits for
// the display's next picture, which paces the program's passes. Gives back a screen output still
// held (ending its drawing) and handles the display window's messages first. While the user is
// away from the display nothing is shown and nothing waits; on the first call after the user is
// back, the display is set up again, every sprite loaded with mode 0 is loaded again from its
// file, and nothing is shown. Afterwards the back buffer is the drawing surface.
// When: while the display is open, once a pass.
// Checks:
// - "PresentFrame needs an open display: call OpenDisplay first."
void PresentFrame(SK_CALLER);

// Takes a snapshot of every key, which KeyboardPushed, KeyWentDown and KeyWentUp answer from
// until the next snapshot. The keys are those of the display window or, in a program of windows,
// of the window in front: a window that opens is in front until another one is activated.
// Result: 1 when a snapshot was taken; 0 while neither the display nor a window of the program is
//   in front (the user is away), when the last snapshot stays.
// When: after InitKeyboard, once a pass before the pass's key tests.
// Checks:
// - "ExamineKeyboard needs the keyboard: call InitKeyboard first."
int ExamineKeyboard(SK_CALLER);

// Whether a key was down at the last snapshot.
// key: a key code, 0 to 255: kKeyEscape (1), kKeyUp (200) and the others of constants.hpp.
// Result: kPushed (128, not 1) when the key was down, 0 when it was up or before the first
//   snapshot.
// When: at any time; after ExamineKeyboard to see the keys.
// Checks:
// - "Key code <key> is out of range: key codes go from 0 to 255."
int KeyboardPushed(int key, SK_CALLER);

// Whether a key went down between the last two snapshots: down at the last one, up at the one
// before it. A pass that calls ExamineKeyboard once sees each press once, however long it is held.
// key: a key code, 0 to 255, as for KeyboardPushed.
// Result: 1 when the key went down, else 0; 0 before the first snapshot, and after an
//   ExamineKeyboard that gave 0 (no new snapshot: nothing changed).
// When: at any time; after ExamineKeyboard to see the keys.
// Checks:
// - "Key code <key> is out of range: key codes go from 0 to 255."
int KeyWentDown(int key, SK_CALLER);

// Whether a key went up between the last two snapshots: up at the last one, down at the one
// before it.
// key: a key code, 0 to 255, as for KeyboardPushed.
// Result: 1 when the key went up, else 0; 0 after an ExamineKeyboard that gave 0.
// When: at any time; after ExamineKeyboard to see the keys.
// Checks:
// - "Key code <key> is out of range: key codes go from 0 to 255."
int KeyWentUp(int key, SK_CALLER);

// The column of the pointer (the mouse, or in the page a touch) at the last snapshot, which
// ExamineKeyboard takes with the keys: in the display's own pixels, 0 to 799 for the course's
// display however the picture is scaled and whatever bars lie beside it; in a program of windows
// in the client area of the window in front.
// Result: the column; -1 while the pointer is outside (also over the bars beside the picture),
//   and before the first snapshot.
// When: at any time; after ExamineKeyboard to see the pointer.
// Checks: none.
int PointerX();

// The row of the pointer at the last snapshot, as PointerX gives its column: 0 to 599 for the
// course's display.
// Result: the row; -1 while the pointer is outside, and before the first snapshot.
// When: at any time; after ExamineKeyboard to see the pointer.
// Checks: none.
int PointerY();

// The pointer's buttons held at the last snapshot.
// Result: the buttons added: 1 the left one (in the page also a touch), 2 the right, 4 the middle
//   one; 0 for none, while the pointer is outside and before the first snapshot.
// When: at any time; after ExamineKeyboard to see the buttons.
// Checks: none.
int PointerButtons();

// The steps the mouse wheel turned between the snapshot before and the last one.
// Result: the steps, positive away from the user, negative towards; 0 after an ExamineKeyboard
//   that gave 0.
// When: at any time; after ExamineKeyboard to see the wheel.
// Checks: none.
int PointerWheel();

// The time since the program started, as the last snapshot saw it: one pass sees one value,
// however long it takes. On the desktop and in the page it is the real time; on the headless
// platform the n-th snapshot sees n * 1000 / 60 (60 passes are one second), and a replayed
// session the times its recording saw.
// Result: milliseconds; 0 before the first snapshot. Wraps after 24 days, like every number.
// When: at any time; after ExamineKeyboard to see the time.
// Checks: none.
int Milliseconds();

// A number by chance, from one generator that gives the same numbers on every platform. A
// program that never calls RandomSeed starts from a seed taken from the clock (on the desktop and
// in the page), from 1 on the headless platform, or from SPIELKURS_SEED; a recorded session keeps
// that seed, so that its replay draws the same numbers.
// maximum: the largest number wanted, 0 to 2147483647.
// Result: a number from 0 to `maximum`, each as likely as the others; RandomNumber(0) is 0.
// When: at any time.
// Checks:
// - "RandomNumber's maximum <maximum> is out of range: it goes from 0 to 2147483647."
int RandomNumber(int maximum, SK_CALLER);

// Starts the generator of RandomNumber again at `seed`: the same seed, the same numbers.
// seed: any number.
// When: at any time.
// Checks: none.
void RandomSeed(int seed);

// Loads an uncompressed BMP file or a PNG file (told apart by their first bytes, not by their
// names) into sprite slot `number`, in the display's pixel format; black (0) is the key colour
// DrawSpriteKeyed leaves out, and so is every PNG pixel whose alpha is below 128. Whatever the slot
// held is released first.
// number: 0 to 10000; a number beyond the table grows it to that number and 50 slots more.
// path: the file, relative to the working directory; `\` and `/` both separate folders.
// mode: 0 keeps the pixels with the display: they are lost when the user switches away and
//   loaded again from the file (by PresentFrame, or by the next draw of the sprite, which then
//   misses one frame). 1 keeps them in the program's memory, never lost: the effects read them.
// Result: 1 when the slot holds the image; 0 when the file cannot be used (neither BMP nor PNG, a
//   compressed BMP, cut short, a BMP depth other than 24 bits or the display's own, wider or
//   higher than 32767 pixels; on an 8- or 4-bit display a PNG without a palette that fits it):
//   then the slot stays empty, on the desktop and in the browser alike. `./kurs inspect <file>`
//   says why a file is refused. On a display of 8 or 4 bits only a BMP file of the display's own
//   depth loads, byte for byte as indices (its own colour table is not read); a 24-bit file is
//   refused there.
// When: while the display is open.
// Checks:
// - "LoadSpriteFile needs an open display: call OpenDisplay first."
// - "Sprite number <number> is out of range: sprite numbers go from 0 to 10000."
// - "Sprite filename not found !" when no file is at `path` (a folder is none); the second line
//   names the path looked for and the working directory.
int LoadSpriteFile(int number, const char* path, int mode, SK_CALLER);

// Copies sprite `number` onto the drawing surface with its top left corner at (x, y), every
// pixel as it is. What lies outside the display is cut off; nothing is drawn while the user is
// away from the display.
// number: a loaded sprite, 0 to 10000.
// x, y: any numbers; the display's top left corner is (0, 0).
// When: while the display is open.
// Checks:
// - "DrawSprite needs an open display: call OpenDisplay first."
// - "Sprite number <number> is out of range: sprite numbers go from 0 to 10000."
// - "#Sprite object not initialized." when the slot holds no image; the second line says why
//   (never loaded, its file could not be used and why, or released with the display).
void DrawSprite(int number, int x, int y, SK_CALLER);

// Like DrawSprite, but leaves out the sprite's black pixels (value 0), so that what lies beneath
// them stays.
// number: a loaded sprite, 0 to 10000.
// x, y: any numbers; the display's top left corner is (0, 0).
// When: while the display is open.
// Checks:
// - "DrawSpriteKeyed needs an open display: call OpenDisplay first."
// - "Sprite number <number> is out of range: sprite numbers go from 0 to 10000."
// - "#Sprite object not initialized." when the slot holds no image; the second line says why.
void DrawSpriteKeyed(int number, int x, int y, SK_CALLER);

// Releases every sprite, the effects buffer, the display and the video system of InitSprite, and
// gives the screen back to the desktop.
// When: at the end, before CloseKeyboard (the frame's ending calls both); a new display needs
//   InitSprite again.
// Checks: none.
void CloseDisplay();

// Gives the keyboard back.
// When: at the end, after CloseDisplay.
// Checks: none.
void CloseKeyboard();

// --- Message boxes -----------------------------------------------------------------------

// Shows a message box and waits until the user dismisses it (a button, Enter, Escape or the
// close button of its title bar). Where no box can be shown (no desktop), writes
// `<title>: <text>` on standard error instead.
// title: the text of the title bar.
// text: the text of the box; a line break starts a new line.
// flags: one set of buttons plus at most one icon: kBoxOk (0, one OK button), kBoxOkCancel,
//   kBoxAbortRetryIgnore, kBoxYesNoCancel, kBoxYesNo, kBoxRetryCancel, kBoxCancelTryContinue;
//   kIconError, kIconQuestion, kIconWarning, kIconInformation. Other bits change nothing.
// Result: the button that dismissed the box (kAnswerOk 1, kAnswerCancel 2, ... kAnswerContinue
//   11), or 0 when no box could be shown. Escape and the close button count as Cancel where the
//   box has it, else as No (kBoxYesNo), Ignore (kBoxAbortRetryIgnore) or OK (kBoxOk).
// When: at any time, also before InitSprite and without a display.
// Checks: none.
int ShowMessage(const char* title, const char* text, int flags);

// --- Collision test and 2D drawing -------------------------------------------------------

// Whether two sprites placed at two points touch: their rectangles overlap or meet along an edge
// or at a corner. Only the sizes count, not the pixels; the sprites need not be drawn.
// sprite1, sprite2: loaded sprites, 0 to 10000; the same number may be given twice.
// x1, y1, x2, y2: the top left corners the sprites are placed at; any numbers.
// Result: 1 when they touch, 0 when there is a gap of one pixel or more.
// When: at any time the two sprites are loaded.
// Checks:
// - "Sprite number <number> is out of range: sprite numbers go from 0 to 10000."
// - "#Sprite object not initialized." when a slot holds no image; the second line says why.
int SpritesTouch(int sprite1, int x1, int y1, int sprite2, int x2, int y2, SK_CALLER);

// An output for 2D drawing on the back buffer, for BeginDrawing: PrintText, PenColor, FillCircle
// and FillBox work on it as on a window's output. It holds the back buffer's drawing context
// until its drawing ends (EndDrawing) or the next PresentFrame.
// Result: the output; 0 while an earlier ScreenOutput still holds the context, or while the
//   display's surfaces are lost (the user is away).
// When: while the display is open.
// Checks:
// - "ScreenOutput needs an open display: call OpenDisplay first."
SkOutput ScreenOutput(SK_CALLER);

// Starts 2D drawing on an output, after ending the drawing still open. The drawing colour is
// black, the text position the output's top left corner, and text is written in the drawing
// colour on a white box (the text settings SetTextColor and the others change that until the
// drawing ends).
// output: from ScreenOutput or WindowOutput.
// Result: non-zero when drawing can begin; 0 when the output's window has closed since.
// When: after ScreenOutput or WindowOutput; end the drawing before drawing sprites.
// Checks:
// - "The specified output is NULL (0 value)." for 0; the second line says why the last
//   ScreenOutput gave 0 (its context still held by an earlier ScreenOutput, named by its line,
//   or the display's surfaces lost while the user was away).
// - "BeginDrawing was given a window handle, not an output: pass WindowOutput() instead."
// - "The value given to BeginDrawing is not an output: pass ScreenOutput() or WindowOutput()."
// - "This screen output's context was given back already (by EndDrawing or a page flip): ask
//   ScreenOutput() for a new one."
// - "This screen output's drawing was still open, and BeginDrawing ended it first: call
//   EndDrawing, then ScreenOutput() again."
std::intptr_t BeginDrawing(SkOutput output, SK_CALLER);

// Writes a text at the text position, in the drawing colour on a white box 16 pixels high and 8
// pixels wide for each character, and moves the position on to the text's end, so that the next
// PrintText continues the line. What runs past the output's right edge (or any other) is cut
// off there: a text never goes on in a next line.
// text: the text, read as the header comment says (UTF-8, or Windows-1252 bytes).
// Result: 1.
// When: between BeginDrawing and EndDrawing.
// Checks:
// - "There is no current 2D drawing object."
int PrintText(const char* text, SK_CALLER);

// Moves the text position: the next PrintText writes its first character's cell with its top
// left corner at (x, y), and the position moves on from there as PrintText says.
// x, y: any numbers; the output's top left corner is (0, 0).
// When: between BeginDrawing and EndDrawing; the position lasts until the drawing ends.
// Checks:
// - "There is no current 2D drawing object."
void SetTextPosition(int x, int y, SK_CALLER);

// Sets the colour of the following texts' glyphs, apart from the drawing colour: after it,
// PenColor changes the shapes' colour only.
// red, green, blue: 0 to 255 each.
// When: between BeginDrawing and EndDrawing; the colour lasts until the drawing ends (BeginDrawing
//   writes texts in the drawing colour again).
// Checks:
// - "There is no current 2D drawing object."
void SetTextColor(int red, int green, int blue, SK_CALLER);

// Sets the colour of the box the following texts are written on (white after BeginDrawing).
// red, green, blue: 0 to 255 each.
// When: between BeginDrawing and EndDrawing; the colour lasts until the drawing ends.
// Checks:
// - "There is no current 2D drawing object."
void SetTextBackground(int red, int green, int blue, SK_CALLER);

// Whether the following texts leave their box out: with 1 only the glyphs' pixels are drawn and
// what lies between them stays; with 0 (after BeginDrawing) they are written on their box.
// on: 1 for transparent text, 0 for text on its box; any other non-zero number acts as 1.
// When: between BeginDrawing and EndDrawing; the setting lasts until the drawing ends.
// Checks:
// - "There is no current 2D drawing object."
void SetTextTransparent(int on, SK_CALLER);

// Ends the open drawing: a screen output's context goes back to the back buffer, and a window
// shows what was drawn on it. Does nothing without an open drawing.
// When: after the drawing, before drawing sprites or PresentFrame.
// Checks: none.
void EndDrawing();

// --- Sound -------------------------------------------------------------------------------

// Loads a WAV file into sound slot `number`, converted to the output's 48000 Hz stereo. A sound
// playing from the slot plays on to its end.
// number: 0 to 255.
// path: the file, relative to the working directory; `\` and `/` both separate folders. 8- or
//   16-bit PCM, mono or stereo, at any rate from 1000 to 384000 Hz, at most five minutes long.
// Result: 1 when the slot holds the sound; 0 when the file cannot be used (not a WAV file, not
//   PCM, another sample size, more channels, cut short, too long): then the slot is empty.
// When: at any time; sounds play as the display's passes go (PresentFrame).
// Checks:
// - "Sound number <number> is out of range: sound numbers go from 0 to 255."
// - "Sprite filename not found !" when no file is at `path` (a folder is none), as for
//   LoadSpriteFile; the second line names the path looked for and the working directory.
int LoadSound(int number, const char* path, SK_CALLER);

// Starts sound `number` from its beginning, beside the sounds playing (the same one may play
// several times over itself): they are added up and clipped. Up to 16 sounds play at once; a
// 17th makes the one that started first stop. The sound begins with the pass's sound, which
// the next PresentFrame hands on: exactly at that pass's first sample. Where there is no sound
// device, nothing is heard (one line on standard error says so, once).
// number: a loaded sound, 0 to 255.
// When: at any time after LoadSound.
// Checks:
// - "Sound number <number> is out of range: sound numbers go from 0 to 255."
// - "Sound number <number> holds no sound." when the slot is empty; the second line says why
//   (never loaded, or its file could not be used and why).
void PlaySound(int number, SK_CALLER);

// Stops every sound playing.
// When: at any time.
// Checks: none.
void StopSounds();

// --- Software effects --------------------------------------------------------------------

// Opens an effects section: the effects buffer, an off-screen picture of the display's size made
// on first need and never cleared, becomes the drawing surface.
// Result: 1; 0 when the buffer cannot be made or no display is open, and the drawing surface
//   stays the back buffer.
// When: while the display is open, once a pass, before EndEffects.
// Checks: none.
int BeginEffects();

// Closes the effects section: copies the whole effects buffer onto the back buffer, which is the
// drawing surface again. Does nothing without an open section.
// When: after BeginEffects, before PresentFrame.
// Checks: none.
void EndEffects();

// Blends sprite `number` onto the drawing surface at (x, y): each of its pixels that is not black
// is mixed with the pixel beneath, the sprite weighted by `strength` and the surface by 256 -
// strength; black pixels leave the surface as it is. Cut off at the display's edges; works at
// depths 32 and 16 only.
// number: a loaded sprite; mode 1 keeps it readable while the user is away. A number or slot
//   that holds no image draws nothing, and so does a mode-0 sprite lost with the display.
// x, y: any numbers; the display's top left corner is (0, 0).
// strength: 1 (barely visible) to 255 (almost opaque); less acts as 1, more as 255, and
//   kEvenMix (-1) mixes sprite and surface half and half.
// When: while the display is open, inside or outside an effects section.
// Checks: none.
void DrawSpriteFaded(int number, int x, int y, int strength);

// Adds a colour to every pixel of a rectangle of the drawing surface, each channel stopping at
// its maximum. Cut off at the display's edges; works at depths 32 and 16 only.
// x, y: the rectangle's top left corner; any numbers.
// width, height: its size in pixels; 0 or less changes nothing.
// red, green, blue: the amounts added, 0 to 255 each; larger amounts fill the channel, and a
//   negative amount takes away, down to 0.
// When: while the display is open, inside or outside an effects section.
// Checks: none.
void TintArea(int x, int y, int width, int height, int red, int green, int blue);

// --- Windows -----------------------------------------------------------------------------

// Opens a desktop window under `number`, closing a window already open under it. The new window
// is the current window, and a size event (kEventSize) is waiting for the first WaitEvent.
// number: 0 to 4999.
// x, y: the window's outer top left corner on the desktop.
// width, height: its outer size, title bar and frame included; the client area is 16 pixels
//   narrower and 39 pixels lower.
// flags: style bits added together: kStyleMinimizeBox, kStyleMaximizeBox, kStyleThickFrame (a
//   frame that can be dragged), kStyleSysMenu; the course uses 0xB0000. Other bits change
//   nothing.
// title: the text of the title bar.
// Result: the window's handle (non-zero), or 0 when it could not be opened; then there is no
//   current window.
// When: at any time.
// Checks:
// - "Window number <number> is out of range: window numbers go from 0 to 4999."
SkWindow OpenAppWindow(int number, int x, int y, int width, int height, int flags,
                       const char* title, SK_CALLER);

// Waits, without using the processor, for the next event of the program's windows and handles
// it: a repaint clears the repainted part to the window's background colour, and a close request
// leaves the window open (closing it is the program's business).
// Result: the event's code: kEventSize (12500) when a window changed its size (its opening
//   included), kEventClose (16) for a close request, kEventNone (0) for an event of no window of
//   the program or the Tab key, and otherwise the kEvent... number of the event (kEventPaint,
//   kEventKeyDown, kEventMouseMove, ...).
// When: after OpenAppWindow.
// Checks:
// - "There is no current Window."
int WaitEvent(SK_CALLER);

// An output for 2D drawing on the current window's client area, for BeginDrawing; (0, 0) is the
// client area's top left corner.
// Result: the output (non-zero).
// When: after OpenAppWindow.
// Checks:
// - "There is no current Window."
SkOutput WindowOutput(SK_CALLER);

// Sets the colour of the following texts, circles, boxes and lines of the open drawing, on a
// window's output or the screen's (ScreenOutput) alike; of the texts only until SetTextColor gives
// them their own.
// red, green, blue: 0 to 255 each.
// When: between BeginDrawing and EndDrawing.
// Checks:
// - "There is no current 2D drawing object."
void PenColor(int red, int green, int blue, SK_CALLER);

// Fills a circle in the drawing colour: the disc in the square from (x - radius, y - radius) to
// (x + radius - 1, y + radius - 1), cut off at the output's edges; on a window's output or the
// screen's (ScreenOutput) alike.
// x, y: its centre.
// radius: in pixels; 0 or less draws nothing.
// When: between BeginDrawing and EndDrawing.
// Checks:
// - "There is no current 2D drawing object."
void FillCircle(int x, int y, int radius, SK_CALLER);

// Fills a rectangle in the drawing colour: columns x to x + width - 1, rows y to y + height - 1,
// cut off at the output's edges; on a window's output or the screen's (ScreenOutput) alike.
// x, y: its top left corner.
// width, height: its size in pixels; 0 or less draws nothing.
// When: between BeginDrawing and EndDrawing.
// Checks:
// - "There is no current 2D drawing object."
void FillBox(int x, int y, int width, int height, SK_CALLER);

// Draws a line in the drawing colour from (x1, y1) to (x2, y2), both ends included: one pixel for
// each column, or for each row where the line is steeper than 45 degrees, the nearest to the
// exact line. Cut off at the output's edges; the ends may lie anywhere.
// x1, y1, x2, y2: any numbers; the same point twice draws that one pixel.
// When: between BeginDrawing and EndDrawing.
// Checks:
// - "There is no current 2D drawing object."
void DrawLine(int x1, int y1, int x2, int y2, SK_CALLER);

// Draws the outline of the rectangle FillBox fills with the same numbers, in the drawing colour:
// its pixels that touch the outside at a side (rows y and y + height - 1, columns x and
// x + width - 1), one pixel wide. Cut off at the output's edges.
// x, y: its top left corner.
// width, height: its size in pixels; 0 or less draws nothing.
// When: between BeginDrawing and EndDrawing.
// Checks:
// - "There is no current 2D drawing object."
void DrawBox(int x, int y, int width, int height, SK_CALLER);

// Draws the outline of the disc FillCircle fills with the same numbers, in the drawing colour:
// those of its pixels that have a neighbour to the left, right, top or bottom outside the disc.
// Cut off at the output's edges.
// x, y: its centre.
// radius: in pixels; 0 or less draws nothing.
// When: between BeginDrawing and EndDrawing.
// Checks:
// - "There is no current 2D drawing object."
void DrawCircle(int x, int y, int radius, SK_CALLER);

#undef SK_CALLER
