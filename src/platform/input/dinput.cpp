// The device layer: the input object, device records with their formats,
// cooperative levels, axis properties and acquisition, the effect records, and
// the reports. The back end (sdl or headless) supplies raw states.
#include "platform/input/dinput.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/input/dinput_backend.h"
#include "platform/input/dinput_testing.h"

struct PlatformInputObject {
  int open;
};

// KIND_FREE must stay the zero value: the static device table starts zeroed, and a record reset to
// PlatformInputDevice{} is free again by that alone.
enum DeviceKind : int32_t { KIND_FREE, KIND_KEYBOARD, KIND_MOUSE, KIND_JOYSTICK };

struct AxisProperties {
  int32_t lo, hi, dead_zone;
};

// One slot of the device table, whose address is the reference callers hold. The kind decides
// which other fields count: handle, description and axes serve joysticks only.
struct PlatformInputDevice {
  DeviceKind kind;
  int32_t format_set;
  InputDataFormat format;
  uint32_t cooperative;
  int32_t acquired;
  int32_t handle;  // the back end's joystick handle
  JoystickDescription description;
  AxisProperties axes[JOYSTICK_AXIS_COUNT];
  uint32_t buffer_size;
  InputEventRef event;
};

// The caller's side of an effect. It can outlive its device: the slot then stays in use with a
// null device until ReleaseEffect gives it back.
struct PlatformForceEffect {
  int32_t in_use;
  InputDeviceRef device;  // null once its device was released
  int32_t id;
  // The parameters as last accepted by the back end, already clamped; SetEffectParameters builds a
  // partial change on top of them.
  ConstantForceParams params;
};

struct PlatformInputEvent {
  int32_t in_use;
  int32_t signalled;
};

// Keyboard, mouse and eight joysticks, with room for a repeated start-up.
static constexpr int MAX_DEVICES = 24;
static constexpr int MAX_EFFECTS = 48;
static constexpr int MAX_EVENTS = 4;
// Reports made while no sink is set are kept up to this count; later ones go to standard error
// only.
static constexpr size_t MAX_HELD_REPORTS = 64;

static PlatformInputObject g_object = {0};
static PlatformInputDevice g_devices[MAX_DEVICES];
static PlatformForceEffect g_effects[MAX_EFFECTS];
static PlatformInputEvent g_events[MAX_EVENTS];
static uint32_t g_poll_count = 0;
static void (*g_sink)(const char*) = nullptr;
static std::vector<std::string> g_held_reports;

// The choice is made at the first call and kept for the life of the process, so a later change in
// what PlatformHeadless() answers has no effect here.
static const InputBackend& Backend() {
  static const InputBackend& backend = PlatformHeadless() ? HeadlessInputBackend() : SdlInputBackend();
  return backend;
}

// --- reports ----------------------------------------------------------------------

void ReportInputProblem(const char* line) {
  std::fprintf(stderr, "%s\n", line);
  if (g_sink != nullptr) {
    g_sink(line);
  } else if (g_held_reports.size() < MAX_HELD_REPORTS) {
    g_held_reports.emplace_back(line);
  }
}

void SetInputLogSink(void (*sink)(const char* line)) {
  // The sink is in place before the held lines are delivered, so a report made from inside the
  // sink goes straight to it. With null, reports are held again from now on.
  g_sink = sink;
  if (sink == nullptr) return;
  std::vector<std::string> held;
  // Emptying the shared list first means each held line is delivered once, and the loop walks a
  // list that nothing else can change.
  held.swap(g_held_reports);
  for (const std::string& line : held) sink(line.c_str());
}

// --- axis scaling -------------------------------------------------------------------

