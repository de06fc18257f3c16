// The game's input: start-up, the poll and its key edges, the control bits from
// the keyboard and the joystick, the menu mapping, device loss, joystick
// selection and force feedback, driven by scripted devices.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "camera/replays.h"
#include "car/physics.h"
#include "frontend/config.h"
#include "hud/pause.h"
#include "platform/input/dinput_testing.h"
#include "shell/entry.h"
#include "shell/input.h"
#include "support/input_testing.h"
#include "support/testing.h"

namespace {

using input_testing::Next;
using input_testing::RawFor;
using input_testing::Script;

// DirectInput scan codes, used as indices into KeyState. The same numbers are stored in
// KeyBindings, so a test can press a key by its script name and look it up here.
constexpr uint8_t KEY_Z = 0x2C, KEY_X = 0x2D, KEY_Q = 0x10, KEY_APOSTROPHE = 0x28, KEY_SLASH = 0x35;
constexpr uint8_t KEY_J = 0x24, KEY_K = 0x25, KEY_L = 0x26, KEY_C = 0x2E, KEY_1 = DIK_1, KEY_2 = DIK_2;
// Stick sets each of these buttons, 0 to 11, on every call. Ten of them have a default binding; 10
// and 11 let a test press buttons that are bound to nothing.
constexpr int BUTTONS = 12;

class InputTest : public ::testing::Test {
 protected:
  // InitInput needs both the window and the instance, and PollInput reads devices only while
  // WindowActive is set. InitInput itself is left to the tests, because the joysticks have to be
  // scripted before it lists them.
  void SetUp() override {
    MainWindow = input_testing::OpenTestWindow();
    ASSERT_NE(MainWindow, nullptr);
    AppInstance = GetProgramInstance();
    WindowActive = 1;
  }
  // Runs even when an ASSERT has ended the test early, so no device stays open for the next one. A
  // test may already have shut down by itself; a second shutdown does nothing more.
  void TearDown() override { ShutdownInput(); }

