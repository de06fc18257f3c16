// The device layer under the headless back end: formats, levels, acquisition,
// axis scaling and dead zones, device loss, and the recording force device.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/input/dinput.h"
#include "platform/input/dinput_testing.h"
#include "support/input_testing.h"

namespace {

using input_testing::Next;
using input_testing::Script;

// SetUp opens the window but leaves Open to each test, because tests with joysticks add their
// Script lines before the input object is created. TearDown must release the object, since a
// second one can't be created while the first exists.
class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = input_testing::OpenTestWindow();
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    // TearDown also runs after a failed SetUp or a failed Open, and then input is still null.
    if (input != nullptr) ReleaseInputObject(input);
  }
  void Open() { ASSERT_EQ(DirectInputCreate(GetProgramInstance(), DIRECTINPUT_VERSION_5, &input), DI_OK); }

  // The first listed joystick, set up as the game sets one up, acquired.
  InputDeviceRef OpenJoystick(bool game_ranges = true) {
    JoystickInstance first = {};
    // An index of -1 marks that the callback never ran; the check after the listing relies on it.
    first.index = -1;
    EnumJoysticks(
        input,
        [](const JoystickInstance* i, void* out) {
          *static_cast<JoystickInstance*>(out) = *i;
          // Stopping here keeps the first joystick; going on would overwrite it with the next one
          // listed.
          return static_cast<int32_t>(DIENUM_STOP);
        },
        &first);
    // The checks in this helper are EXPECT because a gtest ASSERT can't be used in a function that
    // returns a value.
    EXPECT_GE(first.index, 0);
    InputDeviceRef joystick = nullptr;
    EXPECT_EQ(CreateJoystickDevice(input, &first, &joystick), DI_OK);
    EXPECT_EQ(SetDeviceDataFormat(joystick, DATA_FORMAT_JOYSTICK), DI_OK);
    if (game_ranges) {
      // Z is left out on purpose for the tests that read it: it keeps the default range of 0 to
      // 65535.
      for (uint32_t axis : {DIJOFS_X, DIJOFS_Y}) {
        EXPECT_EQ(SetAxisRange(joystick, axis, -31, 31), DI_OK);
        // The dead zone is in ten-thousandths of the range, so 3 is 0.03 percent, roughly 10 raw
        // counts on each side of the centre.
        EXPECT_EQ(SetAxisDeadZone(joystick, axis, 3), DI_OK);
      }
    }
    // Acquiring comes last: it needs a data format, and an acquired device refuses to have its
    // format set.
    EXPECT_EQ(AcquireDevice(joystick), DI_OK);
    return joystick;
  }

  DIJoyState Read(InputDeviceRef joystick) {
    // Events scripted with Next show up in the device once a new input poll has begun, so every
    // read starts one.
    BeginInputPoll();
    DIJoyState state;
    // The filler makes a field that GetDeviceState leaves unwritten show up as 0x55 bytes instead
    // of passing for a zero at rest.
    std::memset(&state, 0x55, sizeof state);
    EXPECT_EQ(PollDevice(joystick), DI_OK);
    EXPECT_EQ(GetDeviceState(joystick, sizeof state, &state), DI_OK);
    return state;
  }

  WindowHandle window = nullptr;
  InputObjectRef input = nullptr;
};

// --- axis scaling -----------------------------------------------------------------

TEST(AxisScaling, GameRangeThresholds) {
  // Where the values the game tests (8/9, 14/15, 27/28) begin, on both sides.
  const int32_t cases[][2] = {
      {-32768, -31}, {-29070, -28}, {-29069, -27}, {-15333, -15}, {-15332, -14}, {-8993, -9}, {-8992, -8},
      {-539, -1},    {-538, 0},     {-1, 0},       {0, 0},        {537, 0},      {538, 1},    {8991, 8},
      {8992, 9},     {15331, 14},   {15332, 15},   {29068, 27},   {29069, 28},   {32767, 31},
  };
  // One step is about 1057 raw counts (32767 / 31), and the value changes halfway between steps: 1
  // begins at 538, and 9 at 8992, about 8.5 steps out. The negative side begins one count later,
  // at -539, because raw values mirror around -0.5.
  for (const auto& c : cases) EXPECT_EQ(ScaleJoystickAxis(c[0], -31, 31, 3), c[1]) << "raw " << c[0];
}

