// The input script of the headless back end: its format, its events by poll
// number, and its reports of malformed lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/input/dinput.h"
#include "platform/input/dinput_testing.h"
#include "support/input_testing.h"
#include "support/testing.h"

namespace {

using input_testing::Next;
using input_testing::QueuedMessages;
using input_testing::Script;
using input_testing::SinkLines;

// The scripted keyboard, read through the device layer.
class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink goes in before any script line is read, so every test can compare the reports
    // through SinkLines().
    SetInputLogSink(input_testing::RecordSinkLine);
    window = input_testing::OpenTestWindow();
    ASSERT_NE(window, nullptr);
    // Called for its effect: reading the queue also empties it, so messages from opening the
    // window cannot show up where a test expects WM_CLOSE alone.
    QueuedMessages();
  }
  void TearDown() override {
    // The malformed-line test never calls OpenKeyboard, so input can still be null here.
    if (input != nullptr) ReleaseInputObject(input);
  }
  // Opening the keyboard is also what makes the layer read the file named by TAVREN_INPUT, so a
  // test must write the file and set the variable before this call. Its reports are in the sink
  // once this returns.
  void OpenKeyboard() {
    ASSERT_EQ(DirectInputCreate(GetProgramInstance(), DIRECTINPUT_VERSION_5, &input), DI_OK);
    ASSERT_EQ(CreateSystemKeyboard(input, &keyboard), DI_OK);
    ASSERT_EQ(SetDeviceDataFormat(keyboard, DATA_FORMAT_KEYBOARD), DI_OK);
    ASSERT_EQ(AcquireDevice(keyboard), DI_OK);
  }
  // One poll; the codes of the keys down after it.
  std::vector<int> PollKeys() {
    // Each call moves the script on by one poll and applies that poll's events, so the first
    // PollKeys() of a test shows poll 1. The state has to be fetched after it.
    BeginInputPoll();
    uint8_t keys[256] = {};
    EXPECT_EQ(GetDeviceState(keyboard, sizeof keys, keys), DI_OK);
    std::vector<int> down;
    // Codes are gathered in ascending order, whatever order the keys went down in, so expected
    // lists must be written in ascending order too.
    for (int k = 0; k < 256; k++) {
      if (keys[k]) down.push_back(k);
    }
    return down;
  }
  int JoysticksListed() {
    int listed = 0;
    // The lambda captures nothing, so that it converts to a plain function pointer; the counter
    // travels through the void pointer instead. Returning DIENUM_CONTINUE keeps the listing going
    // to the last joystick.
    EnumJoysticks(
        input, [](const JoystickInstance*, void* n) { ++*static_cast<int*>(n); return int32_t{DIENUM_CONTINUE}; },
        &listed);
    return listed;
  }

  WindowHandle window = nullptr;
  InputObjectRef input = nullptr;
  InputDeviceRef keyboard = nullptr;
};