int32_t ScaleJoystickAxis(int32_t raw, int32_t lo, int32_t hi, int32_t dead_zone) {
  if (raw < -32768) raw = -32768;
  if (raw > 32767) raw = 32767;
  if (dead_zone < 0) dead_zone = 0;
  if (dead_zone > 10000) dead_zone = 10000;
  // An empty or reversed range has no centre to scale around; lo is the answer whatever the raw
  // value.
  if (lo >= hi) return lo;
  // Distances from the raw range's centre (-0.5) in half steps: 1..65535 either way.
  const int64_t full = 65535;
  // Doubling and adding one removes the half: raw 0 gives 1 and raw -1 gives -1, the two positions
  // nearest the centre. The ends, 32767 and -32768, give 65535 and -65535.
  int64_t distance = 2 * static_cast<int64_t>(raw) + 1;
  const bool up = distance > 0;
  if (!up) distance = -distance;
  // The dead zone in the same half steps, rounded down: 1000 gives 6553 of 65535.
  const int64_t dead = dead_zone * full / 10000;
  // 64-bit arithmetic keeps hi - lo from overflowing on wide ranges. With an odd width the centre
  // rounds down: 0..65535 has its centre at 32767.
  const int64_t centre = lo + (static_cast<int64_t>(hi) - lo) / 2;
  // This return also protects the division below: a dead zone of 10000 makes dead equal to full,
  // so live would be 0, but then no distance gets past here.
  if (distance <= dead) return static_cast<int32_t>(centre);
  // The two sides can differ by one, 32768 up and 32767 down for 0..65535, so that full deflection
  // lands exactly on hi or lo.
  const int64_t span = up ? hi - centre : centre - lo;
  const int64_t live = full - dead;
  // What lies beyond the dead zone is stretched over the whole side, so the value leaves the
  // centre without a jump. Adding live before dividing by 2 * live rounds to nearest. For
  // -1000..1000 with dead zone 1000, raw 16384 has distance 32769, and (26216 * 1000 * 2 + 58982)
  // / 117964 gives 444; raw -16385 gives -444.
  const int64_t steps = ((distance - dead) * span * 2 + live) / (2 * live);
  return static_cast<int32_t>(up ? centre + steps : centre - steps);
}

// --- records -------------------------------------------------------------------------

static PlatformInputDevice* Live(InputDeviceRef device) {
  for (PlatformInputDevice& d : g_devices) {
    if (&d == device) return d.kind != KIND_FREE ? &d : nullptr;
  }
  return nullptr;
}

// The same lookup for effects. An effect whose device is gone still counts as live, so callers
// must look up its device separately.
static PlatformForceEffect* LiveEffect(ForceEffectRef effect) {
  for (PlatformForceEffect& e : g_effects) {
    if (&e == effect) return e.in_use ? &e : nullptr;
  }
  return nullptr;
}

static bool ObjectLive(InputObjectRef input) { return input == &g_object && g_object.open; }

// Takes the first free slot and clears what its last user left, including the format and the
// acquired mark. `out` is written only on success.
static int32_t NewDevice(DeviceKind kind, InputDeviceRef* out) {
  for (PlatformInputDevice& d : g_devices) {
    if (d.kind != KIND_FREE) continue;
    d = PlatformInputDevice{};
    d.kind = kind;
    // Not a joystick handle; CreateJoystickDevice replaces it once the back end has opened the
    // stick.
    d.handle = -1;
    for (AxisProperties& a : d.axes) a = {0, 65535, 0};
    *out = &d;
    return DI_OK;
  }
  return DIERR_OUTOFMEMORY;
}

// --- the input object ------------------------------------------------------------------

int32_t DirectInputCreate(AppHandle instance, uint32_t version, InputObjectRef* out) {
  if (out == nullptr) return DIERR_INVALIDPARAM;
  *out = nullptr;
  if (instance == nullptr || version != DIRECTINPUT_VERSION_5) return DIERR_INVALIDPARAM;
  // There is one input object: a second create fails until the first is released.
  if (g_object.open) return DIERR_GENERIC;
  // The object is marked open only after the back end has opened, so a failed start leaves nothing
  // to undo and can be tried again.
  if (!Backend().open()) return DIERR_GENERIC;
  g_object.open = 1;
  *out = &g_object;
  return DI_OK;
}

