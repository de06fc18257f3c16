// Input devices, key state and control bits.
#include "shell/input.h"

#include <cstdlib>
#include <cstring>

#include "camera/replays.h"
#include "car/physics.h"
#include "core/debuglog.h"
#include "frontend/config.h"
#include "hud/pause.h"
#include "platform/env/switches.h"
#include "shell/entry.h"

// The position in the table is the BIND_ action and the value is the key code. Entry 8
// (BIND_FAST_STEER) is 0x39, DIK_SPACE, and entry 9 (BIND_HANDBRAKE) is 0x1C, DIK_RETURN. A new
// order of the actions needs the same new order here.
const uint8_t DefaultKeyboardMap[KEY_BINDING_COUNT] = {
    0x3B, 0x3C, 0x3D, 0x3E, 0x2C, 0x2D, 0x28, 0x35, 0x39, 0x1C,
    0x2B, 0x24, 0x25, 0x26, 0x2E, 0x23, 0x02, 0x03, 0x00, 0x00};
// Accelerate on the stick up, brake down, then the buttons.
const uint8_t DefaultJoystickMap[JOY_BINDING_COUNT] = {32, 33, 0, 2, 1, 3, 4, 5, 6, 7, 8, 9};

uint8_t KeyState[256] = {};
uint8_t PrevKeyState[256] = {};
uint8_t KeyBindings[KEY_BINDING_COUNT] = {};
uint8_t JoyButtonBindings[JOY_BINDING_COUNT] = {};
uint32_t ControlBits = 0;
uint8_t InputDevice = 0;
JoystickState JoyState = {}, PrevJoyState = {};
int32_t JoyAxisX = 0, JoyAxisY = 0;
int32_t PrevJoyAxisY = 0;
int32_t AnalogueJoystickActive = 0;
int32_t MenuInputMode = 0;
int32_t JoystickCaptureActive = 0;
JoystickSlot JoystickSlots[MAX_JOYSTICKS] = {};
int32_t JoystickCount = 0;
JoystickSlot ActiveJoystick = {};
int32_t SelectedJoystickIndex = 0;
int32_t PendingImpactX = 0, PendingImpactY = 0, ImpactPending = 0;
int32_t PendingConstantForce = 0, ConstantForcePending = 0;
uint8_t InputLatch1[2] = {}, InputLatch2[2] = {};

// These handles own their devices until ShutdownInput, which also tests them to learn what was
// opened. A non-null g_input means that input is running.
static InputObjectRef g_input = nullptr;
static InputDeviceRef g_keyboard = nullptr;
static InputDeviceRef g_mouse = nullptr;
static InputEventRef g_mouse_event = nullptr;
static uint32_t g_poll_number = 0;  // of the last PollInput

// Force-feedback magnitudes and gains are on this scale.
static constexpr int32_t FORCE_MAX = 10000;

// Axis thresholds: steering and the menu arrows, the stick-up and stick-down
// controls, and full deflection for fast steering.
static constexpr int32_t STEER_THRESHOLD = 8;
// The axes run from -31 to 31 and the tests are strict, so the stick counts as up or down from 15
// onwards, and as fully deflected from 28.
static constexpr int32_t STICK_CONTROL_THRESHOLD = 14;
static constexpr int32_t FULL_LOCK_THRESHOLD = 27;

// The joystick entry that drives each key binding in play, in the order they are written.
struct JoyToKey {
  // An index into JoyButtonBindings, not a button number; the control found there may be a button,
  // a stick direction or none.
  uint8_t joystick_entry;
  uint8_t binding;
};
// The order matters when two actions share a key: each entry overwrites that key's byte, so the
// later one decides.
static constexpr JoyToKey kGameJoyMap[] = {
    {0, BIND_ACCELERATE}, {1, BIND_BRAKE},   {2, BIND_FAST_STEER},  {3, BIND_HANDBRAKE},
    {4, BIND_BURNOUT},    {6, BIND_LOOK_LEFT}, {7, BIND_LOOK_RIGHT}, {5, BIND_LOOK_BACK},
    {8, BIND_CRUISE},     {9, BIND_HORN},    {10, BIND_NEXT_CAMERA}, {11, BIND_TRIPOD_CAMERA},
};