  void Start() { ASSERT_EQ(InitInput(), 1); }
  // Call it after Start, because InitInput puts InputDevice back to the keyboard.
  void UseJoystick(int32_t index) {
    InputDevice = INPUT_JOYSTICK;
    ASSERT_EQ(SelectJoystick(index), 1);
  }
  // The junk start value shows whether ReadControlBits sets the whole word. If it only added bits,
  // or returned without writing, 0xDEAD would leak into the comparison.
  uint32_t Bits() {
    uint32_t bits = 0xDEADu;
    ReadControlBits(&bits);
    return bits;
  }
  // The stick (in game units) and the pressed buttons of joystick 0 at the next poll.
  void Stick(int32_t x, int32_t y, const std::vector<int>& pressed = {}, int joystick = 0) {
    // RawFor turns game units into the device's raw range, so a test can write -9 and expect
    // JoyAxisX to read -9 after the poll.
    Next("axis " + std::to_string(joystick) + " x " + std::to_string(RawFor(x)));
    Next("axis " + std::to_string(joystick) + " y " + std::to_string(RawFor(y)));
    // Buttons not in the list are released explicitly. Scripted state lasts until it is changed,
    // so a button from an earlier call would otherwise stay down.
    for (int b = 0; b < BUTTONS; b++) {
      bool down = false;
      for (int p : pressed) down = down || p == b;
      Next("button " + std::to_string(joystick) + " " + std::to_string(b) + (down ? " down" : " up"));
    }
  }
  void Key(const char* name, bool down) { Next(std::string("key ") + (down ? "down " : "up ") + name); }
  std::string DebugLog() {
    std::vector<uint8_t> bytes = testing_support::ReadFileBytes("debug.log");
    return std::string(bytes.begin(), bytes.end());
  }
  // Counts the force records since the previous call and moves the mark. Calling it and dropping
  // the result sets a fresh baseline, which discards the records of effect creation at start-up.
  int NewForceRecords() {
    int n = ForceRecordCount() - seen_records;
    seen_records = ForceRecordCount();
    return n;
  }
  int seen_records = 0;
};

// --- start-up ------------------------------------------------------------------------

TEST_F(InputTest, InitInputResetsBindingsAndDeviceThenSelectsTheFirstJoystick) {
  Script("joysticks 2");
  // Fills both tables with a value that is no default, so the comparisons below pass only if
  // InitInput writes every entry.
  std::memset(KeyBindings, 0x77, sizeof KeyBindings);
  std::memset(JoyButtonBindings, 0x77, sizeof JoyButtonBindings);
  InputDevice = INPUT_JOYSTICK;
  Start();
  const uint8_t keys[KEY_BINDING_COUNT] = {0x3B, 0x3C, 0x3D, 0x3E, 0x2C, 0x2D, 0x28, 0x35, 0x39, 0x1C,
                                           0x2B, 0x24, 0x25, 0x26, 0x2E, 0x23, 0x02, 0x03, 0x00, 0x00};
  // 32 and 33 are not buttons but the stick pushed up and down, here bound to accelerate and
  // brake. The other entries are button numbers.
  const uint8_t joy[JOY_BINDING_COUNT] = {32, 33, 0, 2, 1, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(std::memcmp(KeyBindings, keys, sizeof keys), 0);
  EXPECT_EQ(std::memcmp(JoyButtonBindings, joy, sizeof joy), 0);
  EXPECT_EQ(InputDevice, INPUT_KEYBOARD);
  EXPECT_EQ(JoystickCount, 2);
  EXPECT_EQ(GetSelectedJoystick(), 0);
  EXPECT_NE(ActiveJoystick.device, nullptr);
  // The active joystick uses the device of its slot; it is not opened a second time.
  EXPECT_EQ(ActiveJoystick.device, JoystickSlots[0].device);
  // Starting again closes everything first: nothing piles up.
  for (int i = 0; i < 20; i++) ASSERT_EQ(InitInput(), 1) << i;
  EXPECT_EQ(JoystickCount, 2);
}

TEST_F(InputTest, InitInputFailsWithoutAWindowOrInstanceAndLeavesNothingOpen) {
  // Kept because the same window is needed again for the successful start at the end.
  WindowHandle window = MainWindow;
  MainWindow = nullptr;
  EXPECT_EQ(InitInput(), 0);
  AppInstance = nullptr;
  EXPECT_EQ(InitInput(), 0);
  // Without a keyboard the poll changes nothing.
  Key("Z", true);
  // Set by hand to tell two outcomes apart: a poll without a keyboard must neither read the
  // scripted Z nor clear what KeyState already holds.
  KeyState[KEY_X] = 0x80;
  EXPECT_EQ(PollInput(), 0);
  EXPECT_EQ(KeyState[KEY_Z], 0);
  EXPECT_EQ(KeyState[KEY_X], 0x80);
  KeyState[KEY_X] = 0;
  // Nothing was left open, so a start with a window works.
  MainWindow = window;
  AppInstance = GetProgramInstance();
  Start();
  EXPECT_EQ(PollInput(), 1);
  // Z was scripted down before the failed poll and is still held, so the first working poll sees
  // it.
  EXPECT_EQ(KeyState[KEY_Z], 0x80);
}

// --- the keyboard ---------------------------------------------------------------------

TEST_F(InputTest, AKeyHeldOverThreePollsIsJustPressedOnlyAtTheFirst) {
  Start();
  EXPECT_EQ(PollInput(), 1);
  EXPECT_EQ(IsAnyKeyDown(), 0);
  Key("Z", true);
  // An edge means down now and up at the previous poll. The first poll compares 0x80 with 0; the
  // later two compare 0x80 with 0x80.
  const int expected[] = {1, 0, 0};
  for (int edge : expected) {
    EXPECT_EQ(PollInput(), 1);
    EXPECT_EQ(KeyState[KEY_Z], 0x80);
    EXPECT_EQ(IsKeyJustPressed(KEY_Z), edge);
    EXPECT_EQ(IsAnyKeyDown(), 1);
  }
  Key("Z", false);
  EXPECT_EQ(PollInput(), 1);
  EXPECT_EQ(IsKeyJustPressed(KEY_Z), 0);
  // After the release the previous state still says down while the current one says up. That is a
  // release, which IsKeyJustPressed must not report.
  EXPECT_EQ(PrevKeyState[KEY_Z], 0x80);
  EXPECT_EQ(IsAnyKeyDown(), 0);
}

TEST_F(InputTest, AFailedKeyboardReadKeepsKeyStateAndTheNextPollReacquires) {
  Start();
  Key("Z", true);
  ASSERT_EQ(PollInput(), 1);
  // The loss costs one poll. X goes down at the same time, so the test can see whether that press
  // is dropped or merely delayed.
  Next("lose keyboard");
  Key("X", true);
  uint8_t before[256];
  std::memcpy(before, KeyState, sizeof before);
  EXPECT_EQ(PollInput(), 0);
  EXPECT_EQ(std::memcmp(KeyState, before, sizeof before), 0);
  // The previous state catches up even though the read failed. Otherwise Z, which went down on the
  // poll before, would count as newly pressed a second time.
  EXPECT_EQ(std::memcmp(PrevKeyState, before, sizeof before), 0);
  for (int k = 0; k < 256; k++) EXPECT_EQ(IsKeyJustPressed(static_cast<uint8_t>(k)), 0) << k;
  EXPECT_EQ(PollInput(), 1);
  EXPECT_EQ(KeyState[KEY_X], 0x80);
  // X was absent from the state kept over the failure, so its edge arrives one poll late instead
  // of being lost.
  EXPECT_EQ(IsKeyJustPressed(KEY_X), 1);
  EXPECT_EQ(IsKeyJustPressed(KEY_Z), 0);
}

// Nothing is read while the window is inactive; only the previous states catch
// up with the current ones, so that no edge outlives the poll it happened on.
TEST_F(InputTest, WhileTheWindowIsInactivePollInputReturnsZeroAndReadsNothing) {
  Script("joysticks 1 ff");
  Start();
  ForceFeedbackEnabled = 1;
  for (uint8_t device : {INPUT_KEYBOARD, INPUT_JOYSTICK}) {
    SCOPED_TRACE(int(device));
    InputDevice = device;
    ASSERT_EQ(PollInput(), 1);
    // Makes KeyState differ from PrevKeyState without a poll, so the check that the previous state
    // catches up cannot pass by accident.
    KeyState[KEY_Q] = 0x80;
    JoyAxisX = 5;
    // Each pass needs a change that goes unread. On the first, Z is up and is scripted down; the
    // second pass's active poll has read it as down, so there it is scripted up.
    Key("Z", device == INPUT_KEYBOARD);
    Stick(-31, 0);
    // In an active poll this would latch an impact, and on the joystick send it. The inactive poll
    // must do neither.
    SteeringFeedback = 3000;
    NewForceRecords();
    uint8_t keys[256];
    std::memcpy(keys, KeyState, sizeof keys);
    const JoystickState joystick = JoyState;
    const int32_t axis_y = JoyAxisY;
    const uint32_t polls = InputPollCount();
    WindowActive = 0;
    EXPECT_EQ(PollInput(), 0);
    EXPECT_EQ(InputPollCount(), polls + 1);  // the poll still counts
    EXPECT_EQ(std::memcmp(KeyState, keys, sizeof keys), 0);
    EXPECT_EQ(std::memcmp(PrevKeyState, keys, sizeof keys), 0);
    EXPECT_EQ(std::memcmp(&JoyState, &joystick, sizeof joystick), 0);
    EXPECT_EQ(std::memcmp(&PrevJoyState, &joystick, sizeof joystick), 0);
    EXPECT_EQ(PrevJoyAxisY, axis_y);
    EXPECT_EQ(JoyAxisX, 5);
    EXPECT_EQ(NewForceRecords(), 0);
    EXPECT_EQ(ImpactPending, 0);
    WindowActive = 1;
    // Cleared because the next pass begins with an active poll, which would take the value as a
    // real impact.
    SteeringFeedback = 0;
    KeyState[KEY_Q] = 0;
  }
}

// A key or button that went down on the last poll before focus was lost is
// newly pressed on that poll only: the ticks that follow while the window is
// inactive (F12 would save a screenshot on each) see it held, not pressed.
TEST_F(InputTest, AnEdgeOfTheLastActivePollIsNotSeenAgainWhileInactive) {
  Script("joysticks 1");
  Start();
  for (uint8_t device : {INPUT_KEYBOARD, INPUT_JOYSTICK}) {
    SCOPED_TRACE(int(device));
    InputDevice = device;
    if (device == INPUT_JOYSTICK) UseJoystick(0);
    // Everything is released and polled once first, so that the following poll gives a true edge
    // on both passes. F12 is still held from the first pass when the second begins.
    Key("F12", false);
    Stick(0, 0);
    ASSERT_EQ(PollInput(), 1);
    Key("F12", true);
    Stick(0, -31, {3});
    ASSERT_EQ(PollInput(), 1);
    EXPECT_EQ(IsKeyJustPressed(DIK_F12), 1);
    // On the keyboard the stick and buttons are not taken into play, so the same scripted press
    // gives no joystick edge there.
    const int32_t joystick_edges = device == INPUT_JOYSTICK ? 1 : 0;
    EXPECT_EQ(IsJoyButtonJustPressed(3), joystick_edges);
    EXPECT_EQ(IsJoyButtonJustPressed(JOY_STICK_UP), joystick_edges);
    WindowActive = 0;
    for (int poll = 0; poll < 3; poll++) {
      SCOPED_TRACE(poll);
      EXPECT_EQ(PollInput(), 0);
      EXPECT_EQ(KeyState[DIK_F12], 0x80);  // still held as last read
      EXPECT_EQ(IsKeyJustPressed(DIK_F12), 0);
      EXPECT_EQ(IsJoyButtonJustPressed(3), 0);
      EXPECT_EQ(IsJoyButtonJustPressed(JOY_STICK_UP), 0);
    }
    // Focus back with the key still down: no new press either.
    WindowActive = 1;
    // The previous state has stayed at held during the inactive polls, so the first active one
    // compares held with held.
    ASSERT_EQ(PollInput(), 1);
    EXPECT_EQ(IsKeyJustPressed(DIK_F12), 0);
    EXPECT_EQ(IsJoyButtonJustPressed(3), 0);
  }
}

// Each binding alone gives its bit; the keys of the other bindings give none.
TEST_F(InputTest, ReadControlBitsGivesEachBindingItsBit) {
  Start();
  struct Case {
    const char* key;
    uint32_t bits;
  };
  const Case cases[] = {
      {"Z", CONTROL_STEER_LEFT}, {"X", CONTROL_STEER_RIGHT},     {"APOSTROPHE", CONTROL_ACCELERATE},
      {"SLASH", CONTROL_BRAKE},  {"SPACE", CONTROL_FAST_STEER},  {"RETURN", CONTROL_HANDBRAKE},
      {"BACKSLASH", CONTROL_BURNOUT}, {"C", CONTROL_CRUISE},     {"H", CONTROL_HORN},
      {"F1", 0}, {"F2", 0}, {"F3", 0}, {"F4", 0}, {"J", 0}, {"K", 0}, {"L", 0}, {"1", 0}, {"2", 0}, {"Q", 0},
  };
  // Every case is released and polled again before the next, so a bit that stuck would fail here
  // under its own key's name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Key(c.key, true);
    ASSERT_EQ(PollInput(), 1);
    EXPECT_EQ(Bits(), c.bits);
    Key(c.key, false);
    ASSERT_EQ(PollInput(), 1);
    EXPECT_EQ(Bits(), 0u);
  }
  // All nineteen keys at once: nine carry a bit and together give 0x1FF, the ten others add
  // nothing. Left and right are both reported; neither cancels the other at this stage.
  for (const Case& c : cases) Key(c.key, true);
  ASSERT_EQ(PollInput(), 1);
  EXPECT_EQ(Bits(), 0x1FFu);
  // A replay being watched drives the car alone.
  ReplayMode = REPLAY_PLAYBACK;
  // There is no poll since the last check and the keys are still down, so it is ReadControlBits
  // itself that looks at ReplayMode.
  EXPECT_EQ(Bits(), 0u);
  ReplayMode = REPLAY_RECORDING;
  EXPECT_EQ(Bits(), 0x1FFu);
  // Rebinding moves the bit.
  ReplayMode = REPLAY_NONE;
  for (const Case& c : cases) Key(c.key, false);
  // Takes effect without a new start, since the table is consulted on each read. The old key must
  // then lose its bit, not share it.
  KeyBindings[BIND_ACCELERATE] = KEY_Q;
  Key("APOSTROPHE", true);
  ASSERT_EQ(PollInput(), 1);
  EXPECT_EQ(Bits(), 0u);
  Key("Q", true);
  ASSERT_EQ(PollInput(), 1);
  EXPECT_EQ(Bits(), CONTROL_ACCELERATE);
}

// --- the joystick in play --------------------------------------------------------------------

TEST_F(InputTest, TheJoystickInPlayWritesTheBoundKeys) {
  // The two scripts add up to one list: joystick 0 is an analogue stick, joystick 1 a digital
  // gamepad.
  Script("joysticks 1");
  Script("joysticks 1 gamepad");
  Start();
  struct Case {
    const char* name;
    int joystick;
    int32_t x, y;
    std::vector<int> buttons;
    bool keyboard_accelerate;  // the keyboard's own accelerate key held as well
    uint32_t bits;
    std::vector<uint8_t> keys_down;  // the camera keys the joystick holds
  };
  // The cases sit on both sides of each threshold. Steering starts at 9, fast steering at 28,
  // accelerate and brake at 15. A digital pad only knows full deflection, so its 31 steers without
  // the fast steer bit.
  const Case cases[] = {
      {"rest", 0, 0, 0, {}, false, 0, {}},
      {"left -9", 0, -9, 0, {}, false, CONTROL_STEER_LEFT, {}},
      {"left -8", 0, -8, 0, {}, false, 0, {}},
      {"right 9", 0, 9, 0, {}, false, CONTROL_STEER_RIGHT, {}},
      {"right 8", 0, 8, 0, {}, false, 0, {}},
      {"full right 28", 0, 28, 0, {}, false, CONTROL_STEER_RIGHT | CONTROL_FAST_STEER, {}},
      {"right 27", 0, 27, 0, {}, false, CONTROL_STEER_RIGHT, {}},
      {"full left -28", 0, -28, 0, {}, false, CONTROL_STEER_LEFT | CONTROL_FAST_STEER, {}},
      {"left -27", 0, -27, 0, {}, false, CONTROL_STEER_LEFT, {}},
      {"digital pad 31", 1, 31, 0, {}, false, CONTROL_STEER_RIGHT, {}},
      {"digital pad -31", 1, -31, 0, {}, false, CONTROL_STEER_LEFT, {}},
      {"stick up -15", 0, 0, -15, {}, false, CONTROL_ACCELERATE, {}},
      {"stick up -14", 0, 0, -14, {}, false, 0, {}},
      {"stick down 15", 0, 0, 15, {}, false, CONTROL_BRAKE, {}},
      {"stick down 14", 0, 0, 14, {}, false, 0, {}},
      {"button 0", 0, 0, 0, {0}, false, CONTROL_FAST_STEER, {}},
      {"button 1", 0, 0, 0, {1}, false, CONTROL_BURNOUT, {}},
      {"button 2", 0, 0, 0, {2}, false, CONTROL_HANDBRAKE, {}},
      {"button 3", 0, 0, 0, {3}, false, 0, {KEY_L}},
      {"button 4", 0, 0, 0, {4}, false, 0, {KEY_J}},
      {"button 5", 0, 0, 0, {5}, false, 0, {KEY_K}},
      {"button 6", 0, 0, 0, {6}, false, CONTROL_CRUISE, {}},
      {"button 7", 0, 0, 0, {7}, false, CONTROL_HORN, {}},
      {"button 8", 0, 0, 0, {8}, false, 0, {KEY_1}},
      {"button 9", 0, 0, 0, {9}, false, 0, {KEY_2}},
      {"keyboard accelerate is rewritten", 0, 0, 0, {}, true, 0, {}},
      {"everything", 0, -31, -31, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, true,
       CONTROL_STEER_LEFT | CONTROL_FAST_STEER | CONTROL_ACCELERATE | CONTROL_HANDBRAKE | CONTROL_BURNOUT |
           CONTROL_CRUISE | CONTROL_HORN,
       {KEY_J, KEY_K, KEY_L, KEY_1, KEY_2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseJoystick(c.joystick);
    Stick(c.x, c.y, c.buttons, c.joystick);
    // In play the joystick writes its bound keys after the keyboard has been read. With the stick
    // at rest, accelerate becomes 0 even though the player holds the key on the keyboard.
    Key("APOSTROPHE", c.keyboard_accelerate);
    ASSERT_EQ(PollInput(), 1);
    EXPECT_EQ(JoyAxisX, c.x);
    EXPECT_EQ(JoyAxisY, c.y);
    EXPECT_EQ(AnalogueJoystickActive, c.joystick == 0 ? 1 : 0);
    EXPECT_EQ(Bits(), c.bits);
    for (uint8_t key : {KEY_J, KEY_K, KEY_L, KEY_1, KEY_2}) {
      bool held = false;
      for (uint8_t k : c.keys_down) held = held || k == key;
      // Exact values are compared, so a camera key that no button holds must be written as 0, not
      // merely left alone.
      EXPECT_EQ(KeyState[key], held ? 0x80 : 0) << int(key);
    }
  }
  // Back on the keyboard the stick reads as centred.
  InputDevice = INPUT_KEYBOARD;
  // The last case left the stick at -31, -31, so these zeros come from this poll and are not left
  // over.
  ASSERT_EQ(PollInput(), 1);
  EXPECT_EQ(JoyAxisX, 0);
  EXPECT_EQ(JoyAxisY, 0);
  EXPECT_EQ(AnalogueJoystickActive, 0);
}

TEST_F(InputTest, JoystickControlsHaveEdges) {
  Script("joysticks 1");
  Start();
  UseJoystick(0);
  struct Case {
    int32_t before_y, now_y;
    int before_button, now_button;  // button 3: 1 pressed
    uint8_t control;
    int32_t pressed;
  };
  // A stick direction counts as pressed from 15 on, and its edge is the crossing: -14 to -15 is a
  // press, -15 to -15 is not. A swing from -31 to 31 presses down at once. Controls 34 and above
  // never give an edge, whatever moves.
  const Case cases[] = {
      {-14, -15, 0, 0, JOY_STICK_UP, 1},   {-15, -15, 0, 0, JOY_STICK_UP, 0},  {-15, -14, 0, 0, JOY_STICK_UP, 0},
      {0, -31, 0, 0, JOY_STICK_UP, 1},     {14, 15, 0, 0, JOY_STICK_DOWN, 1},  {15, 15, 0, 0, JOY_STICK_DOWN, 0},
      {14, 14, 0, 0, JOY_STICK_DOWN, 0},   {-31, 31, 0, 0, JOY_STICK_DOWN, 1}, {0, 31, 1, 1, JOY_NONE, 0},
      {0, 0, 0, 1, 3, 1},                  {0, 0, 1, 1, 3, 0},                 {0, 0, 1, 0, 3, 0},
      {0, 0, 0, 1, 2, 0},                  {-14, -31, 0, 1, 35, 0},            {14, 31, 0, 1, 255, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.before_y << " -> " << c.now_y << " control " << int(c.control));
    // Two polls per case, because the edge is found by comparing the current state with that of
    // the poll before.
    Stick(0, c.before_y, c.before_button ? std::vector<int>{3} : std::vector<int>{});
    ASSERT_EQ(PollInput(), 1);
    Stick(0, c.now_y, c.now_button ? std::vector<int>{3} : std::vector<int>{});
    ASSERT_EQ(PollInput(), 1);
    EXPECT_EQ(PrevJoyAxisY, c.before_y);
    EXPECT_EQ(IsJoyButtonJustPressed(c.control), c.pressed);
  }
}

// 34 holds its key at 0; anything above 34 (a damaged settings file) acts as 34.
TEST_F(InputTest, BindingNoneAndAnythingAboveItHoldTheKeyAtZero) {
  Script("joysticks 1");
  Start();
  UseJoystick(0);
  // Changed after Start, which would have restored the defaults. Holding the stick and all buttons
  // then shows that no input reaches these three keys.
  JoyButtonBindings[0] = JOY_NONE;  // accelerate
  JoyButtonBindings[1] = 35;        // brake
  JoyButtonBindings[2] = 255;       // fast steer
  Stick(0, -31, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  Key("APOSTROPHE", true);
  Key("SLASH", true);
  Key("SPACE", true);
  ASSERT_EQ(PollInput(), 1);
  EXPECT_EQ(KeyState[KEY_APOSTROPHE], 0);
  EXPECT_EQ(KeyState[KEY_SLASH], 0);
  EXPECT_EQ(KeyState[DIK_SPACE], 0);
  // Buttons 1, 2, 6 and 7 keep their default bindings and still work, so a bad entry affects only
  // its own key.
  EXPECT_EQ(Bits(), CONTROL_HANDBRAKE | CONTROL_BURNOUT | CONTROL_CRUISE | CONTROL_HORN);
  KeyState[KEY_C] = 0x80;
  // The direct call shows that an out-of-range button clears the key instead of leaving it as it
  // was.
  MapJoyButtonToKey(200, KEY_C);
  EXPECT_EQ(KeyState[KEY_C], 0);
}

TEST_F(InputTest, ReplayPlaybackInPlayLeavesTheStickToTheReplay) {
  Script("joysticks 1");
  Start();
  UseJoystick(0);
  ReplayMode = REPLAY_PLAYBACK;
  JoyAxisX = 17;  // as the replay wrote it
  JoyAxisY = -3;
  Stick(-31, 31);
  Key("Z", true);
  // Skipping the stick is not a failure: the poll still returns 1.
  EXPECT_EQ(PollInput(), 1);
  EXPECT_EQ(JoyAxisX, 17);
  EXPECT_EQ(JoyAxisY, -3);
  EXPECT_EQ(KeyState[KEY_Z], 0x80);  // the keyboard is still read
  // Z is down in KeyState, but playback suppresses the control bits as well, so the player cannot
  // steer against the replay.
  EXPECT_EQ(Bits(), 0u);
  // In a menu the joystick is read as ever.
  MenuInputMode = 1;
  // The movement scripted before the first poll is still in force and is now read over the
  // replay's values.
  EXPECT_EQ(PollInput(), 1);
  EXPECT_EQ(JoyAxisX, -31);
  EXPECT_EQ(JoyAxisY, 31);
}

// --- the joystick in menus --------------------------------------------------------------------

TEST_F(InputTest, InMenusTheStickAndTwoButtonsAreTheMenuKeysOnTopOfTheKeyboard) {
  Script("joysticks 1");
  Start();
  UseJoystick(0);
  MenuInputMode = 1;
  Stick(-9, 0);
  Key("APOSTROPHE", true);
  // A stick direction is held as a key for as long as it is pushed, so the menu sees one press
  // followed by a held key.
  for (int edge : {1, 0, 0}) {
    ASSERT_EQ(PollInput(), 1);
    EXPECT_EQ(KeyState[DIK_LEFT], 0x80);
    EXPECT_EQ(IsKeyJustPressed(DIK_LEFT), edge);
    EXPECT_EQ(KeyState[KEY_APOSTROPHE], 0x80);  // no game mapping in menus
  }
  struct Case {
    int32_t x, y;
    std::vector<int> buttons;
    uint8_t key;  // the one menu key down, or 0
  };
  // Both axes use the threshold 9 in menus, while accelerating and braking in play need 15.
  // Buttons 2 and 3 have no menu meaning.
  const Case cases[] = {
      {-8, 0, {}, 0},     {9, 0, {}, DIK_RIGHT},  {8, 0, {}, 0},          {0, -9, {}, DIK_UP},
      {0, -8, {}, 0},     {0, 9, {}, DIK_DOWN},   {0, 0, {0}, DIK_RETURN}, {0, 0, {1}, DIK_ESCAPE},
      {0, 0, {2, 3}, 0},
  };
  const uint8_t menu_keys[] = {DIK_LEFT, DIK_RIGHT, DIK_UP, DIK_DOWN, DIK_RETURN, DIK_ESCAPE};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " key " << int(c.key));
    // The centred poll comes first because menu buttons count only on the poll they go down; a
    // button still held from before would give no key.
    Stick(0, 0);
    ASSERT_EQ(PollInput(), 1);
    Stick(c.x, c.y, c.buttons);
    ASSERT_EQ(PollInput(), 1);
    for (uint8_t key : menu_keys) EXPECT_EQ(KeyState[key], key == c.key ? 0x80 : 0) << int(key);
  }
  // A held button is a press once: the next poll has no Return.
  Stick(0, 0, {0});
  ASSERT_EQ(PollInput(), 1);
  EXPECT_EQ(KeyState[DIK_RETURN], 0x80);
  ASSERT_EQ(PollInput(), 1);
  EXPECT_EQ(KeyState[DIK_RETURN], 0);
  // The Return key of the keyboard itself still counts.
  Key("RETURN", true);
  ASSERT_EQ(PollInput(), 1);
  EXPECT_EQ(KeyState[DIK_RETURN], 0x80);
  Key("RETURN", false);

  // While the mapping screen waits for a button, the joystick maps nothing,
  // but its edges are there to be read.
  JoystickCaptureActive = 1;
  // One poll at rest, so that the stick and buttons of the next poll are edges. It also takes in
  // the release of the keyboard's Return, which would otherwise still be down in the check.
  Stick(0, 0);
  ASSERT_EQ(PollInput(), 1);
  Stick(-31, -31, {0, 1});
  ASSERT_EQ(PollInput(), 1);
  for (uint8_t key : menu_keys) EXPECT_EQ(KeyState[key], 0) << int(key);
  EXPECT_EQ(IsJoyButtonJustPressed(0), 1);
  EXPECT_EQ(IsJoyButtonJustPressed(JOY_STICK_UP), 1);
}

// --- device loss ---------------------------------------------------------------------------------

TEST_F(InputTest, ALostJoystickReturnsZeroKeepsItsStateAndIsAcquiredAgain) {
  Script("joysticks 1");
  Start();
  UseJoystick(0);
  Stick(-31, 0, {3});
  ASSERT_EQ(PollInput(), 1);
  const JoystickState held = JoyState;
  // Costs one poll only. That poll keeps x at -31 and button 3 down; the next one delivers the
  // scripted 20 and the release.
  Next("lose joystick 0");
  Stick(20, 0);
  EXPECT_EQ(PollInput(), 0);
  EXPECT_EQ(JoyAxisX, -31);
  EXPECT_EQ(std::memcmp(&JoyState, &held, sizeof held), 0);
  EXPECT_EQ(PollInput(), 1);
  EXPECT_EQ(JoyAxisX, 20);
  EXPECT_EQ(JoyState.buttons[3], 0);
}

TEST_F(InputTest, AnUnpluggedJoystickIsAcquiredAgainWhenItIsBack) {
  Script("joysticks 1");
  Start();
  UseJoystick(0);
  ASSERT_EQ(PollInput(), 1);
  Next("unplug 0");
  // Unlike a lost device, an unplugged one stays away, so each poll tries to acquire it again and
  // fails.
  for (int i = 0; i < 3; i++) EXPECT_EQ(PollInput(), 0) << i;
  EXPECT_NE(DebugLog().find("DIReAcquire: SetDataFormat failed\n"), std::string::npos);
  Next("plug 0");
  Stick(-20, 0);
  EXPECT_EQ(PollInput(), 0);  // acquired again in this poll, read in the next
  EXPECT_EQ(PollInput(), 1);
  EXPECT_EQ(JoyAxisX, -20);
}

// --- joystick selection ---------------------------------------------------------------------------

TEST_F(InputTest, SelectJoystickOutsideTheListLeavesNoneActive) {
  // Indices 0 and 1 have no force feedback, index 2 has it. The invalid indices then include 3,
  // the first one past the end.
  Script("joysticks 2");
  Script("joysticks 1 ff");
  Start();
  EXPECT_EQ(SelectJoystick(2), 1);
  EXPECT_EQ(GetSelectedJoystick(), 2);
  EXPECT_EQ(JoystickHasForceFeedback(), 1);
  for (int32_t index : {-1, 3, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(index);
    // Joystick 2 is selected again before every bad index, so each failure has a device and two
    // effects to clear.
    ASSERT_EQ(SelectJoystick(2), 1);
    EXPECT_EQ(SelectJoystick(index), 0);
    // The selected index falls back to 0 although no joystick is active. Only the null device
    // tells this apart from joystick 0 being selected.
    EXPECT_EQ(GetSelectedJoystick(), 0);
    EXPECT_EQ(ActiveJoystick.device, nullptr);
    EXPECT_EQ(ActiveJoystick.jolt, nullptr);
    EXPECT_EQ(ActiveJoystick.steady, nullptr);
    EXPECT_EQ(ActiveJoystick.analogue, 0);
    EXPECT_EQ(JoystickHasForceFeedback(), 0);
  }
  // Joystick mode without a joystick reads the keyboard and reports the failure.
  InputDevice = INPUT_JOYSTICK;
  Key("Z", true);
  // The keyboard is read before the missing joystick makes the poll fail, so Z arrives despite the
  // 0.
  EXPECT_EQ(PollInput(), 0);
  EXPECT_EQ(KeyState[KEY_Z], 0x80);
}

TEST_F(InputTest, OfTheListedJoysticksEightAreKeptAndFailingOnesSkipped) {
  // Ten devices are listed: one that fails, eight plain ones and one with force feedback. The
  // failing one takes no slot, so the eight plain ones fill the list.
  Script("joysticks 1 axes 1");  // cannot take a range on y
  Script("joysticks 8");
  Script("joysticks 1 ff");      // the ninth that works
  for (int start = 0; start < 3; start++) {
    Start();
    EXPECT_EQ(JoystickCount, 8);
    for (int i = 0; i < 8; i++) EXPECT_NE(JoystickSlots[i].device, nullptr) << i;
    // No slot has force feedback, which shows that the last device was left out and did not
    // displace an earlier one.
    for (int i = 0; i < 8; i++) EXPECT_EQ(JoystickSlots[i].force_feedback, 0) << i;
    EXPECT_EQ(SelectJoystick(8), 0);
  }
}

// --- force feedback -----------------------------------------------------------------------------------

class ForceFeedbackTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    Script("joysticks 1 ff");
    Start();
    UseJoystick(0);
    ForceFeedbackEnabled = 1;
  }
  // Only meaningful once a record exists, so the tests first assert the count of new records.
  const ForceRecord* Last() { return GetForceRecord(ForceRecordCount() - 1); }
};

TEST_F(ForceFeedbackTest, StartUpMakesTheJoltAndTheSteadyEffect) {
  // Start has already selected joystick 0 and the fixture selects it again, yet there are just two
  // records: choosing a joystick does not make its effects anew. Creation order gives the numbers
  // used later, 0 for the jolt and 1 for the steady effect.
  ASSERT_EQ(ForceRecordCount(), 2);
  const ForceRecord* jolt = GetForceRecord(0);
  const ForceRecord* steady = GetForceRecord(1);
  EXPECT_EQ(jolt->operation, FORCE_CREATED);
  EXPECT_EQ(jolt->params.duration_ms, 250u);
  EXPECT_EQ(jolt->params.gain, 10000u);
  EXPECT_EQ(jolt->params.axis_count, 2);
  EXPECT_EQ(jolt->params.axes[0], static_cast<uint32_t>(DIJOFS_X));
  EXPECT_EQ(jolt->params.axes[1], static_cast<uint32_t>(DIJOFS_Y));
  EXPECT_EQ(jolt->params.direction[0] | jolt->params.direction[1], 0);
  EXPECT_EQ(jolt->params.magnitude, 0);
  EXPECT_EQ(steady->operation, FORCE_CREATED);
  EXPECT_EQ(steady->params.duration_ms, 15u);
  EXPECT_EQ(steady->params.gain, 7500u);
  EXPECT_EQ(steady->params.axis_count, 1);
  EXPECT_EQ(steady->params.axes[0], static_cast<uint32_t>(DIJOFS_Y));
  EXPECT_EQ(steady->params.direction[0], 1);
  EXPECT_EQ(steady->params.magnitude, 5000);
  EXPECT_EQ(JoystickHasForceFeedback(), 1);
  // Shutting down releases both.
  ShutdownInput();
  // Two created and two released make four. The second shutdown adds none, since there is nothing
  // left to release.
  ASSERT_EQ(ForceRecordCount(), 4);
  EXPECT_EQ(GetForceRecord(2)->operation, FORCE_RELEASED);
  EXPECT_EQ(GetForceRecord(3)->operation, FORCE_RELEASED);
  ShutdownInput();
  EXPECT_EQ(ForceRecordCount(), 4);
  EXPECT_EQ(JoystickCount, 1);  // kept until the next start
}

TEST_F(ForceFeedbackTest, AnImpactIsSentOnceAlongXWithItsLengthClamped) {
  struct Case {
    int32_t feedback, magnitude;
  };
  // The length is the absolute value, limited to 10000. 46341 is the first whole number whose
  // square, 2147488281, no longer fits in 32 signed bits, and INT_MIN has no positive counterpart,
  // so both ends check the arithmetic for overflow.
  const Case cases[] = {{3000, 3000},   {-3000, 3000},       {1, 1},           {9999, 9999},
                        {10000, 10000}, {46341, 10000},      {-46341, 10000},  {INT_MAX, 10000},
                        {INT_MIN, 10000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.feedback);
    NewForceRecords();
    SteeringFeedback = c.feedback;
    ASSERT_EQ(PollInput(), 1);
    ASSERT_EQ(NewForceRecords(), 1);
    const ForceRecord* r = Last();
    EXPECT_EQ(r->operation, FORCE_SET);
    EXPECT_EQ(r->effect, 0);
    EXPECT_EQ(r->flags, DIEP_DIRECTION | DIEP_TYPEPARAMS | DIEP_START);
    // The direction keeps the sign and full size of the feedback; only the magnitude is clamped.
    // For -3000 this is direction -3000 with magnitude 3000.
    EXPECT_EQ(r->params.direction[0], c.feedback);
    EXPECT_EQ(r->params.direction[1], 0);
    EXPECT_EQ(r->params.magnitude, c.magnitude);
    EXPECT_EQ(ImpactPending, 0);
    EXPECT_EQ(PendingImpactX, 0);
    // With the feedback back at zero the next poll sends nothing, so the single record above was
    // not the start of a repeat.
    SteeringFeedback = 0;
    ASSERT_EQ(PollInput(), 1);
    EXPECT_EQ(NewForceRecords(), 0);
  }
}

TEST_F(ForceFeedbackTest, NothingIsLatchedWhilePausedAndALatchWaitsForForceFeedback) {
  NewForceRecords();
  SteeringFeedback = 3000;
  GamePaused = 1;
  ASSERT_EQ(PollInput(), 1);
  EXPECT_EQ(ImpactPending, 0);
  EXPECT_EQ(NewForceRecords(), 0);
  GamePaused = 0;
  // Switched off, or on the keyboard: the jolt is latched and not sent.
  for (int keyboard = 0; keyboard < 2; keyboard++) {
    // The first pass has the joystick with force feedback off, the second has it on with the
    // keyboard. Each blocks the sending by a different condition.
    ForceFeedbackEnabled = keyboard;
    InputDevice = keyboard ? INPUT_KEYBOARD : INPUT_JOYSTICK;
    ASSERT_EQ(PollInput(), 1);
    EXPECT_EQ(ImpactPending, 1);
    EXPECT_EQ(PendingImpactX, 3000);
    EXPECT_EQ(NewForceRecords(), 0);
  }
  // The latch is sent once both allow it, even after the impact has passed.
  SteeringFeedback = 0;
  ForceFeedbackEnabled = 1;
  InputDevice = INPUT_JOYSTICK;
  ASSERT_EQ(PollInput(), 1);
  ASSERT_EQ(NewForceRecords(), 1);
  EXPECT_EQ(Last()->params.magnitude, 3000);
  // A direct call with two negative components returns 0 and plays nothing; the count after the
  // next poll would show a record from either.
  EXPECT_EQ(PlayImpactEffect(-10000, -5000), 0);
  ASSERT_EQ(PollInput(), 1);
  EXPECT_EQ(NewForceRecords(), 0);
}

TEST_F(ForceFeedbackTest, TheConstantForceIsOneSteadyUpdate) {
  NewForceRecords();
  // Here the magnitude keeps its sign and is limited on both sides, so INT_MIN becomes -10000. The
  // jolt carries its sign in the direction instead.
  const int32_t cases[][2] = {{4000, 4000}, {-2500, -2500}, {20000, 10000}, {INT_MIN, -10000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    EXPECT_EQ(SetConstantForce(c[0]), 1);
    // SetConstantForce only stores the request; the next poll sends it and clears the flag.
    EXPECT_EQ(ConstantForcePending, 1);
    ASSERT_EQ(PollInput(), 1);
    ASSERT_EQ(NewForceRecords(), 1);
    EXPECT_EQ(Last()->effect, 1);
    // No direction flag: the direction stays the 1 it was created with, and the sign of the
    // magnitude alone turns the force round.
    EXPECT_EQ(Last()->flags, DIEP_TYPEPARAMS | DIEP_START);
    EXPECT_EQ(Last()->params.magnitude, c[1]);
    EXPECT_EQ(Last()->params.direction[0], 1);
    EXPECT_EQ(ConstantForcePending, 0);
    ASSERT_EQ(PollInput(), 1);
    EXPECT_EQ(NewForceRecords(), 0);
  }
}

TEST_F(InputTest, AJoystickWithoutForceFeedbackGetsNoEffects) {
  Script("joysticks 1");
  Start();
  UseJoystick(0);
  ForceFeedbackEnabled = 1;
  SteeringFeedback = 3000;
  SetConstantForce(4000);
  ASSERT_EQ(PollInput(), 1);
  // This is the total, not a difference, so no effect was even created for such a joystick at
  // start-up.
  EXPECT_EQ(ForceRecordCount(), 0);
  EXPECT_EQ(JoystickHasForceFeedback(), 0);
  SteeringFeedback = 0;
}

TEST_F(InputTest, TheLatchesNothingSetsReadAsClear) {
  EXPECT_EQ(IsInputLatch1Set(), 0);
  EXPECT_EQ(IsInputLatch2Set(), 0);
  InputLatch1[0] = 1;
  InputLatch2[0] = 1;
  InputLatch2[1] = 1;
  EXPECT_EQ(IsInputLatch1Set(), 1);
  EXPECT_EQ(IsInputLatch2Set(), 0);
  ClearInputLatch1();
  ClearInputLatch2();
  // The elements are read directly because the query for the second latch gives 0 even with both
  // of its elements set, and so could not show that they were cleared.
  EXPECT_EQ(InputLatch1[0] | InputLatch1[1] | InputLatch2[0] | InputLatch2[1], 0);
}

}  // namespace

// The any-key poll of the splash and loading screens.
TEST(PollAnyKeyDown, LooksAtEveryKeyButByte255) {
  WindowActive = 0;  // the poll leaves the key state alone while the window is inactive
  // This test has no fixture, so keys left down by earlier tests are wiped here.
  std::memset(KeyState, 0, sizeof KeyState);
  KeyState[255] = 0x80;
  EXPECT_EQ(PollAnyKeyDown(), 0);
  // 254 is the last byte looked at, next to the ignored one.
  KeyState[254] = 0x80;
  EXPECT_EQ(PollAnyKeyDown(), 1);
  KeyState[254] = 0;
  // The value 1 lacks the 0x80 bit of a held key, so any non-zero byte counts, and index 0 is
  // included.
  KeyState[0] = 1;
  EXPECT_EQ(PollAnyKeyDown(), 1);
}