void ReleaseInputObject(InputObjectRef input) {
  if (!ObjectLive(input)) return;
  // What is still open goes with the service that serves it.
  for (PlatformInputDevice& d : g_devices) {
    // The devices go before the back end closes, because ReleaseDevice still calls it to drop
    // effects and close joysticks.
    if (d.kind != KIND_FREE) ReleaseDevice(&d);
  }
  for (PlatformInputEvent& e : g_events) e = PlatformInputEvent{};
  Backend().close();
  g_object.open = 0;
}

int32_t CreateSystemKeyboard(InputObjectRef input, InputDeviceRef* out) {
  if (out == nullptr) return DIERR_INVALIDPARAM;
  *out = nullptr;
  if (!ObjectLive(input)) return DIERR_INVALIDPARAM;
  return NewDevice(KIND_KEYBOARD, out);
}

int32_t CreateSystemMouse(InputObjectRef input, InputDeviceRef* out) {
  if (out == nullptr) return DIERR_INVALIDPARAM;
  *out = nullptr;
  if (!ObjectLive(input)) return DIERR_INVALIDPARAM;
  return NewDevice(KIND_MOUSE, out);
}

int32_t EnumJoysticks(InputObjectRef input, JoystickEnumCallback callback, void* context) {
  if (!ObjectLive(input) || callback == nullptr) return DIERR_INVALIDPARAM;
  const int32_t count = Backend().joystick_count();
  for (int32_t i = 0; i < count; i++) {
    JoystickDescription description = {};
    // A joystick that cannot be described is skipped but keeps its number: if 1 of 0..2 fails, the
    // callback sees 0 and 2. CreateJoystickDevice hands that same index back to the back end.
    if (!Backend().describe_joystick(i, &description)) continue;
    JoystickInstance instance = {};
    instance.index = i;
    instance.device_type = JoystickDeviceType(description.subtype);
    // A longer name is cut to 63 characters and the terminating zero.
    std::snprintf(instance.name, sizeof instance.name, "%s", description.name);
    if (callback(&instance, context) == DIENUM_STOP) break;
  }
  return DI_OK;
}

int32_t CreateJoystickDevice(InputObjectRef input, const JoystickInstance* instance, InputDeviceRef* out) {
  if (out == nullptr) return DIERR_INVALIDPARAM;
  *out = nullptr;
  if (!ObjectLive(input) || instance == nullptr) return DIERR_INVALIDPARAM;
  JoystickDescription description = {};
  // Asked again rather than taken from the instance, since the stick may have gone after it was
  // listed.
  if (!Backend().describe_joystick(instance->index, &description)) return DIERR_UNPLUGGED;
  InputDeviceRef device = nullptr;
  int32_t result = NewDevice(KIND_JOYSTICK, &device);
  if (!DiSucceeded(result)) return result;
  const int32_t handle = Backend().open_joystick(instance->index);
  if (handle < 0) {
    // Marking the slot free is enough to give it back, as NewDevice clears the whole record on its
    // next use.
    device->kind = KIND_FREE;
    return DIERR_UNPLUGGED;
  }
  device->handle = handle;
  device->description = description;
  // These counts later bound the loops over the fixed arrays of the joystick state and the axis
  // properties, so they must not exceed the array sizes.
  if (device->description.axes > JOYSTICK_AXIS_COUNT) device->description.axes = JOYSTICK_AXIS_COUNT;
  if (device->description.buttons > JOYSTICK_BUTTON_COUNT) device->description.buttons = JOYSTICK_BUTTON_COUNT;
  if (device->description.hats > 4) device->description.hats = 4;
  *out = device;
  return DI_OK;
}

// --- devices -----------------------------------------------------------------------------

static bool FormatSuits(DeviceKind kind, InputDataFormat format) {
  switch (format) {
    case DATA_FORMAT_KEYBOARD: return kind == KIND_KEYBOARD;
    case DATA_FORMAT_MOUSE: return kind == KIND_MOUSE;
    case DATA_FORMAT_JOYSTICK: return kind == KIND_JOYSTICK;
  }
  return false;
}