TEST(AxisScaling, SymmetricMonotonicAndEveryValueReached) {
  // One below the lowest value, so that the first result, -31, passes the step check as a rise of
  // one.
  int32_t previous = -32;
  // One counter for each value from -31 to 31, indexed by the value plus 31.
  int reached[63] = {};
  for (int32_t raw = -32768; raw <= 32767; raw++) {
    const int32_t v = ScaleJoystickAxis(raw, -31, 31, 3);
    ASSERT_GE(v, previous) << raw;
    // Together with the check above, this means each raw count either keeps the value or raises it
    // by exactly one, so none is skipped.
    ASSERT_LE(v - previous, 1) << raw;
    // The mirror of raw is -1 - raw, not -raw: that pairs -32768 with 32767 and -1 with 0, while
    // -(-32768) would lie outside the raw range.
    ASSERT_EQ(ScaleJoystickAxis(-1 - raw, -31, 31, 3), -v) << raw;
    reached[v + 31]++;
    previous = v;
  }
  for (int i = 0; i < 63; i++) EXPECT_GT(reached[i], 0) << i - 31;
}

TEST(AxisScaling, DeadZoneIsAFractionOfTheRangeAroundItsCentre) {
  // Half the range dead: the live part starts from the centre value, not with a jump.
  EXPECT_EQ(ScaleJoystickAxis(16383, -10000, 10000, 5000), 0);
  // The first live count. About 16384 counts are left to cover 10000 units, so one count is worth
  // about 0.61 and rounds to 1. Without rescaling the live part, the value would jump to about
  // 5000 here.
  EXPECT_EQ(ScaleJoystickAxis(16384, -10000, 10000, 5000), 1);
  EXPECT_EQ(ScaleJoystickAxis(-16384, -10000, 10000, 5000), 0);
  EXPECT_EQ(ScaleJoystickAxis(-16385, -10000, 10000, 5000), -1);
  EXPECT_EQ(ScaleJoystickAxis(32767, -10000, 10000, 5000), 10000);
  EXPECT_EQ(ScaleJoystickAxis(-32768, -10000, 10000, 5000), -10000);
  // All of it dead; none of it; the default range 0..65535; out-of-range inputs clamp.
  EXPECT_EQ(ScaleJoystickAxis(32767, -31, 31, 10000), 0);
  // -1 and 0 are the two raw counts around the centre, and both must read as centre even with no
  // dead zone.
  EXPECT_EQ(ScaleJoystickAxis(-1, -10000, 10000, 0), 0);
  EXPECT_EQ(ScaleJoystickAxis(0, -10000, 10000, 0), 0);
  // A range that doesn't straddle zero works the same way: its centre is the middle of the range,
  // and the two raw ends give exactly 0 and 65535.
  EXPECT_EQ(ScaleJoystickAxis(-32768, 0, 65535, 0), 0);
  EXPECT_EQ(ScaleJoystickAxis(32767, 0, 65535, 0), 65535);
  EXPECT_EQ(ScaleJoystickAxis(100000, -31, 31, 3), 31);
  EXPECT_EQ(ScaleJoystickAxis(-100000, -31, 31, -5), -31);
}

// --- devices --------------------------------------------------------------------------

TEST_F(DeviceTest, TheObjectNeedsAnInstanceAndVersionFive) {
  InputObjectRef other = nullptr;
  EXPECT_EQ(DirectInputCreate(nullptr, DIRECTINPUT_VERSION_5, &other), DIERR_INVALIDPARAM);
  EXPECT_EQ(DirectInputCreate(GetProgramInstance(), 0x0300, &other), DIERR_INVALIDPARAM);
  // Neither refused call may leave anything in the output.
  EXPECT_EQ(other, nullptr);
  Open();
  // The fixture's object still exists, and only one is allowed at a time.
  EXPECT_EQ(DirectInputCreate(GetProgramInstance(), DIRECTINPUT_VERSION_5, &other), DIERR_GENERIC);
}

