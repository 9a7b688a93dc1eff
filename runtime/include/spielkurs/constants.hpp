// Named numbers for the runtime's operations: key codes, event codes, window styles, box flags.
//
// runtime.hpp includes this header; the numbers are the ones the operations take and give, so
// `KeyboardPushed(kKeySpace)` and `KeyboardPushed(57)` are the same test.
#pragma once

// --- Key codes (KeyboardPushed) ----------------------------------------------------------
// The keyboard snapshot numbers a key by its place on the keyboard, not by what it types: kKeyZ
// is the key right of the left Shift key, which types Y on a German keyboard. Codes go from 0
// to 255; a code without a name here belongs to no key of a real keyboard.

// What KeyboardPushed answers for a key that is down (0 for one that is up).
inline constexpr int kPushed = 128;

// Main block, row by row.
inline constexpr int kKeyEscape = 1;
inline constexpr int kKey1 = 2;
inline constexpr int kKey2 = 3;
inline constexpr int kKey3 = 4;
inline constexpr int kKey4 = 5;
inline constexpr int kKey5 = 6;
inline constexpr int kKey6 = 7;
inline constexpr int kKey7 = 8;
inline constexpr int kKey8 = 9;
inline constexpr int kKey9 = 10;
inline constexpr int kKey0 = 11;
inline constexpr int kKeyMinus = 12;
inline constexpr int kKeyEqual = 13;
inline constexpr int kKeyBackspace = 14;
inline constexpr int kKeyTab = 15;
inline constexpr int kKeyQ = 16;
inline constexpr int kKeyW = 17;
inline constexpr int kKeyE = 18;
inline constexpr int kKeyR = 19;
inline constexpr int kKeyT = 20;
inline constexpr int kKeyY = 21;
inline constexpr int kKeyU = 22;
inline constexpr int kKeyI = 23;
inline constexpr int kKeyO = 24;
inline constexpr int kKeyP = 25;
inline constexpr int kKeyBracketLeft = 26;
inline constexpr int kKeyBracketRight = 27;
inline constexpr int kKeyEnter = 28;
inline constexpr int kKeyControlLeft = 29;
inline constexpr int kKeyA = 30;
inline constexpr int kKeyS = 31;
inline constexpr int kKeyD = 32;
inline constexpr int kKeyF = 33;
inline constexpr int kKeyG = 34;
inline constexpr int kKeyH = 35;
inline constexpr int kKeyJ = 36;
inline constexpr int kKeyK = 37;
inline constexpr int kKeyL = 38;
inline constexpr int kKeySemicolon = 39;
inline constexpr int kKeyQuote = 40;
inline constexpr int kKeyBackquote = 41;
inline constexpr int kKeyShiftLeft = 42;
inline constexpr int kKeyBackslash = 43;
inline constexpr int kKeyZ = 44;
inline constexpr int kKeyX = 45;
inline constexpr int kKeyC = 46;
inline constexpr int kKeyV = 47;
inline constexpr int kKeyB = 48;
inline constexpr int kKeyN = 49;
inline constexpr int kKeyM = 50;
inline constexpr int kKeyComma = 51;
inline constexpr int kKeyPeriod = 52;
inline constexpr int kKeySlash = 53;
inline constexpr int kKeyShiftRight = 54;
inline constexpr int kKeyAltLeft = 56;
inline constexpr int kKeySpace = 57;
inline constexpr int kKeyCapsLock = 58;
inline constexpr int kKeyIntlBackslash = 86;
inline constexpr int kKeyControlRight = 157;
inline constexpr int kKeyAltRight = 184;
inline constexpr int kKeyMetaLeft = 219;
inline constexpr int kKeyMetaRight = 220;
inline constexpr int kKeyContextMenu = 221;