// The exact byte count GetDeviceState demands for a format: 256 for the keyboard, 16 for the
// mouse, 80 for a joystick.
static uint32_t FormatSize(InputDataFormat format) {
  switch (format) {
    case DATA_FORMAT_KEYBOARD: return 256;
    case DATA_FORMAT_MOUSE: return sizeof(DIMouseState);
    case DATA_FORMAT_JOYSTICK: return sizeof(DIJoyState);
  }
  return 0;
}

// A keyboard or mouse always counts as attached; only a joystick is asked about.
static bool Attached(const PlatformInputDevice& d) {
  return d.kind != KIND_JOYSTICK || Backend().joystick_attached(d.handle);
}

int32_t SetDeviceDataFormat(InputDeviceRef device, InputDataFormat format) {
  PlatformInputDevice* d = Live(device);
  if (d == nullptr || !FormatSuits(d->kind, format)) return DIERR_INVALIDPARAM;
  if (d->acquired) return DIERR_ACQUIRED;
  if (!Attached(*d)) return DIERR_UNPLUGGED;
  d->format = format;
  d->format_set = 1;
  return DI_OK;
}

int32_t SetDeviceCooperativeLevel(InputDeviceRef device, WindowHandle window, uint32_t flags) {
  PlatformInputDevice* d = Live(device);
  if (d == nullptr || window == nullptr || window != OpenPlatformWindow()) return DIERR_INVALIDPARAM;
  // Each test is an exclusive or: one flag of the pair, not none and not both. 0x5 (exclusive,
  // foreground) passes; 0x3 names both sharing modes and no focus, and fails.
  const bool one_sharing = ((flags & DISCL_EXCLUSIVE) != 0) != ((flags & DISCL_NONEXCLUSIVE) != 0);
  const bool one_focus = ((flags & DISCL_FOREGROUND) != 0) != ((flags & DISCL_BACKGROUND) != 0);
  if (!one_sharing || !one_focus) return DIERR_INVALIDPARAM;
  d->cooperative = flags;
  return DI_OK;
}

// An axis the joystick has; null for any other.
static AxisProperties* AxisOf(InputDeviceRef device, uint32_t axis_offset) {
  PlatformInputDevice* d = Live(device);
  if (d == nullptr || d->kind != KIND_JOYSTICK) return nullptr;
  // An offset is four bytes per axis, so DIJOFS_RZ, 20, is axis 5. Offset 6 falls between axes and
  // is refused, as is 24 on a stick with six axes.
  if (axis_offset % 4 != 0 || axis_offset / 4 >= static_cast<uint32_t>(d->description.axes)) return nullptr;
  return &d->axes[axis_offset / 4];
}

int32_t SetAxisRange(InputDeviceRef device, uint32_t axis_offset, int32_t lo, int32_t hi) {
  AxisProperties* axis = AxisOf(device, axis_offset);
  if (axis == nullptr || lo >= hi) return DIERR_INVALIDPARAM;
  // Allowed while the device is acquired: ReadJoystick takes the range at each read, so the next
  // one uses it.
  axis->lo = lo;
  axis->hi = hi;
  return DI_OK;
}

int32_t SetAxisDeadZone(InputDeviceRef device, uint32_t axis_offset, int32_t dead_zone) {
  AxisProperties* axis = AxisOf(device, axis_offset);
  if (axis == nullptr || dead_zone < 0 || dead_zone > 10000) return DIERR_INVALIDPARAM;
  axis->dead_zone = dead_zone;
  return DI_OK;
}

int32_t SetBufferSize(InputDeviceRef device, uint32_t events) {
  PlatformInputDevice* d = Live(device);
  if (d == nullptr) return DIERR_INVALIDPARAM;
  if (d->acquired) return DIERR_ACQUIRED;
  d->buffer_size = events;
  return DI_OK;
}

static PlatformInputEvent* LiveEvent(InputEventRef event) {
  for (PlatformInputEvent& e : g_events) {
    if (&e == event) return e.in_use ? &e : nullptr;
  }
  return nullptr;
}