TEST_F(DeviceTest, FormatsLevelsAndAcquisitionAreChecked) {
  Open();
  InputDeviceRef keyboard = nullptr;
  InputDeviceRef mouse = nullptr;
  ASSERT_EQ(CreateSystemKeyboard(input, &keyboard), DI_OK);
  ASSERT_EQ(CreateSystemMouse(input, &mouse), DI_OK);
  uint8_t keys[256];
  EXPECT_EQ(AcquireDevice(keyboard), DIERR_INVALIDPARAM);  // no data format yet
  EXPECT_EQ(SetDeviceDataFormat(keyboard, DATA_FORMAT_MOUSE), DIERR_INVALIDPARAM);
  EXPECT_EQ(SetDeviceDataFormat(keyboard, DATA_FORMAT_KEYBOARD), DI_OK);
  // The three refusals are a missing window, both exclusivity flags at once, and no flag saying
  // when the device is available. A valid level names one choice of each kind.
  EXPECT_EQ(SetDeviceCooperativeLevel(keyboard, nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DIERR_INVALIDPARAM);
  EXPECT_EQ(SetDeviceCooperativeLevel(keyboard, window, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND),
            DIERR_INVALIDPARAM);
  EXPECT_EQ(SetDeviceCooperativeLevel(keyboard, window, DISCL_NONEXCLUSIVE), DIERR_INVALIDPARAM);
  EXPECT_EQ(SetDeviceCooperativeLevel(keyboard, window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
  EXPECT_EQ(GetDeviceState(keyboard, sizeof keys, keys), DIERR_NOTACQUIRED);
  EXPECT_EQ(AcquireDevice(keyboard), DI_OK);
  // Acquiring twice is harmless, and the result tells the caller that nothing changed.
  EXPECT_EQ(AcquireDevice(keyboard), DI_NOEFFECT);
  EXPECT_EQ(SetDeviceDataFormat(keyboard, DATA_FORMAT_KEYBOARD), DIERR_ACQUIRED);
  // The size must match the format exactly; one byte short of 256 is refused rather than partly
  // filled.
  EXPECT_EQ(GetDeviceState(keyboard, 255, keys), DIERR_INVALIDPARAM);
  // A keyboard needs no polling: the call has no effect, and the state can be read straight after
  // it.
  EXPECT_EQ(PollDevice(keyboard), DI_NOEFFECT);
  EXPECT_EQ(GetDeviceState(keyboard, sizeof keys, keys), DI_OK);

  // The mouse: opened, and never moving.
  ASSERT_EQ(SetDeviceDataFormat(mouse, DATA_FORMAT_MOUSE), DI_OK);
  ASSERT_EQ(SetDeviceCooperativeLevel(mouse, window, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
  InputEventRef event = CreateInputEvent();
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(SetEventNotification(mouse, event), DI_OK);
  // The buffer size has to be set before the mouse is acquired; the same call is refused once it
  // is.
  EXPECT_EQ(SetBufferSize(mouse, 32), DI_OK);
  EXPECT_EQ(AcquireDevice(mouse), DI_OK);
  EXPECT_EQ(SetBufferSize(mouse, 16), DIERR_ACQUIRED);
  DIMouseState state;
  std::memset(&state, 0x55, sizeof state);
  EXPECT_EQ(GetDeviceState(mouse, sizeof state, &state), DI_OK);
  // The OR is 0 only when all three movements are 0, which also shows that the 0x55 filler was
  // replaced.
  EXPECT_EQ(state.x | state.y | state.z, 0);
  CloseInputEvent(event);
  ReleaseDevice(keyboard);
  ReleaseDevice(mouse);
  EXPECT_EQ(AcquireDevice(keyboard), DIERR_INVALIDPARAM);  // released
}

TEST_F(DeviceTest, KeyboardReadsTheScriptedKeysAndALossFailsOneRead) {
  Open();
  InputDeviceRef keyboard = nullptr;
  ASSERT_EQ(CreateSystemKeyboard(input, &keyboard), DI_OK);
  ASSERT_EQ(SetDeviceDataFormat(keyboard, DATA_FORMAT_KEYBOARD), DI_OK);
  // No cooperative level was set here: the data format alone is enough to acquire the keyboard.
  ASSERT_EQ(AcquireDevice(keyboard), DI_OK);
  Next("key down Z");
  Next("key down 0xC8");
  BeginInputPoll();
  uint8_t keys[256] = {};
  ASSERT_EQ(GetDeviceState(keyboard, sizeof keys, keys), DI_OK);
  // 0x2C is the scan code of Z, and the other key is scripted by its code directly. A key that is
  // down reads as 0x80, and the rest must be 0.
  for (int k = 0; k < 256; k++) EXPECT_EQ(keys[k], k == 0x2C || k == 0xC8 ? 0x80 : 0) << k;

  // The loss and the release of Z arrive in the same poll, so the key changes while the program
  // can't read the keyboard.
  Next("lose keyboard");
  Next("key up Z");
  BeginInputPoll();
  uint8_t kept[256];
  std::memset(kept, 0x11, sizeof kept);
  EXPECT_EQ(GetDeviceState(keyboard, sizeof kept, kept), DIERR_INPUTLOST);
  EXPECT_EQ(kept[0], 0x11);  // nothing written
  // The loss is reported once and also ends the acquisition, so later reads fail differently until
  // AcquireDevice is called.
  EXPECT_EQ(GetDeviceState(keyboard, sizeof kept, kept), DIERR_NOTACQUIRED);
  EXPECT_EQ(AcquireDevice(keyboard), DI_OK);
  ASSERT_EQ(GetDeviceState(keyboard, sizeof keys, keys), DI_OK);
  // After acquiring again, the state is current without another poll: Z went up during the loss,
  // and 0xC8 is still held.
  EXPECT_EQ(keys[0x2C], 0);
  EXPECT_EQ(keys[0xC8], 0x80);
}

TEST_F(DeviceTest, JoystickAxesAreScaledAndAbsentPartsReadAsRest) {
  Script("joysticks 1 axes 3 buttons 4");
  Open();
  InputDeviceRef joystick = OpenJoystick();
  InputDeviceCaps caps = {};
  ASSERT_EQ(GetDeviceCapabilities(joystick, &caps), DI_OK);
  EXPECT_EQ(caps.axes, 3);
  EXPECT_EQ(caps.buttons, 4);
  EXPECT_EQ(caps.flags & DIDC_FORCEFEEDBACK, 0u);
  EXPECT_EQ(caps.device_type, JoystickDeviceType(DIDEVTYPEJOYSTICK_TRADITIONAL));
  // Only axes it has take properties.
  EXPECT_EQ(SetAxisRange(joystick, DIJOFS_RX, -5, 5), DIERR_INVALIDPARAM);
  // An axis the joystick does have still needs a range that isn't empty and a dead zone of at most
  // 10000, which is the whole range.
  EXPECT_EQ(SetAxisRange(joystick, DIJOFS_Z, 5, 5), DIERR_INVALIDPARAM);
  EXPECT_EQ(SetAxisDeadZone(joystick, DIJOFS_Z, 10001), DIERR_INVALIDPARAM);

  DIJoyState rest = Read(joystick);
  EXPECT_EQ(rest.x, 0);
  EXPECT_EQ(rest.y, 0);
  EXPECT_EQ(rest.z, 32768);  // the centre of the default range 0..65535
  EXPECT_EQ(rest.rotationX, 0);
  // An unused hat reads as all ones, not 0, because 0 is a direction: straight up.
  for (uint32_t hat : rest.hats) EXPECT_EQ(hat, 0xFFFFFFFFu);
  for (uint8_t b : rest.buttons) EXPECT_EQ(b, 0);

  Next("axis 0 x -32768");
  // 8992 is the first raw count that gives 9 in the game's range, so this checks that the device
  // applies the same scaling as the tests above.
  Next("axis 0 y 8992");
  Next("axis 0 z 32767");
  Next("button 0 3 down");
  DIJoyState moved = Read(joystick);
  EXPECT_EQ(moved.x, -31);
  EXPECT_EQ(moved.y, 9);
  EXPECT_EQ(moved.z, 65535);
  for (int b = 0; b < 32; b++) EXPECT_EQ(moved.buttons[b], b == 3 ? 0x80 : 0) << b;
  // A button the device lacks cannot be scripted.
  EXPECT_EQ(AddInputScriptLine("100 button 0 4 down"), 0);
}

TEST_F(DeviceTest, ALostJoystickFailsOnceAnUnpluggedOneUntilItIsBack) {
  Script("joysticks 1");
  Open();
  InputDeviceRef joystick = OpenJoystick();
  Next("lose joystick 0");
  BeginInputPoll();
  // For a joystick, polling is enough to discover a loss; no state read is needed.
  EXPECT_EQ(PollDevice(joystick), DIERR_INPUTLOST);
  EXPECT_EQ(PollDevice(joystick), DIERR_NOTACQUIRED);
  EXPECT_EQ(AcquireDevice(joystick), DI_OK);
  EXPECT_EQ(PollDevice(joystick), DI_OK);

  Next("unplug 0");
  BeginInputPoll();
  DIJoyState state;
  EXPECT_EQ(GetDeviceState(joystick, sizeof state, &state), DIERR_INPUTLOST);
  // The loss has already ended the acquisition, so the answer is that the joystick is unplugged,
  // not that it is acquired.
  EXPECT_EQ(SetDeviceDataFormat(joystick, DATA_FORMAT_JOYSTICK), DIERR_UNPLUGGED);
  EXPECT_EQ(AcquireDevice(joystick), DIERR_UNPLUGGED);
  InputDeviceCaps caps = {};
  // Capabilities can still be asked for while it is unplugged; the cleared DIDC_ATTACHED flag is
  // how a caller sees its absence.
  ASSERT_EQ(GetDeviceCapabilities(joystick, &caps), DI_OK);
  EXPECT_EQ(caps.flags & DIDC_ATTACHED, 0u);
  // While unplugged it is not listed.
  int listed = 0;
  EnumJoysticks(input, [](const JoystickInstance*, void* n) { ++*static_cast<int*>(n); return int32_t{DIENUM_CONTINUE}; },
                &listed);
  EXPECT_EQ(listed, 0);

  Next("plug 0");
  BeginInputPoll();
  // The same handle works again after plugging in. The only attempt to set a format since then
  // failed, so the one from OpenJoystick is still in force.
  EXPECT_EQ(AcquireDevice(joystick), DI_OK);
  EXPECT_EQ(GetDeviceState(joystick, sizeof state, &state), DI_OK);
}

TEST_F(DeviceTest, TheForceDeviceRecordsClampedEffects) {
  // The two lines add up: joystick 0 has force feedback, and joystick 1, used at the end of the
  // test, does not.
  Script("joysticks 1 ff");
  Script("joysticks 1");
  Open();
  InputDeviceRef joystick = OpenJoystick();
  const ConstantForceParams jolt = {250, 10000, 2, {DIJOFS_X, DIJOFS_Y}, {0, 0}, 0};
  ForceEffectRef effect = nullptr;
  ASSERT_EQ(CreateConstantForceEffect(joystick, &jolt, &effect), DI_OK);
  ASSERT_EQ(ForceRecordCount(), 1);
  EXPECT_EQ(GetForceRecord(0)->operation, FORCE_CREATED);
  EXPECT_EQ(GetForceRecord(0)->params.duration_ms, 250u);

  ConstantForceParams push = jolt;
  push.direction[0] = -70000;
  push.magnitude = 25000;
  push.duration_ms = 1;  // not named by the flags: stays 250
  // The flags choose which fields are taken from push. Direction and magnitude are named and the
  // duration isn't, so the effect keeps the rest of its earlier settings.
  ASSERT_EQ(SetEffectParameters(effect, &push, DIEP_DIRECTION | DIEP_TYPEPARAMS | DIEP_START), DI_OK);
  ASSERT_EQ(ForceRecordCount(), 2);
  const ForceRecord* r = GetForceRecord(1);
  EXPECT_EQ(r->operation, FORCE_SET);
  EXPECT_EQ(r->joystick, 0);
  EXPECT_EQ(r->effect, 0);
  EXPECT_EQ(r->flags, DIEP_DIRECTION | DIEP_TYPEPARAMS | DIEP_START);
  // The direction is recorded as given, however large, while the magnitude is cut from 25000 to
  // the limit of 10000.
  EXPECT_EQ(r->params.direction[0], -70000);
  EXPECT_EQ(r->params.magnitude, 10000);
  EXPECT_EQ(r->params.duration_ms, 250u);

  // Playing needs the device in hand; an axis it lacks is refused.
  UnacquireDevice(joystick);
  EXPECT_EQ(SetEffectParameters(effect, &push, DIEP_TYPEPARAMS | DIEP_START), DIERR_NOTACQUIRED);
  ConstantForceParams bad_axis = jolt;
  bad_axis.axes[1] = DIJOFS_RZ;
  ForceEffectRef refused = nullptr;
  EXPECT_EQ(CreateConstantForceEffect(joystick, &bad_axis, &refused), DIERR_INVALIDPARAM);
  // Still 2: neither the refused play nor the refused creation leaves a record.
  EXPECT_EQ(ForceRecordCount(), 2);
  // Releasing an effect works, and is recorded, even while the joystick isn't acquired.
  ReleaseEffect(effect);
  ASSERT_EQ(ForceRecordCount(), 3);
  EXPECT_EQ(GetForceRecord(2)->operation, FORCE_RELEASED);
  EXPECT_EQ(GetForceRecord(3), nullptr);

  // A joystick without force feedback makes no effects.
  JoystickInstance second = {1, JoystickDeviceType(DIDEVTYPEJOYSTICK_TRADITIONAL), ""};
  InputDeviceRef plain = nullptr;
  ASSERT_EQ(CreateJoystickDevice(input, &second, &plain), DI_OK);
  EXPECT_EQ(CreateConstantForceEffect(plain, &jolt, &refused), DIERR_INVALIDPARAM);
  EXPECT_EQ(refused, nullptr);
}

}  // namespace