TEST_F(ScriptTest, MalformedLinesAreReportedWithTheirNumberAndSkipped) {
  struct Case {
    const char* line;
    const char* report;  // null: accepted
  };
  // The order matters, because accepted lines stay in force. The third line declares joystick 0
  // with 3 axes and 4 buttons, so axis z and button 3 pass while rx and button 4 are refused, and
  // joystick 1 does not exist. With that one declared, "joysticks 16" would make 17 and breaks the
  // total, not the count of 1 to 16. 4294967296 is 2^32, one more than 32 bits hold.
  const Case cases[] = {
      {"", nullptr},
      {"   # only a comment", nullptr},
      {"joysticks 1 axes 3 buttons 4 ff", nullptr},
      {"5 key down Z   # trailing comment", nullptr},
      {"5\tkey\tup\tDIK_RETURN", nullptr},
      {"6 axis 0 z -32768", nullptr},
      {"6 button 0 3 down", nullptr},
      {"7 lose keyboard", nullptr},
      {"7 lose joystick 0", nullptr},
      {"8 unplug 0", nullptr},
      {"9 plug 0", nullptr},
      {"10 close", nullptr},
      {"0 key down Z", "\"0\" is neither a poll number"},
      {"-3 key down Z", "\"-3\" is neither a poll number"},
      {"soon key down Z", "\"soon\" is neither a poll number"},
      {"4294967296 close", "\"4294967296\" is neither a poll number"},
      {"5", "poll 5 has no event"},
      {"5 jump", "unknown event \"jump\""},
      {"5 key press Z", "key needs down or up and a key"},
      {"5 key down", "key needs down or up and a key"},
      {"5 key down ZZ", "unknown key \"ZZ\""},
      {"5 key down 44", "unknown key \"44\""},
      {"5 key down 0x100", "unknown key \"0x100\""},
      {"5 axis 1 x 0", "no joystick \"1\" declared"},
      {"5 axis 0 rx 0", "joystick has no axis \"rx\""},
      {"5 axis 0 x 32768", "axis value \"32768\" is not -32768..32767"},
      {"5 axis 0 x", "axis needs a joystick, an axis and a value"},
      {"5 button 0 4 down", "joystick has no button \"4\""},
      {"5 button 0 1 pressed", "button needs down or up, not \"pressed\""},
      {"5 lose mouse", "lose needs keyboard or joystick"},
      {"5 unplug", "unplug needs a joystick"},
      {"5 close now", "close takes nothing after it"},
      {"joysticks", "joysticks needs a count of 1 to 16"},
      {"joysticks 0", "joysticks needs a count of 1 to 16"},
      {"joysticks 16", "more than 16 joysticks declared"},
      {"joysticks 1 axes 9", "joysticks: \"axes\" is not axes 0..8"},
      {"joysticks 1 wings", "joysticks: \"wings\" is not axes 0..8"},
      {"5 key down Z a b c d e f", "more than 8 words"},
  };
  int line_number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Blank, comment and refused lines all count, so the number rises for each case before the
    // line is added.
    line_number++;
    SinkLines().clear();
    ::testing::internal::CaptureStderr();
    const int32_t accepted = AddInputScriptLine(c.line);
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (c.report == nullptr) {
      EXPECT_EQ(accepted, 1);
      EXPECT_TRUE(SinkLines().empty());
      EXPECT_EQ(err, "");
      continue;
    }
    EXPECT_EQ(accepted, 0);
    const std::string prefix = "ReadInputScript: line " + std::to_string(line_number) + ": ";
    ASSERT_EQ(SinkLines().size(), 1u);
    // rfind from position 0 returns 0 only when the report begins with the given text, so a case
    // may give just the start of a longer message.
    EXPECT_EQ(SinkLines()[0].rfind(prefix + c.report, 0), 0u) << SinkLines()[0];
    EXPECT_EQ(err, SinkLines()[0] + "\n");
  }
  SinkLines().clear();
  // One character over the limit. The loop did not count this line, hence line_number + 1 below.
  EXPECT_EQ(AddInputScriptLine(std::string(256, 'x').c_str()), 0);
  ASSERT_EQ(SinkLines().size(), 1u);
  EXPECT_EQ(SinkLines()[0], "ReadInputScript: line " + std::to_string(line_number + 1) +
                                ": longer than 255 characters");
}