int32_t SetEventNotification(InputDeviceRef device, InputEventRef event) {
  PlatformInputDevice* d = Live(device);
  // A null event is valid and detaches the one set before.
  if (d == nullptr || (event != nullptr && LiveEvent(event) == nullptr)) return DIERR_INVALIDPARAM;
  if (d->acquired) return DIERR_ACQUIRED;
  d->event = event;
  return DI_OK;
}

int32_t AcquireDevice(InputDeviceRef device) {
  PlatformInputDevice* d = Live(device);
  // A device needs its data format before it can be acquired, so SetDeviceDataFormat comes first.
  if (d == nullptr || !d->format_set) return DIERR_INVALIDPARAM;
  if (d->acquired) return DI_NOEFFECT;
  if (!Attached(*d)) return DIERR_UNPLUGGED;
  d->acquired = 1;
  return DI_OK;
}

int32_t UnacquireDevice(InputDeviceRef device) {
  PlatformInputDevice* d = Live(device);
  if (d == nullptr) return DIERR_INVALIDPARAM;
  if (!d->acquired) return DI_NOEFFECT;
  d->acquired = 0;
  return DI_OK;
}

// A device the system took away is no longer acquired, and says so once.
static bool TakenAway(PlatformInputDevice& d) {
  bool lost = false;
  if (d.kind == KIND_KEYBOARD) lost = Backend().take_keyboard_loss() != 0;
  // The back end's loss mark is asked first, so a stick can count as lost even when it is attached
  // at this moment. A mouse is never lost.
  if (d.kind == KIND_JOYSTICK) lost = Backend().take_joystick_loss(d.handle) != 0 || !Attached(d);
  if (lost) d.acquired = 0;
  return lost;
}

// Only looks for a loss; no state is fetched or kept here. GetDeviceState reads the back end
// itself and makes the same check.
int32_t PollDevice(InputDeviceRef device) {
  PlatformInputDevice* d = Live(device);
  if (d == nullptr) return DIERR_INVALIDPARAM;
  if (!d->acquired) return DIERR_NOTACQUIRED;
  if (d->kind != KIND_JOYSTICK) return DI_NOEFFECT;
  if (TakenAway(*d)) return DIERR_INPUTLOST;
  return DI_OK;
}

static bool ReadJoystick(PlatformInputDevice& d, DIJoyState* out) {
  RawJoystickState raw = {};
  // Hats start centred, because 0 would be a real direction, in case the back end does not fill
  // them all.
  for (uint32_t& hat : raw.hats) hat = 0xFFFFFFFFu;
  if (!Backend().read_joystick(d.handle, &raw)) return false;
  int32_t axes[JOYSTICK_AXIS_COUNT] = {};
  // Only axes the stick has are scaled; the others stay 0 whatever range was set.
  for (int i = 0; i < d.description.axes; i++) {
    const AxisProperties& a = d.axes[i];
    axes[i] = ScaleJoystickAxis(raw.axes[i], a.lo, a.hi, a.dead_zone);
  }
  DIJoyState state = {};
  state.x = axes[0];
  state.y = axes[1];
  state.z = axes[2];
  state.rotationX = axes[3];
  state.rotationY = axes[4];
  state.rotationZ = axes[5];
  state.sliders[0] = axes[6];
  state.sliders[1] = axes[7];
  for (int i = 0; i < 4; i++) state.hats[i] = i < d.description.hats ? raw.hats[i] : 0xFFFFFFFFu;
  for (int i = 0; i < d.description.buttons; i++) state.buttons[i] = raw.buttons[i] ? 0x80 : 0;
  *out = state;
  return true;
}

