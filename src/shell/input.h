// Input devices, key state and control bits. Keys are DirectInput key codes.
//
// One 256-byte key-state table that every subsystem reads; in joystick mode the
// poll folds the active joystick into it (the menu keys in menus, the bound keys
// in play), and the player's controls of a tick are read from it through the
// key bindings.
#pragma once

#include <cstdint>

#include "platform/input/dinput.h"

// The key codes the game names.
enum : uint8_t {
  DIK_ESCAPE = 0x01,
  DIK_1 = 0x02,
  DIK_2 = 0x03,
  DIK_MINUS = 0x0C,
  DIK_EQUALS = 0x0D,
  DIK_BACK = 0x0E,
  DIK_RETURN = 0x1C,
  DIK_LSHIFT = 0x2A,
  DIK_RSHIFT = 0x36,
  DIK_SPACE = 0x39,
  DIK_CAPITAL = 0x3A,
  DIK_F1 = 0x3B,
  DIK_F2 = 0x3C,
  DIK_F3 = 0x3D,
  DIK_F4 = 0x3E,
  DIK_F12 = 0x58,
  DIK_UP = 0xC8,
  DIK_LEFT = 0xCB,
  DIK_RIGHT = 0xCD,
  DIK_DOWN = 0xD0,
};

// The KeyBindings actions.
enum : int {
  BIND_DRAW_NEARER = 0,
  BIND_DRAW_FURTHER = 1,
  BIND_MIRROR_NEARER = 2,
  BIND_MIRROR_FURTHER = 3,
  BIND_STEER_LEFT = 4,
  BIND_STEER_RIGHT = 5,
  BIND_ACCELERATE = 6,
  BIND_BRAKE = 7,
  BIND_FAST_STEER = 8,
  BIND_HANDBRAKE = 9,
  BIND_BURNOUT = 10,
  BIND_LOOK_LEFT = 11,
  BIND_LOOK_RIGHT = 12,
  BIND_LOOK_BACK = 13,
  BIND_CRUISE = 14,
  BIND_HORN = 15,
  BIND_NEXT_CAMERA = 16,
  BIND_TRIPOD_CAMERA = 17,
  KEY_BINDING_COUNT = 20,
  JOY_BINDING_COUNT = 12,
};

// Joystick controls (JoyButtonBindings values): 0..31 a button, then these.
enum : uint8_t {
  JOY_STICK_UP = 32,
  JOY_STICK_DOWN = 33,
  JOY_NONE = 34,  // also what any larger value means
};

// InputDevice values, and the device numbers of AcquireInputDevice and DIReAcquire.
enum : uint8_t {
  INPUT_KEYBOARD = 0,
  INPUT_MOUSE = 1,
  INPUT_JOYSTICK = 2,
};

// ControlBits.
enum : uint32_t {
  CONTROL_BRAKE = 0x1,
  CONTROL_ACCELERATE = 0x2,
  CONTROL_STEER_RIGHT = 0x4,
  CONTROL_STEER_LEFT = 0x8,
  CONTROL_FAST_STEER = 0x10,
  CONTROL_HANDBRAKE = 0x20,
  CONTROL_BURNOUT = 0x40,
  CONTROL_CRUISE = 0x80,
  CONTROL_HORN = 0x100,
};

// The active joystick's state, 80 bytes: x, y, z, three rotations, two sliders,
// four hats, 32 button bytes (0x80 pressed).
using JoystickState = DIJoyState;

constexpr int32_t MAX_JOYSTICKS = 8;

// One enumerated joystick, and the active one (a copy of a slot).
struct JoystickSlot {
  InputDeviceRef device;
  ForceEffectRef jolt;
  ForceEffectRef steady;
  int32_t analogue;        // 1 unless the device is a digital pad
  int32_t force_feedback;  // 1 when either effect was made
};