TEST_F(ScriptTest, TheFileIsReadWithItsLineNumbersAndItsEventsComeAtTheirPolls) {
  const std::string script =
      "# keys\r\n"
      "3 key down X\r\n"
      "1 key down Z\r\n"
      "2 key down SPACEBAR\r\n"
      "2 key up Z\r\n"
      "\r\n"
      "2 key down 0x1C\n"
      "joysticks 2 axes 2\n"
      "4 key up X";  // no line end at the end
  ASSERT_TRUE(testing_support::WriteFileBytes("input.txt", std::vector<uint8_t>(script.begin(), script.end())));
  ::setenv("TAVREN_INPUT", "input.txt", 1);
  OpenKeyboard();
  ASSERT_EQ(SinkLines().size(), 1u);
  EXPECT_EQ(SinkLines()[0], "ReadInputScript: line 4: unknown key \"SPACEBAR\"");
  EXPECT_EQ(JoysticksListed(), 2);
  // Poll 1 presses Z (0x2C); poll 2 releases it and presses 0x1C; poll 3 adds X (0x2D); poll 4
  // releases X. 0x1C is never released, so it stays down to the end.
  EXPECT_EQ(PollKeys(), (std::vector<int>{0x2C}));
  EXPECT_EQ(PollKeys(), (std::vector<int>{0x1C}));
  EXPECT_EQ(PollKeys(), (std::vector<int>{0x1C, 0x2D}));
  EXPECT_EQ(PollKeys(), (std::vector<int>{0x1C}));
  // Lines added later are numbered after the file's.
  EXPECT_EQ(AddInputScriptLine("9 fly"), 0);
  EXPECT_EQ(SinkLines().back(), "ReadInputScript: line 10: unknown event \"fly\"");
}

// The 255 characters of a line are its own: a CRLF line end adds nothing.
TEST_F(ScriptTest, TheLengthOfALineLeavesOutItsLineEnd) {
  // Fills the line up to an exact length with a trailing comment, so that only its length, not its
  // content, can get it refused.
  auto padded = [](const char* event, size_t length) {
    std::string line = std::string(event) + " #";
    line.resize(length, 'x');
    return line;
  };
  const std::string script = padded("1 key down Z", 255) + "\r\n" + padded("1 key down X", 255) + "\n" +
                             padded("1 key down C", 256) + "\r\n";
  ASSERT_TRUE(testing_support::WriteFileBytes("input.txt", std::vector<uint8_t>(script.begin(), script.end())));
  ::setenv("TAVREN_INPUT", "input.txt", 1);
  ::testing::internal::CaptureStderr();
  OpenKeyboard();
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(SinkLines(), (std::vector<std::string>{"ReadInputScript: line 3: longer than 255 characters"}));
  // Z and X are down, but not C: the first line takes 257 bytes in the file with its CRLF and
  // still passes, while 256 characters of its own are too many.
  EXPECT_EQ(PollKeys(), (std::vector<int>{0x2C, 0x2D}));
  // A line given on its own may end in a CR as well.
  SinkLines().clear();
  // Here the string is 256 characters long with its CR, and is accepted because the CR is not
  // counted.
  EXPECT_EQ(AddInputScriptLine((padded("2 key up Z", 255) + "\r").c_str()), 1);
  EXPECT_TRUE(SinkLines().empty());
  EXPECT_EQ(PollKeys(), (std::vector<int>{0x2D}));
}

TEST_F(ScriptTest, AMissingFileIsReportedAndTheRunGoesOn) {
  ::setenv("TAVREN_INPUT", "no-such-script.txt", 1);
  ::testing::internal::CaptureStderr();
  // The DI_OK checks inside OpenKeyboard also show that a missing script does not make opening the
  // keyboard fail.
  OpenKeyboard();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ReadInputScript: cannot open no-such-script.txt\n");
  EXPECT_EQ(SinkLines(), (std::vector<std::string>{"ReadInputScript: cannot open no-such-script.txt"}));
  EXPECT_TRUE(PollKeys().empty());
  EXPECT_EQ(JoysticksListed(), 0);
}