int32_t GetDeviceState(InputDeviceRef device, uint32_t size, void* out) {
  PlatformInputDevice* d = Live(device);
  // The size is checked before anything is written, so the copies below fit the buffer the caller
  // says it has.
  if (d == nullptr || out == nullptr || !d->format_set || size != FormatSize(d->format)) return DIERR_INVALIDPARAM;
  if (!d->acquired) return DIERR_NOTACQUIRED;
  if (TakenAway(*d)) return DIERR_INPUTLOST;
  switch (d->kind) {
    case KIND_KEYBOARD: {
      uint8_t keys[256] = {};
      Backend().read_keyboard(keys);
      std::memcpy(out, keys, sizeof keys);
      return DI_OK;
    }
    case KIND_MOUSE: {
      // The pointer is the window system's: the mouse never moves or clicks here.
      const DIMouseState still = {};
      std::memcpy(out, &still, sizeof still);
      return DI_OK;
    }
    case KIND_JOYSTICK: {
      DIJoyState state;
      if (!ReadJoystick(*d, &state)) {
        // A failed read is treated like a device taken away, so the caller recovers in the same
        // way: acquire again, then read.
        d->acquired = 0;
        return DIERR_INPUTLOST;
      }
      std::memcpy(out, &state, sizeof state);
      return DI_OK;
    }
    case KIND_FREE: break;
  }
  return DIERR_INVALIDPARAM;
}

int32_t GetDeviceCapabilities(InputDeviceRef device, InputDeviceCaps* out) {
  PlatformInputDevice* d = Live(device);
  if (d == nullptr || out == nullptr) return DIERR_INVALIDPARAM;
  InputDeviceCaps caps = {};
  // Being unplugged is not an error here; the call succeeds without DIDC_ATTACHED. Neither a data
  // format nor acquisition is needed.
  caps.flags = Attached(*d) ? static_cast<uint32_t>(DIDC_ATTACHED) : 0u;
  if (d->kind == KIND_JOYSTICK) {
    caps.device_type = JoystickDeviceType(d->description.subtype);
    caps.axes = d->description.axes;
    caps.buttons = d->description.buttons;
    caps.hats = d->description.hats;
    if (d->description.force_feedback) caps.flags |= DIDC_FORCEFEEDBACK;
  }
  *out = caps;
  return DI_OK;
}

void ReleaseDevice(InputDeviceRef device) {
  PlatformInputDevice* d = Live(device);
  if (d == nullptr) return;
  for (PlatformForceEffect& e : g_effects) {
    if (!e.in_use || e.device != device) continue;
    // Effects are released while the joystick is still open, since the back end is given its
    // handle to find them.
    Backend().release_effect(d->handle, e.id);
    // The effect's slot stays taken so that the caller's reference remains valid for
    // ReleaseEffect. Clearing the device also keeps the effect from attaching itself to the next
    // device that takes this slot.
    e.device = nullptr;
  }
  if (d->kind == KIND_JOYSTICK) Backend().close_joystick(d->handle);
  *d = PlatformInputDevice{};
}

InputEventRef CreateInputEvent() {
  for (PlatformInputEvent& e : g_events) {
    if (e.in_use) continue;
    e.in_use = 1;
    e.signalled = 0;
    return &e;
  }
  return nullptr;
}

void CloseInputEvent(InputEventRef event) {
  PlatformInputEvent* e = LiveEvent(event);
  if (e == nullptr) return;
  for (PlatformInputDevice& d : g_devices) {
    // Devices let go of the event before its slot is freed; otherwise they would be tied to
    // whichever event takes the slot next.
    if (d.event == event) d.event = nullptr;
  }
  *e = PlatformInputEvent{};
}

// --- force feedback ----------------------------------------------------------------------------

static int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The device's range: magnitudes -10000..10000, gains 0..10000, axes it has.
static bool CheckedParams(const PlatformInputDevice& d, const ConstantForceParams& in, ConstantForceParams* out) {
  // Wrong axes are refused, but strengths out of range are clamped: a gain of 12000 becomes 10000
  // and a magnitude of -12000 becomes -10000. On refusal `out` is left untouched.
  if (in.axis_count < 1 || in.axis_count > 2) return false;
  for (int i = 0; i < in.axis_count; i++) {
    if (in.axes[i] % 4 != 0 || in.axes[i] / 4 >= static_cast<uint32_t>(d.description.axes)) return false;
  }
  *out = in;
  out->gain = in.gain > 10000 ? 10000 : in.gain;
  out->magnitude = Clamp(in.magnitude, -10000, 10000);
  for (int i = in.axis_count; i < 2; i++) {
    // With one axis the second entry is cleared, so no leftover axis or direction reaches the back
    // end or the stored parameters.
    out->axes[i] = 0;
    out->direction[i] = 0;
  }
  return true;
}

