// Fuzz target: the input script of the headless back end. Whatever the text,
// at most 16 joysticks are declared, each with axes and buttons in range; the
// events wait in poll order; applying them all leaves every key and button
// either up or down. The same text read again gives the same events.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/fuzz_support.h"
#include "platform/input/dinput_script.h"
#include "platform/input/dinput_testing.h"

using fuzz_support::Check;

namespace {

std::vector<uint32_t> EventPolls() {
  std::vector<uint32_t> polls;
  for (int32_t i = 0; i < InputScriptEventCount(); ++i) polls.push_back(InputScriptEventPoll(i));
  return polls;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  ResetInputScript();
  ReadInputScriptText(reinterpret_cast<const char*>(data), size);
  const ScriptedInput& state = ScriptedInputState();
  Check(state.joystick_count >= 0 && state.joystick_count <= MAX_SCRIPTED_JOYSTICKS);
  for (int32_t j = 0; j < state.joystick_count; ++j) {
    const ScriptedJoystick& stick = state.joysticks[j];
    Check(stick.axes >= 0 && stick.axes <= JOYSTICK_AXIS_COUNT);
    Check(stick.buttons >= 0 && stick.buttons <= JOYSTICK_BUTTON_COUNT);
  }
  const std::vector<uint32_t> polls = EventPolls();
  Check(polls.size() <= size / 2 + 1);
  for (size_t i = 0; i < polls.size(); ++i) Check(polls[i] >= 1 && (i == 0 || polls[i - 1] <= polls[i]));

  ResetInputScript();
  ReadInputScriptText(reinterpret_cast<const char*>(data), size);
  Check(EventPolls() == polls);

  ApplyInputScriptEvents(UINT32_MAX);
  Check(InputScriptEventCount() == 0);
  for (uint8_t key : state.keys) Check(key == 0 || key == 0x80);
  for (int32_t j = 0; j < state.joystick_count; ++j)
    for (uint8_t button : state.joysticks[j].button) Check(button == 0 || button == 0x80);
  return 0;
}

// Seeds: the script of the README and one line of every kind, in and out of poll order.
extern "C" void TavrenFuzzSeeds(void (*add)(const uint8_t* data, size_t size)) {
  const std::vector<std::string> seeds = {
      "# declared before the game starts: 1 joystick, 2 axes, 12 buttons, force feedback\n"
      "joysticks 1 axes 2 buttons 12 ff\n\n"
      "5 key down APOSTROPHE     # accelerate\n8 key down Z\n9 key up APOSTROPHE\n12 axis 0 x -32768\n"
      "14 button 0 2 down\n20 lose keyboard\n25 close\n",
      "joysticks 2 axes 8 buttons 32 gamepad\r\n3 axis 1 slider1 32767\r\n2 button 1 31 up\r\n1 unplug 0\r\n"
      "1 plug 0\r\n4 lose joystick 1\r\n2 key down 0x1C\r\n2 key up dik_space",
      "9 key down NUMPAD7\n1 key down ESC\n9 key up NUMPAD7\n4294967295 close\n0 close\nwibble\n",
  };
  for (const std::string& s : seeds) add(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}