// The key bindings that make the control bits.
struct BindingBit {
  uint8_t binding;
  uint32_t bit;
};
static constexpr BindingBit kControlBindings[] = {
    {BIND_STEER_LEFT, CONTROL_STEER_LEFT}, {BIND_STEER_RIGHT, CONTROL_STEER_RIGHT},
    {BIND_ACCELERATE, CONTROL_ACCELERATE}, {BIND_BRAKE, CONTROL_BRAKE},
    {BIND_FAST_STEER, CONTROL_FAST_STEER}, {BIND_HANDBRAKE, CONTROL_HANDBRAKE},
    {BIND_BURNOUT, CONTROL_BURNOUT},       {BIND_CRUISE, CONTROL_CRUISE},
    {BIND_HORN, CONTROL_HORN},
};

// --- devices -----------------------------------------------------------------------

static InputDeviceRef DeviceNumbered(int32_t device) {
  // The joystick is whichever device ActiveJoystick holds at the moment, so acquiring another one
  // means putting it there first. An unknown number gives null, which callers turn into a result
  // of 0.
  switch (device) {
    case INPUT_KEYBOARD: return g_keyboard;
    case INPUT_MOUSE: return g_mouse;
    case INPUT_JOYSTICK: return ActiveJoystick.device;
    default: return nullptr;
  }
}

// Compares with DI_OK instead of testing for success, so a success code with another meaning, such
// as DirectInput's answer for a device already acquired, also gives 0.
int32_t AcquireInputDevice(int32_t device) {
  InputDeviceRef d = DeviceNumbered(device);
  if (d == nullptr) return 0;
  return AcquireDevice(d) == DI_OK ? 1 : 0;
}

int32_t DIReAcquire(int32_t device) {
  InputDeviceRef d = DeviceNumbered(device);
  if (d == nullptr) return 0;
  // Indexed by device number, so the order must follow INPUT_KEYBOARD, INPUT_MOUSE,
  // INPUT_JOYSTICK. The null test above has already turned away numbers outside 0..2.
  static constexpr InputDataFormat kFormats[] = {DATA_FORMAT_KEYBOARD, DATA_FORMAT_MOUSE, DATA_FORMAT_JOYSTICK};
  // A refused format is only logged; the acquisition is still tried and alone decides the result.
  if (!DiSucceeded(SetDeviceDataFormat(d, kFormats[device]))) WriteDebugLog("DIReAcquire: SetDataFormat failed");
  return AcquireInputDevice(device);
}

// The effects go before the device that made them, and the device is unacquired before its
// release. Emptying the slot at the end keeps a second call from releasing the same handles again.
static void ReleaseJoystickSlot(JoystickSlot& slot) {
  ReleaseEffect(slot.jolt);
  ReleaseEffect(slot.steady);
  if (slot.device != nullptr) {
    UnacquireDevice(slot.device);
    ReleaseDevice(slot.device);
  }
  slot = JoystickSlot{};
}

// Everything made from the input object is released before the object itself. InitInput also uses
// this to undo a half-finished start, so each part may still be null here.
void ShutdownInput() {
  CloseInputEvent(g_mouse_event);
  g_mouse_event = nullptr;
  for (InputDeviceRef* d : {&g_keyboard, &g_mouse}) {
    if (*d == nullptr) continue;
    UnacquireDevice(*d);
    ReleaseDevice(*d);
    *d = nullptr;
  }
  for (JoystickSlot& slot : JoystickSlots) ReleaseJoystickSlot(slot);
  // Only cleared, not released: it is a copy of a slot, and the loop above has already released
  // the handles it holds.
  ActiveJoystick = JoystickSlot{};
  ReleaseInputObject(g_input);
  g_input = nullptr;
}