// Function keys.
inline constexpr int kKeyF1 = 59;
inline constexpr int kKeyF2 = 60;
inline constexpr int kKeyF3 = 61;
inline constexpr int kKeyF4 = 62;
inline constexpr int kKeyF5 = 63;
inline constexpr int kKeyF6 = 64;
inline constexpr int kKeyF7 = 65;
inline constexpr int kKeyF8 = 66;
inline constexpr int kKeyF9 = 67;
inline constexpr int kKeyF10 = 68;
inline constexpr int kKeyF11 = 87;
inline constexpr int kKeyF12 = 88;
inline constexpr int kKeyF13 = 100;
inline constexpr int kKeyF14 = 101;
inline constexpr int kKeyF15 = 102;

// The block above the cursor keys.
inline constexpr int kKeyPrintScreen = 183;
inline constexpr int kKeyScrollLock = 70;
inline constexpr int kKeyPause = 197;
inline constexpr int kKeyInsert = 210;
inline constexpr int kKeyHome = 199;
inline constexpr int kKeyPageUp = 201;
inline constexpr int kKeyDelete = 211;
inline constexpr int kKeyEnd = 207;
inline constexpr int kKeyPageDown = 209;

// Cursor keys.
inline constexpr int kKeyUp = 200;
inline constexpr int kKeyLeft = 203;
inline constexpr int kKeyRight = 205;
inline constexpr int kKeyDown = 208;

// Keypad.
inline constexpr int kKeyNumLock = 69;
inline constexpr int kKeyNumpadDivide = 181;
inline constexpr int kKeyNumpadMultiply = 55;
inline constexpr int kKeyNumpadSubtract = 74;
inline constexpr int kKeyNumpadAdd = 78;
inline constexpr int kKeyNumpadEnter = 156;
inline constexpr int kKeyNumpad7 = 71;
inline constexpr int kKeyNumpad8 = 72;
inline constexpr int kKeyNumpad9 = 73;
inline constexpr int kKeyNumpad4 = 75;
inline constexpr int kKeyNumpad5 = 76;
inline constexpr int kKeyNumpad6 = 77;
inline constexpr int kKeyNumpad1 = 79;
inline constexpr int kKeyNumpad2 = 80;
inline constexpr int kKeyNumpad3 = 81;
inline constexpr int kKeyNumpad0 = 82;
inline constexpr int kKeyNumpadDecimal = 83;
inline constexpr int kKeyNumpadEqual = 141;
inline constexpr int kKeyNumpadComma = 179;

// Keys of Japanese and Brazilian keyboards.
inline constexpr int kKeyIntlRo = 115;
inline constexpr int kKeyKanaMode = 112;
inline constexpr int kKeyIntlYen = 125;
inline constexpr int kKeyConvert = 121;
inline constexpr int kKeyNonConvert = 123;

// Media, browser and power keys.
inline constexpr int kKeyMediaTrackPrevious = 144;
inline constexpr int kKeyMediaTrackNext = 153;
inline constexpr int kKeyAudioVolumeMute = 160;
inline constexpr int kKeyLaunchApp2 = 161;
inline constexpr int kKeyMediaPlayPause = 162;
inline constexpr int kKeyMediaStop = 164;
inline constexpr int kKeyAudioVolumeDown = 174;
inline constexpr int kKeyAudioVolumeUp = 176;
inline constexpr int kKeyBrowserHome = 178;
inline constexpr int kKeyPower = 222;
inline constexpr int kKeySleep = 223;
inline constexpr int kKeyWakeUp = 227;
inline constexpr int kKeyBrowserSearch = 229;
inline constexpr int kKeyBrowserFavorites = 230;
inline constexpr int kKeyBrowserRefresh = 231;
inline constexpr int kKeyBrowserStop = 232;
inline constexpr int kKeyBrowserForward = 233;
inline constexpr int kKeyBrowserBack = 234;
inline constexpr int kKeyLaunchApp1 = 235;
inline constexpr int kKeyLaunchMail = 236;
inline constexpr int kKeyMediaSelect = 237;

