// Inside the platform layer: what an input back end (sdl or headless) does for
// the device layer of dinput.cpp. Joysticks are named by the back end's handle
// once opened; axes arrive raw (-32768..32767) and the device layer applies
// the ranges and dead zones.
#pragma once

#include <cstdint>

#include "platform/input/dinput.h"

struct JoystickDescription {
  char name[64];
  uint32_t subtype;  // DIDEVTYPEJOYSTICK_*
  int32_t axes;      // at most JOYSTICK_AXIS_COUNT are read
  int32_t buttons;   // at most JOYSTICK_BUTTON_COUNT are read
  int32_t hats;      // at most 4 are read
  int32_t force_feedback;  // 1: constant-force effects can be made
};

struct RawJoystickState {
  int16_t axes[JOYSTICK_AXIS_COUNT];
  uint8_t buttons[JOYSTICK_BUTTON_COUNT];  // 0x80 pressed
  uint32_t hats[4];                        // hundredths of a degree, 0xFFFFFFFF centred
};

struct InputBackend {
  int (*open)();   // 1 or 0
  void (*close)();
  void (*begin_poll)(uint32_t poll);
  void (*read_keyboard)(uint8_t state[256]);  // key codes, 0x80 down
  int (*take_keyboard_loss)();                // 1 once after the keyboard was taken away
  int32_t (*joystick_count)();                // the indices describe_joystick may list
  int (*describe_joystick)(int32_t index, JoystickDescription* out);  // 0: not attached
  int32_t (*open_joystick)(int32_t index);    // a handle >= 0, or -1
  void (*close_joystick)(int32_t handle);
  int (*joystick_attached)(int32_t handle);   // may attach a device plugged in again
  int (*take_joystick_loss)(int32_t handle);  // 1 once after the joystick was taken away
  int (*read_joystick)(int32_t handle, RawJoystickState* out);  // 0: it failed
  int32_t (*create_effect)(int32_t handle, const ConstantForceParams* params);  // id >= 0, or -1
  int (*set_effect)(int32_t handle, int32_t effect, const ConstantForceParams* params, uint32_t flags);
  void (*release_effect)(int32_t handle, int32_t effect);
};

const InputBackend& SdlInputBackend();
const InputBackend& HeadlessInputBackend();

// Writes a report on standard error and into the log sink (held until one is set).
void ReportInputProblem(const char* line);