static ForceEffectRef MakeEffect(InputDeviceRef device, const ConstantForceParams& params) {
  ForceEffectRef effect = nullptr;
  if (!DiSucceeded(CreateConstantForceEffect(device, &params, &effect))) return nullptr;
  return effect;
}

// The jolt of a collision: both axes, a quarter second, pushed along x later.
static constexpr ConstantForceParams kJoltEffect = {250, 10000, 2, {DIJOFS_X, DIJOFS_Y}, {0, 0}, 0};
// The steady pull of the tyres, along y.
static constexpr ConstantForceParams kSteadyEffect = {15, 7500, 1, {DIJOFS_Y, 0}, {1, 0}, 5000};

// On false the device still belongs to the caller, which releases it. The range of -31..31 set
// here is what the axis thresholds in this file are measured against.
static bool SetUpJoystick(InputDeviceRef device) {
  if (!DiSucceeded(SetDeviceDataFormat(device, DATA_FORMAT_JOYSTICK))) return false;
  if (!DiSucceeded(SetDeviceCooperativeLevel(device, MainWindow, DISCL_EXCLUSIVE | DISCL_FOREGROUND))) return false;
  for (uint32_t axis : {DIJOFS_X, DIJOFS_Y}) {
    if (!DiSucceeded(SetAxisRange(device, axis, -31, 31))) return false;
    if (!DiSucceeded(SetAxisDeadZone(device, axis, 3))) return false;
  }
  // AcquireInputDevice reaches a joystick only through ActiveJoystick, so the device is put there
  // for the attempt. After a success it stays there until SelectJoystick replaces the whole entry.
  ActiveJoystick.device = device;
  if (!AcquireInputDevice(INPUT_JOYSTICK)) {
    ActiveJoystick.device = nullptr;
    return false;
  }
  return true;
}

// One listed joystick: kept in the next slot when every step works.
static int32_t EnumerateJoystick(const JoystickInstance* instance, void*) {
  // A joystick that fails a step is skipped and the enumeration goes on, so the slots stay
  // contiguous and a slot's index can differ from the device's place in the system's list.
  if (JoystickCount >= MAX_JOYSTICKS) return DIENUM_STOP;
  InputDeviceRef device = nullptr;
  if (!DiSucceeded(CreateJoystickDevice(g_input, instance, &device))) return DIENUM_CONTINUE;
  if (!SetUpJoystick(device)) {
    ReleaseDevice(device);
    return DIENUM_CONTINUE;
  }
  JoystickSlot slot = {};
  slot.device = device;
  // The second byte of the device type is its subtype: 0x0304 shifted right by 8 gives 3. Whatever
  // is not a gamepad counts as analogue, which enables fast steering at full deflection.
  slot.analogue = ((instance->device_type >> 8) & 0xFF) != DIDEVTYPEJOYSTICK_GAMEPAD;
  InputDeviceCaps caps = {};
  if (DiSucceeded(GetDeviceCapabilities(device, &caps)) && (caps.flags & DIDC_FORCEFEEDBACK)) {
    slot.jolt = MakeEffect(device, kJoltEffect);
    slot.steady = MakeEffect(device, kSteadyEffect);
    // One effect is enough to set this, so the other handle may be null; UpdateForceFeedback tests
    // each handle by itself.
    slot.force_feedback = slot.jolt != nullptr || slot.steady != nullptr;
  }
  JoystickSlots[JoystickCount++] = slot;
  return JoystickCount >= MAX_JOYSTICKS ? DIENUM_STOP : DIENUM_CONTINUE;
}