extern uint8_t KeyState[256];      // non-zero (0x80) while the key is down; rewritten by every poll
extern uint8_t PrevKeyState[256];  // KeyState as it was before the last poll
extern uint8_t KeyBindings[KEY_BINDING_COUNT];
extern uint8_t JoyButtonBindings[JOY_BINDING_COUNT];  // 0..31 a button, 32 stick up, 33 down, 34 none
extern const uint8_t DefaultKeyboardMap[KEY_BINDING_COUNT];
extern const uint8_t DefaultJoystickMap[JOY_BINDING_COUNT];
extern uint32_t ControlBits;       // the player's controls for the current tick
extern uint8_t InputDevice;        // 0 keyboard, 2 joystick; other values disable polling
extern JoystickState JoyState, PrevJoyState;
extern int32_t JoyAxisX, JoyAxisY; // -31..31, negative left and up; 0 in keyboard mode
extern int32_t PrevJoyAxisY;
extern int32_t AnalogueJoystickActive;  // 1 while a joystick that is not a digital pad drives
extern int32_t MenuInputMode;          // 1 while a menu drives the input
extern int32_t JoystickCaptureActive;  // 1 while the joystick-mapping screen waits
extern JoystickSlot JoystickSlots[MAX_JOYSTICKS];
extern int32_t JoystickCount;          // slots filled by the last enumeration
extern JoystickSlot ActiveJoystick;
extern int32_t SelectedJoystickIndex;
// Force requests held until UpdateForceFeedback sends them.
extern int32_t PendingImpactX, PendingImpactY, ImpactPending;
extern int32_t PendingConstantForce, ConstantForcePending;
// Two latches that nothing sets.
extern uint8_t InputLatch1[2], InputLatch2[2];

// Opens the keyboard, the mouse and the joysticks with the default bindings; 1 or 0.
int32_t InitInput();
// Releases everything; harmless when nothing was opened.
void ShutdownInput();
// Refreshes KeyState and the joystick state; 1 or 0. While the window is inactive
// nothing is read and 0 is returned, and the previous states take the current
// ones, so no key or button reads as just pressed.
int32_t PollInput();
// Builds the control bits from KeyState (0 while a replay plays back).
void ReadControlBits(uint32_t* bits);
// 1 when KeyState[key] is non-zero and PrevKeyState[key] is zero.
int32_t IsKeyJustPressed(uint8_t key);
// 1 when any KeyState byte has bit 7 set.
int32_t IsAnyKeyDown();
// PollInput, then 1 when any of KeyState bytes 0..254 is non-zero (the any-key
// poll of the splash and loading screens).
int32_t PollAnyKeyDown();
// 1 on a newly pressed joystick control: a button, the stick pushed up or pulled down.
int32_t IsJoyButtonJustPressed(uint8_t control);
// Writes KeyState[key] from a joystick control.
void MapJoyButtonToKey(uint8_t control, uint8_t key);
// Makes slot `index` the active joystick; 0 (and none active) outside 0..count-1.
int32_t SelectJoystick(int32_t index);
int32_t GetSelectedJoystick();
// 1 while the active joystick has force feedback.
int32_t JoystickHasForceFeedback();
// Acquires device 0 keyboard, 1 mouse, 2 joystick; 1 only on plain success.
int32_t AcquireInputDevice(int32_t device);
// Sets the device's data format again and acquires it; 1 when acquired.
int32_t DIReAcquire(int32_t device);
// PrevKeyState = KeyState, then reads the keyboard into KeyState; 1 or 0.
int32_t ReadKeyboardState();
// Sends pending force requests.
void UpdateForceFeedback();
// The steady force for the next UpdateForceFeedback; returns 1.
int32_t SetConstantForce(int32_t magnitude);
// Does nothing; returns 0.
int32_t PlayImpactEffect(int32_t x, int32_t y);
int32_t IsInputLatch1Set();
int32_t IsInputLatch2Set();
void ClearInputLatch1();
void ClearInputLatch2();