// --- Event codes (WaitEvent) -------------------------------------------------------------
// WaitEvent gives kEventSize for every change of a window's size (its opening included),
// kEventClose for a close request, 0 when the message went to no window of the program or was
// taken by the Tab shortcut, and otherwise the number of the last message the window handled.

inline constexpr int kEventNone = 0;
inline constexpr int kEventSize = 12500;
inline constexpr int kEventClose = 16;
inline constexpr int kEventMove = 3;          // the window was moved
inline constexpr int kEventActivate = 6;      // the window gained or lost the focus
inline constexpr int kEventPaint = 15;        // part of the client area was repainted
inline constexpr int kEventShowWindow = 24;   // the window was shown or hidden
inline constexpr int kEventSetCursor = 32;    // the mouse came over the window
inline constexpr int kEventKeyDown = 256;     // a key went down
inline constexpr int kEventKeyUp = 257;       // a key went up
inline constexpr int kEventChar = 258;        // a key typed a character
inline constexpr int kEventSysKeyDown = 260;  // a key went down with Alt held, or F10
inline constexpr int kEventSysKeyUp = 261;    // a key went up with Alt held, or F10
inline constexpr int kEventMouseMove = 512;   // the mouse moved over the client area
inline constexpr int kEventLeftButtonDown = 513;
inline constexpr int kEventLeftButtonUp = 514;
inline constexpr int kEventRightButtonDown = 516;
inline constexpr int kEventRightButtonUp = 517;
inline constexpr int kEventMiddleButtonDown = 519;
inline constexpr int kEventMiddleButtonUp = 520;
inline constexpr int kEventMouseWheel = 522;
inline constexpr int kEventSideButtonDown = 523;  // the fourth or fifth mouse button
inline constexpr int kEventSideButtonUp = 524;
inline constexpr int kEventMouseLeave = 675;  // the mouse left the client area

// --- Window styles (OpenAppWindow) -------------------------------------------------------
// Bits of OpenAppWindow's flags, added together: the course's 0xB0000 is kStyleSysMenu +
// kStyleMinimizeBox + kStyleMaximizeBox. Every window has a title bar, a frame and a close
// button; kStyleVisible is always added, and other bits change nothing.

inline constexpr int kStyleMaximizeBox = 0x00010000;  // a maximise button
inline constexpr int kStyleMinimizeBox = 0x00020000;  // a minimise button
inline constexpr int kStyleThickFrame = 0x00040000;   // a frame that can be dragged to a new size
inline constexpr int kStyleSysMenu = 0x00080000;      // the system menu (changes nothing here)
inline constexpr int kStyleVisible = 0x10000000;

// --- Message boxes (ShowMessage) ---------------------------------------------------------
// ShowMessage's flags: one set of buttons plus at most one icon, e.g. kBoxYesNo + kIconQuestion.

inline constexpr int kBoxOk = 0;
inline constexpr int kBoxOkCancel = 1;
inline constexpr int kBoxAbortRetryIgnore = 2;
inline constexpr int kBoxYesNoCancel = 3;
inline constexpr int kBoxYesNo = 4;
inline constexpr int kBoxRetryCancel = 5;
inline constexpr int kBoxCancelTryContinue = 6;

inline constexpr int kIconError = 0x10;
inline constexpr int kIconQuestion = 0x20;  // shown as the information icon
inline constexpr int kIconWarning = 0x30;
inline constexpr int kIconInformation = 0x40;

// What ShowMessage answers: the button that dismissed the box (0 when no box could be shown).
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerCancel = 2;
inline constexpr int kAnswerAbort = 3;
inline constexpr int kAnswerRetry = 4;
inline constexpr int kAnswerIgnore = 5;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;
inline constexpr int kAnswerTryAgain = 10;
inline constexpr int kAnswerContinue = 11;

// --- Effects (DrawSpriteFaded) -----------------------------------------------------------

// The strength that mixes sprite and surface half and half.
inline constexpr int kEvenMix = -1;