// The keyboard and the mouse; false when either cannot be set up.
static bool OpenKeyboardAndMouse() {
  // An early return leaves the devices opened so far in their globals; InitInput then calls
  // ShutdownInput to release them.
  if (!DiSucceeded(CreateSystemKeyboard(g_input, &g_keyboard))) return false;
  if (!DiSucceeded(CreateSystemMouse(g_input, &g_mouse))) return false;
  if (!DiSucceeded(SetDeviceDataFormat(g_keyboard, DATA_FORMAT_KEYBOARD))) return false;
  if (!DiSucceeded(SetDeviceDataFormat(g_mouse, DATA_FORMAT_MOUSE))) return false;
  if (!DiSucceeded(SetDeviceCooperativeLevel(g_keyboard, MainWindow, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND))) {
    return false;
  }
  if (!DiSucceeded(SetDeviceCooperativeLevel(g_mouse, MainWindow, DISCL_EXCLUSIVE | DISCL_FOREGROUND))) return false;
  // A keyboard that cannot be had yet is acquired again by the first poll that reads it.
  AcquireInputDevice(INPUT_KEYBOARD);
  // Each start returns to the keyboard and the default bindings, so a player's own choices must be
  // applied after InitInput.
  InputDevice = INPUT_KEYBOARD;
  std::memcpy(KeyBindings, DefaultKeyboardMap, sizeof KeyBindings);
  std::memcpy(JoyButtonBindings, DefaultJoystickMap, sizeof JoyButtonBindings);
  // The event and the buffer size are set before the mouse is acquired, because DirectInput
  // refuses both changes on an acquired device.
  g_mouse_event = CreateInputEvent();
  if (g_mouse_event == nullptr) return false;
  if (!DiSucceeded(SetEventNotification(g_mouse, g_mouse_event))) return false;
  if (!DiSucceeded(SetBufferSize(g_mouse, 32))) return false;
  AcquireInputDevice(INPUT_MOUSE);
  return true;
}

int32_t InitInput() {
  // A repeated start releases the earlier devices first; otherwise their handles would be
  // overwritten and lost.
  if (g_input != nullptr) ShutdownInput();
  SetInputLogSink(WriteDebugLog);
  if (!DiSucceeded(DirectInputCreate(AppInstance, DIRECTINPUT_VERSION_5, &g_input))) {
    g_input = nullptr;
    return 0;
  }
  if (!OpenKeyboardAndMouse()) {
    ShutdownInput();
    return 0;
  }
  // EnumerateJoystick appends at JoystickCount, so it has to be zero before the enumeration.
  // Finding no joystick is not a failure: the result is still 1.
  JoystickCount = 0;
  EnumJoysticks(g_input, EnumerateJoystick, nullptr);
  if (JoystickCount > 0) SelectJoystick(0);
  return 1;
}

int32_t SelectJoystick(int32_t index) {
  if (index < 0 || index >= JoystickCount) {
    ActiveJoystick = JoystickSlot{};
    SelectedJoystickIndex = 0;
    return 0;
  }
  // The slot is copied, handles included, and ownership stays with JoystickSlots. InputDevice is
  // not touched, so selecting a joystick does not by itself make the poll read it.
  ActiveJoystick = JoystickSlots[index];
  SelectedJoystickIndex = index;
  return 1;
}

int32_t GetSelectedJoystick() { return SelectedJoystickIndex; }

int32_t JoystickHasForceFeedback() { return ActiveJoystick.force_feedback; }

// --- the poll ------------------------------------------------------------------------

int32_t ReadKeyboardState() {
  // The copy comes before every exit, so when there is no keyboard the two tables are equal and no
  // key reads as newly pressed. It also carries over the joystick bits folded in by the last poll.
  std::memcpy(PrevKeyState, KeyState, sizeof KeyState);
  if (g_keyboard == nullptr) return 0;
  if (!DiSucceeded(GetDeviceState(g_keyboard, sizeof KeyState, KeyState))) {
    // This only prepares for a later poll; the current one still reports failure, even when the
    // keyboard is regained here.
    DIReAcquire(INPUT_KEYBOARD);
    return 0;
  }
  return 1;
}

static bool Pressed(uint8_t button_byte) { return (button_byte & 0x80) != 0; }