int32_t CreateConstantForceEffect(InputDeviceRef device, const ConstantForceParams* params, ForceEffectRef* out) {
  if (out == nullptr) return DIERR_INVALIDPARAM;
  *out = nullptr;
  PlatformInputDevice* d = Live(device);
  if (d == nullptr || params == nullptr || d->kind != KIND_JOYSTICK) return DIERR_INVALIDPARAM;
  if (!d->description.force_feedback) return DIERR_INVALIDPARAM;
  ConstantForceParams checked;
  if (!CheckedParams(*d, *params, &checked)) return DIERR_INVALIDPARAM;
  for (PlatformForceEffect& e : g_effects) {
    if (e.in_use) continue;
    // The back end is asked only once a free slot is found, so a full table leaves no effect there
    // without a record.
    const int32_t id = Backend().create_effect(d->handle, &checked);
    if (id < 0) return DIERR_GENERIC;
    e = PlatformForceEffect{1, device, id, checked};
    *out = &e;
    return DI_OK;
  }
  return DIERR_OUTOFMEMORY;
}

int32_t SetEffectParameters(ForceEffectRef effect, const ConstantForceParams* params, uint32_t flags) {
  PlatformForceEffect* e = LiveEffect(effect);
  if (e == nullptr || params == nullptr) return DIERR_INVALIDPARAM;
  PlatformInputDevice* d = Live(e->device);
  if (d == nullptr) return DIERR_INVALIDPARAM;
  // Changes are made on a copy and checked as a whole. With DIEP_GAIN alone, the magnitude, axes
  // and direction stay as last accepted.
  ConstantForceParams wanted = e->params;
  if (flags & DIEP_DURATION) wanted.duration_ms = params->duration_ms;
  if (flags & DIEP_GAIN) wanted.gain = params->gain;
  if (flags & DIEP_AXES) {
    wanted.axis_count = params->axis_count;
    std::memcpy(wanted.axes, params->axes, sizeof wanted.axes);
  }
  if (flags & DIEP_DIRECTION) std::memcpy(wanted.direction, params->direction, sizeof wanted.direction);
  if (flags & DIEP_TYPEPARAMS) wanted.magnitude = params->magnitude;
  ConstantForceParams checked;
  if (!CheckedParams(*d, wanted, &checked)) return DIERR_INVALIDPARAM;
  // Playing needs the device in hand.
  if ((flags & DIEP_START) && !d->acquired) return DIERR_NOTACQUIRED;
  // The back end gets the full parameter set along with the flags, DIEP_START included. The record
  // is updated only after it agrees, so a failed call leaves the stored parameters as they were.
  if (!Backend().set_effect(d->handle, e->id, &checked, flags)) return DIERR_GENERIC;
  e->params = checked;
  return DI_OK;
}

void ReleaseEffect(ForceEffectRef effect) {
  PlatformForceEffect* e = LiveEffect(effect);
  if (e == nullptr) return;
  PlatformInputDevice* d = Live(e->device);
  // When the device is already gone, ReleaseDevice has released the back end's effect, and only
  // the slot is left to free.
  if (d != nullptr) Backend().release_effect(d->handle, e->id);
  *e = PlatformForceEffect{};
}

// --- polls -------------------------------------------------------------------------------------

uint32_t BeginInputPoll() {
  // Counted before the back end is told, so the first poll is 1 and InputPollCount gives 0 until
  // then. Releasing the input object does not restart the count.
  g_poll_count++;
  Backend().begin_poll(g_poll_count);
  return g_poll_count;
}

uint32_t InputPollCount() { return g_poll_count; }
