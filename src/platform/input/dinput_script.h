// Inside the headless back end: the scripted input hardware (keys, joysticks)
// and the input script that drives it.
#pragma once

#include <cstdint>

#include "platform/input/dinput.h"

constexpr int MAX_SCRIPTED_JOYSTICKS = 16;

struct ScriptedJoystick {
  int32_t axes;            // 0..JOYSTICK_AXIS_COUNT
  int32_t buttons;         // 0..JOYSTICK_BUTTON_COUNT
  int32_t force_feedback;  // 1: constant-force effects
  int32_t gamepad;         // 1: declared a digital pad
  int32_t attached;
  int32_t loss_pending;    // the next read fails once
  int16_t axis[JOYSTICK_AXIS_COUNT];
  uint8_t button[JOYSTICK_BUTTON_COUNT];  // 0x80 pressed
  int32_t effects_made;
};

struct ScriptedInput {
  uint8_t keys[256];        // 0x80 down
  int32_t keyboard_loss;    // the next keyboard read fails once
  int32_t joystick_count;
  ScriptedJoystick joysticks[MAX_SCRIPTED_JOYSTICKS];
};

ScriptedInput& ScriptedInputState();
// Reads the file named by TAVREN_INPUT the first time it is called.
void LoadInputScriptOnce();
// Applies every event addressed to polls up to `poll`, in script order.
void ApplyInputScriptEvents(uint32_t poll);