// Anything above 34 becomes JOY_NONE, so 200 gives 34. After the named values are handled, only
// 0..31 is left to index the 32 button bytes.
static uint8_t ValidControl(uint8_t control) { return control > JOY_NONE ? static_cast<uint8_t>(JOY_NONE) : control; }

// Replaces the byte instead of adding to it, so what the keyboard put there is lost, and JOY_NONE
// clears the key. With the stick control bound, JoyAxisY of -15 gives 0x80 and -14 gives 0.
void MapJoyButtonToKey(uint8_t control, uint8_t key) {
  control = ValidControl(control);
  if (control == JOY_STICK_UP) KeyState[key] = JoyAxisY < -STICK_CONTROL_THRESHOLD ? 0x80 : 0;
  else if (control == JOY_STICK_DOWN) KeyState[key] = JoyAxisY > STICK_CONTROL_THRESHOLD ? 0x80 : 0;
  else if (control == JOY_NONE) KeyState[key] = 0;
  else KeyState[key] = JoyState.buttons[control];
}

int32_t IsJoyButtonJustPressed(uint8_t control) {
  control = ValidControl(control);
  // The stick has an edge like a button: moving from -14 to -15 counts as a press, while going on
  // from -15 to -20 does not.
  if (control == JOY_STICK_UP) return JoyAxisY < -STICK_CONTROL_THRESHOLD && PrevJoyAxisY >= -STICK_CONTROL_THRESHOLD;
  if (control == JOY_STICK_DOWN) return JoyAxisY > STICK_CONTROL_THRESHOLD && PrevJoyAxisY <= STICK_CONTROL_THRESHOLD;
  if (control == JOY_NONE) return 0;
  return Pressed(JoyState.buttons[control]) && !Pressed(PrevJoyState.buttons[control]);
}

// In menus the stick and two buttons stand in for the arrows, Return and Escape,
// on top of the keyboard.
static void MapJoystickForMenus() {
  // The buttons count only on the poll where they go down, the stick directions for as long as
  // they are held. The order here must match kKeys below.
  const bool held[] = {
      Pressed(JoyState.buttons[0]) && !Pressed(PrevJoyState.buttons[0]),
      Pressed(JoyState.buttons[1]) && !Pressed(PrevJoyState.buttons[1]),
      JoyAxisX < -STEER_THRESHOLD, JoyAxisX > STEER_THRESHOLD,
      JoyAxisY < -STEER_THRESHOLD, JoyAxisY > STEER_THRESHOLD,
  };
  static constexpr uint8_t kKeys[] = {DIK_RETURN, DIK_ESCAPE, DIK_LEFT, DIK_RIGHT, DIK_UP, DIK_DOWN};
  for (size_t i = 0; i < sizeof kKeys; i++) {
    if (held[i]) KeyState[kKeys[i]] |= 0x80;
  }
}

// Clearing the byte when the stick is not deflected also wipes a steering key held on the
// keyboard, so in joystick play only the stick steers.
static void SteerKey(uint8_t key, bool steering) {
  if (steering) KeyState[key] |= 0x80;
  else KeyState[key] = 0;
}

// In play each joystick entry rewrites the byte of the key bound to its action.
static void MapJoystickForPlay() {
  SteerKey(KeyBindings[BIND_STEER_LEFT], JoyAxisX < -STEER_THRESHOLD);
  SteerKey(KeyBindings[BIND_STEER_RIGHT], JoyAxisX > STEER_THRESHOLD);
  for (const JoyToKey& m : kGameJoyMap) MapJoyButtonToKey(JoyButtonBindings[m.joystick_entry], KeyBindings[m.binding]);
  // Full deflection of a proportional stick steers fast.
  if (AnalogueJoystickActive && (JoyAxisX > FULL_LOCK_THRESHOLD || JoyAxisX < -FULL_LOCK_THRESHOLD)) {
    // Must come after the loop, whose fast-steer entry rewrites this same byte from its button.
    KeyState[KeyBindings[BIND_FAST_STEER]] |= 0x80;
  }
}

