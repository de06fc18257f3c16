// The headless input back end: the scripted keyboard and joysticks, and a
// force-feedback device that records every effect it is given.
#include <cstdio>
#include <vector>

#include "platform/input/dinput_backend.h"
#include "platform/input/dinput_script.h"
#include "platform/input/dinput_testing.h"

namespace {

// Answers the input back-end calls from the shared scripted state instead of real devices.
// BeginPoll applies the script events that are due, and the read and loss functions then report
// what the state holds, so it must run before the reads of that poll. A joystick's handle is its
// index, so opening allocates nothing and closing frees nothing. Effect calls move no hardware:
// they append to one list, kept across script resets, which is read back by index.
std::vector<ForceRecord> g_force_records;

// Null for an index outside the declared joysticks, which includes old handles after a script
// reset. An unplugged joystick is still returned, so callers that care test attached themselves.
ScriptedJoystick* JoystickOf(int32_t handle) {
  ScriptedInput& state = ScriptedInputState();
  if (handle < 0 || handle >= state.joystick_count) return nullptr;
  return &state.joysticks[handle];
}

int Open() {
  LoadInputScriptOnce();
  return 1;
}

void Close() {}

void BeginPoll(uint32_t poll) { ApplyInputScriptEvents(poll); }

void ReadKeyboard(uint8_t state[256]) {
  const ScriptedInput& input = ScriptedInputState();
  for (int i = 0; i < 256; i++) state[i] = input.keys[i];
}

int TakeKeyboardLoss() {
  ScriptedInput& input = ScriptedInputState();
  int lost = input.keyboard_loss;
  // Taking the loss clears it, so one scripted loss is reported to one call only.
  input.keyboard_loss = 0;
  return lost;
}

int32_t JoystickCount() { return ScriptedInputState().joystick_count; }

int DescribeJoystick(int32_t index, JoystickDescription* out) {
  const ScriptedJoystick* j = JoystickOf(index);
  // An unplugged joystick keeps its index and is merely reported absent, so the others do not
  // shift.
  if (j == nullptr || !j->attached) return 0;
  *out = JoystickDescription{};
  std::snprintf(out->name, sizeof out->name, "Scripted joystick %d", index);
  out->subtype = j->gamepad ? DIDEVTYPEJOYSTICK_GAMEPAD : DIDEVTYPEJOYSTICK_TRADITIONAL;
  out->axes = j->axes;
  out->buttons = j->buttons;
  out->hats = 0;
  out->force_feedback = j->force_feedback;
  return 1;
}

// The scripted joystick's index is its handle.
int32_t OpenJoystick(int32_t index) {
  const ScriptedJoystick* j = JoystickOf(index);
  return j != nullptr && j->attached ? index : -1;
}

void CloseJoystick(int32_t) {}

int JoystickAttached(int32_t handle) {
  const ScriptedJoystick* j = JoystickOf(handle);
  return j != nullptr && j->attached;
}

int TakeJoystickLoss(int32_t handle) {
  ScriptedJoystick* j = JoystickOf(handle);
  if (j == nullptr) return 0;
  int lost = j->loss_pending;
  j->loss_pending = 0;
  return lost;
}

int ReadJoystick(int32_t handle, RawJoystickState* out) {
  const ScriptedJoystick* j = JoystickOf(handle);
  if (j == nullptr || !j->attached) return 0;
  // Axes beyond the declared count read as 0, so the whole array is filled. The hats are not
  // written, in line with the 0 hats described.
  for (int i = 0; i < JOYSTICK_AXIS_COUNT; i++) out->axes[i] = i < j->axes ? j->axis[i] : 0;
  for (int i = 0; i < JOYSTICK_BUTTON_COUNT; i++) out->buttons[i] = i < j->buttons ? j->button[i] : 0;
  return 1;
}

void Record(int32_t handle, int32_t effect, int32_t operation, uint32_t flags, const ConstantForceParams* params) {
  ForceRecord record = {};
  record.joystick = handle;
  record.effect = effect;
  record.operation = operation;
  record.flags = flags;
  // The parameters are copied, so the caller may reuse its struct. A release passes null and
  // leaves them zero.
  if (params != nullptr) record.params = *params;
  g_force_records.push_back(record);
}

int32_t CreateEffect(int32_t handle, const ConstantForceParams* params) {
  ScriptedJoystick* j = JoystickOf(handle);
  if (j == nullptr || !j->force_feedback) return -1;
  // Numbers are not reused: create, release and create again gives 0, then 1.
  int32_t effect = j->effects_made++;
  Record(handle, effect, FORCE_CREATED, 0, params);
  return effect;
}

int SetEffect(int32_t handle, int32_t effect, const ConstantForceParams* params, uint32_t flags) {
  const ScriptedJoystick* j = JoystickOf(handle);
  // A set that fails here leaves no record.
  if (j == nullptr || !j->attached) return 0;
  Record(handle, effect, FORCE_SET, flags, params);
  return 1;
}

void ReleaseEffect(int32_t handle, int32_t effect) { Record(handle, effect, FORCE_RELEASED, 0, nullptr); }

}  // namespace

const InputBackend& HeadlessInputBackend() {
  // Filled by position, so the order must follow InputBackend. JoystickAttached and
  // TakeJoystickLoss have the same signature, and swapping them would still compile.
  static const InputBackend backend = {Open,          Close,          BeginPoll,        ReadKeyboard,
                                       TakeKeyboardLoss, JoystickCount, DescribeJoystick, OpenJoystick,
                                       CloseJoystick, JoystickAttached, TakeJoystickLoss, ReadJoystick,
                                       CreateEffect,  SetEffect,      ReleaseEffect};
  return backend;
}

int32_t ForceRecordCount() { return static_cast<int32_t>(g_force_records.size()); }

const ForceRecord* GetForceRecord(int32_t index) {
  if (index < 0 || index >= ForceRecordCount()) return nullptr;
  // Points into the vector, so a later effect call may move the records; use or copy it before
  // then.
  return &g_force_records[static_cast<size_t>(index)];
}