TEST_F(ScriptTest, EventsOfOnePollApplyInOrderAndPastPollsAreRefused) {
  OpenKeyboard();
  Script("2 key down Z");
  Script("2 key up Z");
  Script("2 key down X");
  Script("1 key down C");
  // C was given last but belongs to poll 1, so it comes first and is held from then on.
  EXPECT_EQ(PollKeys(), (std::vector<int>{0x2E}));
  // Z is pressed and released within poll 2, so it never shows; the reverse order would leave 0x2C
  // in the list.
  EXPECT_EQ(PollKeys(), (std::vector<int>{0x2D, 0x2E}));
  EXPECT_EQ(InputPollCount(), 2u);
  // Poll 2 has already begun, so its events are closed. The refused line is the fifth given, after
  // the four Script() calls.
  EXPECT_EQ(AddInputScriptLine("2 key up X"), 0);
  EXPECT_EQ(SinkLines().back(), "ReadInputScript: line 5: poll 2 has passed");
  Next("key up X");
  EXPECT_EQ(PollKeys(), (std::vector<int>{0x2E}));
}

TEST_F(ScriptTest, TheCloseEventPostsWmCloseAtItsPoll) {
  OpenKeyboard();
  Script("3 close");
  BeginInputPoll();
  BeginInputPoll();
  EXPECT_TRUE(QueuedMessages().empty());
  BeginInputPoll();
  EXPECT_EQ(QueuedMessages(), (std::vector<uint32_t>{WM_CLOSE}));
  // A further poll shows that the event fires once and is not repeated.
  BeginInputPoll();
  EXPECT_TRUE(QueuedMessages().empty());
}

TEST_F(ScriptTest, JoysticksAreListedInDeclarationOrderWithTheirKinds) {
  // Declared before any input object exists: the script keeps the joysticks until they are listed.
  // Indices run on across declarations, so the two sticks get 0 and 1 and the gamepad 2.
  Script("joysticks 2 axes 4 buttons 32 ff");
  Script("joysticks 1 axes 2 buttons 0 gamepad");
  OpenKeyboard();
  struct Seen {
    std::vector<uint32_t> types;
    std::vector<int32_t> indices;
  } seen;
  EnumJoysticks(
      input,
      [](const JoystickInstance* i, void* out) {
        static_cast<Seen*>(out)->types.push_back(i->device_type);
        static_cast<Seen*>(out)->indices.push_back(i->index);
        return int32_t{DIENUM_CONTINUE};
      },
      &seen);
  const uint32_t stick = JoystickDeviceType(DIDEVTYPEJOYSTICK_TRADITIONAL);
  EXPECT_EQ(seen.types, (std::vector<uint32_t>{stick, stick, JoystickDeviceType(DIDEVTYPEJOYSTICK_GAMEPAD)}));
  EXPECT_EQ(seen.indices, (std::vector<int32_t>{0, 1, 2}));
  // Filled in by hand rather than taken from the listing; index 2 is the gamepad, as its 2 axes
  // and 0 buttons confirm below.
  JoystickInstance third = {2, 0, ""};
  InputDeviceRef pad = nullptr;
  ASSERT_EQ(CreateJoystickDevice(input, &third, &pad), DI_OK);
  InputDeviceCaps caps = {};
  ASSERT_EQ(GetDeviceCapabilities(pad, &caps), DI_OK);
  EXPECT_EQ(caps.axes, 2);
  EXPECT_EQ(caps.buttons, 0);
  // An exact comparison, not a test of one bit: this pad was declared without ff, and no further
  // flag may be set.
  EXPECT_EQ(caps.flags, static_cast<uint32_t>(DIDC_ATTACHED));
}