int32_t PollInput() {
  g_poll_number = BeginInputPoll();
  if (!WindowActive) {
    // Nothing is read, but the edges of the last poll are over: a key that went
    // down then must not read as newly pressed on every tick until focus returns.
    std::memcpy(PrevKeyState, KeyState, sizeof KeyState);
    PrevJoyState = JoyState;
    PrevJoyAxisY = JoyAxisY;
    return 0;
  }
  // Runs ahead of the device reads, so it sends the forces requested since the previous poll.
  UpdateForceFeedback();
  if (InputDevice == INPUT_KEYBOARD) {
    AnalogueJoystickActive = 0;
    // Clears a deflection left from joystick mode, since the axes are also read outside the key
    // table.
    JoyAxisX = 0;
    JoyAxisY = 0;
    return ReadKeyboardState();
  }
  if (InputDevice != INPUT_JOYSTICK) return 0;
  PrevJoyState = JoyState;
  PrevJoyAxisY = JoyAxisY;
  AnalogueJoystickActive = ActiveJoystick.analogue;
  // The keyboard comes first because the joystick mapping then writes over its bytes. Its result
  // is ignored: a failed keyboard read does not stop the joystick.
  ReadKeyboardState();
  // A replay being watched supplies the stick itself.
  if (ReplayMode == REPLAY_PLAYBACK && !MenuInputMode) return 1;
  InputDeviceRef joystick = ActiveJoystick.device;
  // No joystick is treated like a lost one, so both take the path below. DI_NOEFFECT is accepted
  // because DirectInput returns it for devices that need no polling.
  const int32_t polled = joystick != nullptr ? PollDevice(joystick) : DIERR_NOTACQUIRED;
  if (polled != DI_OK && polled != DI_NOEFFECT) {
    DIReAcquire(INPUT_JOYSTICK);
    return 0;
  }
  if (!DiSucceeded(GetDeviceState(joystick, sizeof JoyState, &JoyState))) {
    DIReAcquire(INPUT_JOYSTICK);
    return 0;
  }
  JoyAxisX = JoyState.x;
  JoyAxisY = JoyState.y;
  if (MenuInputMode) {
    // While the mapping screen waits for a control, the button pressed for it must not also act as
    // Return or Escape in the menu.
    if (!JoystickCaptureActive) MapJoystickForMenus();
  } else {
    MapJoystickForPlay();
  }
  return 1;
}

// TAVREN_LOG_CONTROLS=1: a debug-log line for every ReadControlBits, so that a
// run driven by an input script can be checked from outside.
static bool LogControls() {
  // The switch is looked up on the first call only; changing it later in the run has no effect.
  static const bool on = SwitchOn("TAVREN_LOG_CONTROLS");
  return on;
}

void ReadControlBits(uint32_t* bits) {
  uint32_t result = 0;
  // A replay being watched drives the car from its recorded stream alone.
  if (ReplayMode != REPLAY_PLAYBACK) {
    for (const BindingBit& b : kControlBindings) {
      // Bits are combined without resolving opposites: accelerate with steer left gives 0x2 | 0x8
      // = 0xA, and holding both steering keys sets both steering bits.
      if (KeyState[KeyBindings[b.binding]] != 0) result |= b.bit;
    }
  }
  if (bits != nullptr) *bits = result;
  if (LogControls()) {
    WriteDebugLogF("ReadControlBits: poll %u bits 0x%03X x %d y %d", g_poll_number, result, JoyAxisX, JoyAxisY);
  }
}

// The answer stays the same until the next poll, so several callers in one tick can all see the
// same press.
int32_t IsKeyJustPressed(uint8_t key) { return KeyState[key] != 0 && PrevKeyState[key] == 0 ? 1 : 0; }

int32_t IsAnyKeyDown() {
  for (uint8_t b : KeyState) {
    if (b & 0x80) return 1;
  }
  return 0;
}

