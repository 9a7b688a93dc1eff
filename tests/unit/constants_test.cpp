// The named constants of the public header against the runtime's own tables: the key table, the
// event codes of the windows, their style bits and the message boxes' buttons and icons.
#include "spielkurs/constants.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "conductor/message_boxes.hpp"
#include "platform/keys.hpp"
#include "runtime_fixture.hpp"
#include "state/windows.hpp"

namespace sk {
namespace {

// Every `inline constexpr int kKey... = <decimal>;` of the header, as the header's text has it.
void read_key_constants(std::map<std::string, int>* found) {
  // The header is read as text because C++ cannot list a header's constants; this also finds a
  // constant that no test mentions. If the file doesn't open, the check fails without ending the
  // function, the loop reads nothing and the map stays empty.
  std::ifstream in(std::string(SPIELKURS_PUBLIC_HEADERS) + "/constants.hpp");
  EXPECT_TRUE(in) << "constants.hpp not found";
  const std::string start = "inline constexpr int kKey";
  for (std::string text; std::getline(in, text);) {
    // The search at position 0 matches only at the very start of a line, so an indented or
    // commented-out constant is passed over.
    if (text.rfind(start, 0) != 0) continue;
    const std::size_t eq = text.find(" = "), end = text.find(';');
    // A fatal check leaves only this function, so the caller has to look for it. The last
    // condition guarantees at least one character of value, which keeps the lengths below from
    // wrapping and gives std::stoi something to read.
    ASSERT_TRUE(eq != std::string::npos && end != std::string::npos && eq + 3 < end) << text;
    // The start text has 25 characters, 4 of them "kKey", so the name begins at 21. In "inline
    // constexpr int kKeySpace = 57;" eq is 30 and end 35: the name is the 9 characters from 21,
    // the value the 2 from 33.
    const std::string name = text.substr(start.size() - 4, eq - (start.size() - 4));
    const std::string value = text.substr(eq + 3, end - eq - 3);
    // Without this check std::stoi would read a hexadecimal 0x39 as 0, stopping at the x.
    ASSERT_EQ(value.find_first_not_of("0123456789"), std::string::npos)
        << "not a decimal key code: " << text;
    EXPECT_TRUE(found->emplace(name, std::stoi(value)).second) << name << " twice";
  }
}

// The constant's name for a key of the table: its browser name with "Key", "Digit" and "Arrow"
// taken off (KeyQ is kKeyQ, Digit1 kKey1, ArrowUp kKeyUp).
std::string constant_name(const std::string& web) {
  for (const std::string prefix : {"Digit", "Arrow"}) {
    if (web.rfind(prefix, 0) == 0) return "kKey" + web.substr(prefix.size());
  }
  // Only "Key" and exactly one more character is shortened; a longer name starting with "Key"
  // stays whole.
  if (web.size() == 4 && web.rfind("Key", 0) == 0) return "kKey" + web.substr(3);
  return "kKey" + web;
}

// Checked in both directions: the first loop finds missing names and wrong codes, the second finds
// constants that no row of the table accounts for.
TEST(Constants, EveryKeyOfTheTableHasItsNamedCodeAndNoOtherKeyIsNamed) {
  std::map<std::string, int> header;
  ASSERT_NO_FATAL_FAILURE(read_key_constants(&header));
  std::set<std::string> expected;
  for (const platform::keys::KeyRow& r : platform::keys::table()) {
    // The second places of one physical key have no name of their own.
    if (r.web == nullptr) continue;
    const std::string name = constant_name(r.web);
    expected.insert(name);
    const auto it = header.find(name);
    // Fatal, because the next line dereferences the iterator.
    ASSERT_NE(it, header.end()) << name << " (" << r.web << ") is missing";
    EXPECT_EQ(it->second, r.code) << name;
  }
  for (const auto& [name, code] : header) {
    EXPECT_TRUE(expected.count(name)) << name << " = " << code << " names no key of the table";
  }
  // The text read is the header the compiler reads.
  EXPECT_EQ(header.at("kKeySpace"), kKeySpace);
  EXPECT_EQ(header.at("kKeyEscape"), kKeyEscape);
}

TEST(Constants, EventCodesAndStylesAreTheWindowsOwn) {
  namespace msg = windows::message;
  const std::vector<std::pair<int, int>> events = {
      {kEventSize, windows::kSizeEvent},
      {kEventClose, windows::kCloseEvent},
      {kEventMove, msg::kMove},
      {kEventActivate, msg::kActivate},
      {kEventPaint, msg::kPaint},
      {kEventShowWindow, msg::kShowWindow},
      {kEventSetCursor, msg::kSetCursor},
      {kEventKeyDown, msg::kKeyDown},
      {kEventKeyUp, msg::kKeyUp},
      {kEventChar, msg::kChar},
      {kEventSysKeyDown, msg::kSysKeyDown},
      {kEventSysKeyUp, msg::kSysKeyUp},
      {kEventMouseMove, msg::kMouseMove},
      {kEventLeftButtonDown, msg::kLButtonDown},
      {kEventLeftButtonUp, msg::kLButtonUp},
      {kEventRightButtonDown, msg::kRButtonDown},
      {kEventRightButtonUp, msg::kRButtonUp},
      {kEventMiddleButtonDown, msg::kMButtonDown},
      {kEventMiddleButtonUp, msg::kMButtonUp},
      {kEventMouseWheel, msg::kMouseWheel},
      {kEventSideButtonDown, msg::kXButtonDown},
      {kEventSideButtonUp, msg::kXButtonUp},
      {kEventMouseLeave, msg::kMouseLeave},
  };
  for (const auto& [named, own] : events) EXPECT_EQ(named, own);
  // kStyleSysMenu has no comparison of its own. The sum at the end settles it, since the other two
  // terms are fixed here.
  EXPECT_EQ(static_cast<std::uint32_t>(kStyleMaximizeBox), windows::kStyleMaximizeBox);
  EXPECT_EQ(static_cast<std::uint32_t>(kStyleMinimizeBox), windows::kStyleMinimizeBox);
  EXPECT_EQ(static_cast<std::uint32_t>(kStyleThickFrame), windows::kStyleThickFrame);
  EXPECT_EQ(static_cast<std::uint32_t>(kStyleVisible), windows::kStyleVisible);
  // The course's window flags.
  EXPECT_EQ(kStyleSysMenu + kStyleMinimizeBox + kStyleMaximizeBox, 0xB0000);
}

TEST(Constants, BoxFlagsGiveTheirButtonsAndIcon) {
  // The answers stand in button order: comparing the vectors checks order and number as well as
  // the ids.
  const std::vector<std::pair<int, std::vector<int>>> sets = {
      {kBoxOk, {kAnswerOk}},
      {kBoxOkCancel, {kAnswerOk, kAnswerCancel}},
      {kBoxAbortRetryIgnore, {kAnswerAbort, kAnswerRetry, kAnswerIgnore}},
      {kBoxYesNoCancel, {kAnswerYes, kAnswerNo, kAnswerCancel}},
      {kBoxYesNo, {kAnswerYes, kAnswerNo}},
      {kBoxRetryCancel, {kAnswerRetry, kAnswerCancel}},
      {kBoxCancelTryContinue, {kAnswerCancel, kAnswerTryAgain, kAnswerContinue}},
  };
  for (const auto& [flags, answers] : sets) {
    std::vector<int> ids;
    for (const platform::BoxButton& b : message_boxes::box_for("", "", flags).buttons) {
      ids.push_back(b.id);
    }
    EXPECT_EQ(ids, answers) << "flags " << flags;
  }
  using platform::BoxIcon;
  EXPECT_EQ(message_boxes::box_for("", "", kBoxYesNo + kIconError).icon, BoxIcon::Error);
  // A question has no icon of its own in the result: it gives the same one as kIconInformation.
  EXPECT_EQ(message_boxes::box_for("", "", kIconQuestion).icon, BoxIcon::Information);
  EXPECT_EQ(message_boxes::box_for("", "", kIconWarning).icon, BoxIcon::Warning);
  EXPECT_EQ(message_boxes::box_for("", "", kIconInformation).icon, BoxIcon::Information);
  // Adding an icon flag must leave the button choice alone: still Yes and No.
  EXPECT_EQ(message_boxes::box_for("", "", kBoxYesNo + kIconError).buttons.size(), 2u);
}

using ConstantsInUse = test::RuntimeFixture<>;

TEST_F(ConstantsInUse, KeyboardPushedAnswersKPushedForANamedKey) {
  // The script holds down code 57, so the test passes only if kKeySpace is that code.
  start_runtime("snapshot 1 down 57\n", 32);
  ExamineKeyboard();
  EXPECT_EQ(KeyboardPushed(kKeySpace), kPushed);
  // A key the script doesn't press must give 0, or an answer of kPushed for every key would pass.
  EXPECT_EQ(KeyboardPushed(kKeyEnter), 0);
}

}  // namespace
}  // namespace sk
