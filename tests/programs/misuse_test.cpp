// The debug checks, met by a learner's own program: each names the mistake, the file and the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "support.hpp"

namespace sk::test {
namespace {

// The line of the misuse program that carries "fires: <name>".
int line_of(const std::string& name) {
  // If the source cannot be opened, the loop reads nothing and the failure below reports the
  // marker as missing.
  std::ifstream in(SPIELKURS_MISUSE_SOURCE);
  std::string text;
  // Counting starts at 1, as compilers number lines, so the result can be compared directly with
  // the line the program prints.
  for (int line = 1; std::getline(in, text); ++line) {
    // The marker must be the very end of the line: even a trailing blank hides it. The first match
    // wins, so each name should be marked once.
    if (text.ends_with("// fires: " + name)) return line;
  }
  ADD_FAILURE() << "no line marked \"fires: " << name << "\"";
  return 0;
}

// A working folder with one good image, one that replaces it, and one that is cut short.
void fill_files(const TempDir& dir) {
  // The sizes and colours here are what the Recovery tests read back pixel by pixel; change them
  // together.
  write_bmp(dir / "files/bild.bmp", solid(4, 4, 0x00FF00));
  write_bmp(dir / "files/neu.bmp", solid(6, 3, 0xFF0000));
  // The stream is a temporary, closed at the end of this statement, so the file is on disk before
  // a program starts. It ends inside the BMP header, which the "file cut short inside its header"
  // details depend on.
  std::ofstream(dir / "files/kaputt.bmp", std::ios::binary) << "BM\x10\0\0\0";
}

// One row is one program run. A new row needs a program named misuse_<name> and a line in
// misuse.cpp ending in its marker.
struct Misuse {
  const char* name;
  const char* message;  // the whole message, or its start
};

// Messages are compared as prefixes, so a row may stop early, as load_above does. Rows with "\n  "
// also pin the start of the indented second line.
const Misuse kMisuses[] = {
    {"sprite_above", "Sprite number 10001 is out of range: sprite numbers go from 0 to 10000."},
    {"sprite_below", "Sprite number -1 is out of range: sprite numbers go from 0 to 10000."},
    {"load_above", "Sprite number 10001 is out of range"},
    {"empty_slot", "#Sprite object not initialized."},
    {"broken_file_then_draw", "#Sprite object not initialized."},
    {"touch_empty", "#Sprite object not initialized."},
    {"load_missing", "Sprite filename not found !"},
    {"load_folder", "Sprite filename not found !"},
    {"begin_drawing_zero", "The specified output is NULL (0 value)."},
    {"print_without_drawing", "There is no current 2D drawing object."},
    {"wait_without_window", "There is no current Window."},
    {"text_position_without_drawing", "There is no current 2D drawing object."},
    {"text_transparent_without_drawing", "There is no current 2D drawing object."},
    {"line_without_drawing", "There is no current 2D drawing object."},
    {"circle_without_drawing", "There is no current 2D drawing object."},
    {"key_went_down_out_of_range", "Key code -1 is out of range: key codes go from 0 to 255."},
    {"key_went_up_out_of_range", "Key code 300 is out of range"},
    {"random_number_negative",
     "RandomNumber's maximum -1 is out of range: it goes from 0 to 2147483647."},
    {"sound_out_of_range", "Sound number 256 is out of range: sound numbers go from 0 to 255."},
    {"sound_missing", "Sprite filename not found !\n  Looked for \"files/fehlt.wav\""},
    {"play_never_loaded", "Sound number 3 holds no sound.\n  It was never loaded"},
    {"play_refused", "Sound number 7 holds no sound.\n  Its file \"files/kaputt.bmp\": not a WAV"},
    {"key_out_of_range", "Key code 256 is out of range"},
    {"examine_without_keyboard", "ExamineKeyboard needs the keyboard"},
    {"clear_before_open", "ClearDisplay needs an open display"},
    {"draw_before_open", "DrawSprite needs an open display"},
    {"present_after_close", "PresentFrame needs an open display"},
    {"load_after_close", "LoadSpriteFile needs an open display"},
};

TEST(Misuse, EachCheckStopsAtTheCallersLineWithStatusOne) {
  // Every row runs in its own process and its own folder, so nothing a program does to its files
  // reaches the next row.
  for (const Misuse& m : kMisuses) {
    SCOPED_TRACE(m.name);
    TempDir dir;
    fill_files(dir);
    const RunResult r = run_program(tool("misuse_") + m.name, dir.path(), "");
    // The place is looked up at run time, so lines may be added to misuse.cpp without touching the
    // table.
    const std::string where = "tests/misuse/misuse.cpp:" + std::to_string(line_of(m.name));
    EXPECT_EQ(r.status, 1) << r.err;
    // rfind with position 0 tests "starts with": the message must be the first thing on standard
    // error, with no output ahead of it.
    EXPECT_EQ(r.err.rfind(where + ": " + m.message, 0), 0u) << r.err;
    // The same place in the box the user sees, and nothing else shown.
    ASSERT_EQ(r.message_boxes.size(), 1u) << r.err;
    // Index 0 is valid because the ASSERT above leaves the whole test, remaining rows included,
    // unless exactly one box was shown.
    EXPECT_NE(r.message_boxes[0].find("Line " + std::to_string(line_of(m.name)) +
                                      " of tests/misuse/misuse.cpp"),
              std::string::npos)
        << r.message_boxes[0];
  }
}

// The user switches away after pass 2 and back after pass 4; the flip of pass 5 recovers.
constexpr const char* kSwitchAwayAndBack = "snapshot 2 focus-lost\nsnapshot 4 focus-back\n";

// Splits at newlines and drops them. A newline at the end adds no empty last element, and an empty
// text gives an empty list.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Every "<dir>" of `text` as the working folder.
std::string in_folder(std::string text, const std::filesystem::path& dir) {
  // canonical resolves symbolic links, so the expected text holds the folder's real path. It
  // throws if the folder does not exist, so call this while the TempDir is alive.
  const std::string folder = std::filesystem::canonical(dir).string();
  // Each search starts again at the front, so the loop ends only because the inserted path does
  // not itself contain "<dir>".
  for (std::size_t at; (at = text.find("<dir>")) != std::string::npos;) {
    // 5 is the length of "<dir>".
    text.replace(at, 5, folder);
  }
  return text;
}

TEST(Misuse, TheSecondLineSaysWhatTheRuntimeKnows) {
  struct Case {
    // Chooses the program to run. It is separate from the marker because two programs can stop at
    // the same source line, as the two file_..._before_recovery cases do.
    const char* name;
    const char* fires;  // the line marked "fires: <fires>"
    // Handed to run_program as its script; empty where the mistake needs no outside event.
    const char* script;
    const char* message;
    // An "@" stands for the number of the marked line; only screen_output_while_away uses it.
    const char* detail;  // "<dir>" is the working folder
  };
  const Case cases[] = {
      {"load_missing", "load_missing", "", "Sprite filename not found !",
       "Looked for \"files/fehlt.bmp\" from the working directory <dir>: there is no such file."},
      {"load_from_missing_folder", "load_from_missing_folder", "", "Sprite filename not found !",
       "Looked for \"bilder/fehlt.bmp\" (written \"bilder\\fehlt.bmp\") from the working "
       "directory <dir>: there is no such file, nor a folder \"bilder\"."},
      {"load_folder", "load_folder", "", "Sprite filename not found !",
       "Looked for \"files\" from the working directory <dir>: that is a folder, not a file."},
      {"empty_slot", "empty_slot", "", "#Sprite object not initialized.",
       "Sprite 7 was never loaded: LoadSpriteFile(7, ...) gives it an image."},
      {"broken_file_then_draw", "broken_file_then_draw", "", "#Sprite object not initialized.",
       "Sprite 3 holds no image: its file \"files/kaputt.bmp\" could not be used (file cut short "
       "inside its header); ./kurs inspect <dir>/files/kaputt.bmp says more."},
      {"sprite_released", "sprite_released", "", "#Sprite object not initialized.",
       "Sprite 0 was released with the display (by CloseDisplay, or by an OpenDisplay that "
       "opened it anew): load \"files/bild.bmp\" again after OpenDisplay."},
      {"file_gone_before_recovery", "file_changed_before_recovery", kSwitchAwayAndBack,
       "#Sprite object not initialized.",
       "Sprite 0 holds no image: loading \"files/bild.bmp\" again after the display came back "
       "failed (the file is no longer there)."},
      {"file_broken_before_recovery", "file_changed_before_recovery", kSwitchAwayAndBack,
       "#Sprite object not initialized.",
       "Sprite 0 holds no image: loading \"files/bild.bmp\" again after the display came back "
       "failed (file cut short inside its header); ./kurs inspect <dir>/files/bild.bmp says "
       "more."},
      {"begin_drawing_zero", "begin_drawing_zero", "", "The specified output is NULL (0 value).",
       "No output gave this 0: ScreenOutput() and WindowOutput() give outputs, and a variable "
       "that was never set holds 0."},
      {"screen_output_while_away", "screen_output_while_away", kSwitchAwayAndBack,
       "The specified output is NULL (0 value).",
       "The last ScreenOutput() (line @) gave 0: the display's surfaces were lost while the "
       "program was away, and the next PresentFrame() brings them back."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fill_files(dir);
    const RunResult r = run_program(tool("misuse_") + c.name, dir.path(), c.script);
    const int line = line_of(c.fires);
    std::string detail = in_folder(c.detail, dir.path());
    if (const std::size_t at = detail.find('@'); at != std::string::npos) {
      detail.replace(at, 1, std::to_string(line));
    }
    EXPECT_EQ(r.status, 1) << r.err;
    const std::string first = "tests/misuse/misuse.cpp:" + std::to_string(line) + ": " + c.message;
    // Unlike the table above, this compares the whole second line: the newline at the end rejects
    // any further words after the detail.
    EXPECT_EQ(r.err.rfind(first + "\n  " + detail + "\n", 0), 0u) << r.err;
    // The box says the same, its second line broken at blanks to keep the box narrow (the
    // headless platform writes its whole text).
    ASSERT_EQ(r.message_boxes.size(), 1u) << r.err;
    // The box is looked up inside standard error. Its opening "text=" and "Line N of" tell it
    // apart from the plain message, which has already appeared at the top.
    const std::size_t box = r.err.find("text=\"Line " + std::to_string(line) +
                                       " of tests/misuse/misuse.cpp:\n" + c.message + "\n");
    ASSERT_NE(box, std::string::npos) << r.err;
    // Searching from the start of the box skips the earlier copy of the message. The newline after
    // it ends the message line, so the detail begins one character later.
    const std::size_t from = r.err.find('\n', r.err.find(c.message, box)) + 1;
    // The detail ends at the blank line before the closing sentence, whose final quote also ends
    // the logged text.
    const std::size_t to = r.err.find("\n\nThe program ends here.\"", from);
    ASSERT_NE(to, std::string::npos) << r.err;
    std::string shown = r.err.substr(from, to - from);
    // 72 characters is the widest line the box may have.
    for (const std::string& l : lines(shown)) EXPECT_LE(l.size(), 72u) << l;
    // Each break took the place of one blank, so turning newlines back into blanks must give the
    // detail exactly. A lost or doubled blank would show up here.
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    EXPECT_EQ(shown, detail);
  }
}

TEST(Misuse, AZeroOutputFromAHeldScreenNamesTheScreenOutputHoldingIt) {
  TempDir dir;
  const RunResult r = run_program(tool("misuse_screen_output_twice"), dir.path(), "");
  const int fires = line_of("screen_output_twice");
  const std::string first = "tests/misuse/misuse.cpp:" + std::to_string(fires) +
                            ": The specified output is NULL (0 value).";
  // The holding ScreenOutput stands on the line before.
  const std::string detail =
      "The last ScreenOutput() (line " + std::to_string(fires) +
      ") gave 0: the screen's drawing context was still held by the ScreenOutput() of line " +
      std::to_string(fires - 1) +
      ", whose drawing had not ended; call EndDrawing() before asking "
      "again.";
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err.rfind(first + "\n  " + detail + "\n", 0), 0u) << r.err;
}

TEST(Misuse, ACheckWhoseMessageBoxCannotBeShownStillEndsTheProgram) {
  TempDir dir;
  fill_files(dir);
  // The platform answers 0: no box could be shown. The line on standard error remains.
  const RunResult r = run_program(tool("misuse_empty_slot"), dir.path(), "message 0\n");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("tests/misuse/misuse.cpp:" + std::to_string(line_of("empty_slot")) +
                       ": #Sprite object not initialized."),
            std::string::npos)
      << r.err;
  // The logged answer shows that the box was really asked for and refused, not skipped.
  EXPECT_NE(r.err.find("-> 0"), std::string::npos) << r.err;
}

TEST(Misuse, KeyboardPushedBeforeTheFirstSnapshotAnswersUp) {
  TempDir dir;
  const RunResult r =
      run_program(tool("misuse_key_before_examine"), dir.path(), "snapshot 1 down 1\n");
  // This program must run to its end: a check that fired would give status 1 and a box, as in the
  // tests above.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.message_boxes.empty()) << r.err;
}

TEST(Recovery, ASpriteWhoseFileWentOrBrokeIsEmptyAndTheNextDrawSaysSo) {
  for (const char* name : {"file_gone_before_recovery", "file_broken_before_recovery"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    fill_files(dir);
    // The environment variable names the folder for the captured frames, which are read back
    // below.
    const RunResult r = run_program(tool("misuse_") + name, dir.path(), kSwitchAwayAndBack,
                                    {{"SPIELKURS_CAPTURE", (dir / "out").string()}});
    EXPECT_EQ(r.status, 1) << r.err;
    const std::string where =
        "tests/misuse/misuse.cpp:" + std::to_string(line_of("file_changed_before_recovery"));
    // Only the first line is compared here; the reason that follows differs between the two
    // programs and is pinned in the table of details above.
    EXPECT_EQ(r.err.rfind(where + ": #Sprite object not initialized.", 0), 0u) << r.err;
    // Before the switch both sprites were on the screen.
    const Surface before = read_capture(dir / "out/frame-000002.png");
    EXPECT_EQ(get_pixel(before.view(), 0, 0), 0x00FF00u);
    EXPECT_EQ(get_pixel(before.view(), 100, 0), 0x00FF00u);
  }
}

TEST(Recovery, ASpriteWhoseFileWasReplacedComesBackAsTheNewPicture) {
  TempDir dir;
  fill_files(dir);
  const RunResult r = run_program(tool("misuse_file_replaced_before_recovery"), dir.path(),
                                  std::string(kSwitchAwayAndBack) + "snapshot 8 down 1\n",
                                  {{"SPIELKURS_CAPTURE", (dir / "out").string()}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.message_boxes.empty()) << r.err;
  const Surface last = read_capture(dir / "out/final.png");
  EXPECT_EQ(get_pixel(last.view(), 0, 0), 0xFF0000u);  // the new picture, 6 x 3
  // A 6 x 3 picture at the origin covers x 0 to 5 and y 0 to 2, so this is its last pixel and the
  // next two points lie just outside it.
  EXPECT_EQ(get_pixel(last.view(), 5, 2), 0xFF0000u);
  EXPECT_EQ(get_pixel(last.view(), 6, 0), 0u);
  // The old 4 x 4 picture covered this point, so black here also shows that nothing of it was left
  // behind.
  EXPECT_EQ(get_pixel(last.view(), 0, 3), 0u);
  EXPECT_EQ(get_pixel(last.view(), 100, 0), 0x00FF00u);  // mode 1: the old picture, kept
  // The last pixel of the 4 x 4 picture drawn at x 100: 100 + 3 across, 3 down.
  EXPECT_EQ(get_pixel(last.view(), 103, 3), 0x00FF00u);
}

}  // namespace
}  // namespace sk::test