int32_t PollAnyKeyDown() {
  // This is a full poll and moves the previous states on, so an edge not yet looked at is gone
  // afterwards. Its result is ignored, and the scan uses whatever KeyState then holds.
  PollInput();
  // Byte 255 is not a key.
  for (int32_t key = 0; key < 255; ++key) {
    if (KeyState[key] != 0) return 1;
  }
  return 0;
}

// --- force feedback ---------------------------------------------------------------------

// The length of (x, y), truncated, at most the device's full force.
static int32_t ForceLength(int32_t x, int32_t y) {
  // Widened before multiplying because the inputs are not limited here: 50000 squared is already
  // too large for 32 bits.
  const int64_t square = static_cast<int64_t>(x) * x + static_cast<int64_t>(y) * y;
  if (square >= static_cast<int64_t>(FORCE_MAX) * FORCE_MAX) return FORCE_MAX;
  int64_t root = 0;
  // Builds the root bit by bit from 8192 down, keeping each step whose square still fits. For
  // (300, 400) the square is 250000 and the kept steps 256, 128, 64, 32, 16 and 4 add up to 500.
  for (int64_t step = 1 << 13; step > 0; step >>= 1) {
    if ((root + step) * (root + step) <= square) root += step;
  }
  return static_cast<int32_t>(root);
}

void UpdateForceFeedback() {
  // Done before the device test, so the request is recorded even when no joystick is in use and
  // waits until one can take it. Steering feedback replaces a pending x but leaves y alone.
  if (SteeringFeedback != 0 && !GamePaused) {
    PendingImpactX = SteeringFeedback;
    ImpactPending = 1;
  }
  if (!ForceFeedbackEnabled || InputDevice != INPUT_JOYSTICK) return;
  if (ActiveJoystick.jolt != nullptr && ImpactPending) {
    ConstantForceParams jolt = kJoltEffect;
    jolt.direction[0] = PendingImpactX;
    jolt.direction[1] = PendingImpactY;
    // The direction carries the signs, so the magnitude is the plain length of the vector, from 0
    // to 10000.
    jolt.magnitude = ForceLength(PendingImpactX, PendingImpactY);
    SetEffectParameters(ActiveJoystick.jolt, &jolt, DIEP_DIRECTION | DIEP_TYPEPARAMS | DIEP_START);
    ImpactPending = 0;
    PendingImpactX = 0;
    PendingImpactY = 0;
  }
  if (ActiveJoystick.steady != nullptr && ConstantForcePending) {
    ConstantForceParams steady = kSteadyEffect;
    // The sign is kept, because the direction is not sent again and only the sign can turn the
    // pull round: -12000 becomes -10000.
    steady.magnitude = PendingConstantForce < -FORCE_MAX ? -FORCE_MAX
                       : PendingConstantForce > FORCE_MAX ? FORCE_MAX
                                                          : PendingConstantForce;
    SetEffectParameters(ActiveJoystick.steady, &steady, DIEP_TYPEPARAMS | DIEP_START);
    // Only the flag is cleared; the force is not sent again until SetConstantForce makes a new
    // request.
    ConstantForcePending = 0;
  }
}

// Nothing reaches the device here. When called several times between polls, the last magnitude
// wins.
int32_t SetConstantForce(int32_t magnitude) {
  PendingConstantForce = magnitude;
  ConstantForcePending = 1;
  return 1;
}

int32_t PlayImpactEffect(int32_t, int32_t) { return 0; }

// --- the latches ------------------------------------------------------------------------

int32_t IsInputLatch1Set() { return InputLatch1[0] != 0 && InputLatch1[1] == 0; }
int32_t IsInputLatch2Set() { return InputLatch2[0] != 0 && InputLatch2[1] == 0; }
void ClearInputLatch1() { InputLatch1[0] = InputLatch1[1] = 0; }
void ClearInputLatch2() { InputLatch2[0] = InputLatch2[1] = 0; }