// A script whose lines are far from poll order reads in file order and is then
// sorted once, keeping each poll's events in the script's order: here every
// poll presses Z and releases it again, so Z is up after each of them. (One
// sorted insert per line took minutes on a script this long.)
TEST_F(ScriptTest, ALongScriptInReverseOrderKeepsEachPollsOrder) {
  constexpr uint32_t kPolls = 400000;
  std::string script;
  // The longest pair of lines, for a six-digit poll, takes 18 + 16 = 34 bytes, so 36 per poll is
  // enough. The total stays near 13.6 million bytes, below the 16 MiB limit asserted further down.
  script.reserve(kPolls * 36);
  for (uint32_t poll = kPolls; poll >= 1; poll--) {
    const std::string n = std::to_string(poll);
    script += n + " key down Z\n" + n + " key up Z\n";
  }
  // Last in the file but due at poll 1, so X is down in every poll checked below; it would be
  // missing from the first if events were not sorted.
  script += "1 key down X\n";
  ASSERT_LE(script.size(), 16u << 20);
  ASSERT_TRUE(testing_support::WriteFileBytes("input.txt", std::vector<uint8_t>(script.begin(), script.end())));
  ::setenv("TAVREN_INPUT", "input.txt", 1);
  OpenKeyboard();
  EXPECT_TRUE(SinkLines().empty());
  ASSERT_EQ(InputScriptEventCount(), static_cast<int32_t>(2 * kPolls + 1));
  for (int32_t i = 1; i < InputScriptEventCount(); i++) ASSERT_LE(InputScriptEventPoll(i - 1), InputScriptEventPoll(i));
  // A sort that swapped the two events of a poll would leave Z down and add 0x2C here.
  for (int poll = 1; poll <= 50; poll++) ASSERT_EQ(PollKeys(), (std::vector<int>{0x2D})) << "poll " << poll;
}

// Only whole lines before the 16 MiB limit count: the line the limit cuts is
// reported, not read as its own stub ("x -3276" for "x -32768").
TEST_F(ScriptTest, TheSizeLimitCountsOnlyWholeLines) {
  const std::string head = "joysticks 1\n";
  const std::string last = "20 axis 0 x -32768\n";
  const size_t limit = 16u << 20;
  // The last line has 19 bytes with its line end, and 17 of them, up to "-3276", must fit before
  // the limit; cut_at is therefore 16777216 - 17 = 16777199.
  std::string script = head;
  const std::string comment = "#" + std::string(200, '-') + "\n";
  // Comments up to the point where the limit falls just after "-3276".
  const size_t cut_at = limit - (last.size() - 2);
  while (script.size() + comment.size() <= cut_at) script += comment;
  // One last comment fills the gap exactly. Here 77 bytes remain: 76 signs and the line end. If
  // the lengths above change, at least one byte must remain, or the unsigned subtraction wraps.
  script += std::string(cut_at - script.size() - 1, '#') + "\n";
  const size_t lines_before = static_cast<size_t>(std::count(script.begin(), script.end(), '\n'));
  script += last;
  // Checks the arithmetic above, since the test proves nothing unless the limit falls inside the
  // number.
  ASSERT_EQ(script.substr(limit - 7, 7), "x -3276");
  ASSERT_TRUE(testing_support::WriteFileBytes("input.txt", std::vector<uint8_t>(script.begin(), script.end())));
  ::setenv("TAVREN_INPUT", "input.txt", 1);
  ::testing::internal::CaptureStderr();
  OpenKeyboard();
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(SinkLines(), (std::vector<std::string>{"ReadInputScript: line " + std::to_string(lines_before + 1) +
                                                   ": past the 16 MiB a script may hold; this line and the rest are ignored"}));
  // The stub "-3276" would be a valid axis value and count as one event. The joystick from the
  // first line still exists, so what came before the limit is kept.
  EXPECT_EQ(InputScriptEventCount(), 0);
  EXPECT_EQ(JoysticksListed(), 1);
}

// A name that opens but cannot be read (a folder) is reported like one that
// does not open.
TEST_F(ScriptTest, AScriptThatCannotBeReadIsReported) {
  testing_support::MakeSubFolder("scripts");
  ::setenv("TAVREN_INPUT", "scripts", 1);
  ::testing::internal::CaptureStderr();
  OpenKeyboard();
  // The wording differs from the missing file's "cannot open", which tells the two failures apart.
  // Opening the keyboard succeeds all the same.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ReadInputScript: cannot read scripts\n");
  EXPECT_EQ(SinkLines(), (std::vector<std::string>{"ReadInputScript: cannot read scripts"}));
  EXPECT_TRUE(PollKeys().empty());
}

}  // namespace
