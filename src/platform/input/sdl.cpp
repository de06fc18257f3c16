// The sdl input back end: the SDL keyboard state turned into key codes, SDL
// joysticks, and constant-force effects through SDL haptics. The mouse is the
// window system's alone: nothing here grabs or hides the pointer.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "platform/input/dinput_backend.h"

// SDL scancodes are the USB keyboard usages the key-code table is written in.
static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_Z == 29 && SDL_SCANCODE_1 == 30 && SDL_SCANCODE_0 == 39);
static_assert(SDL_SCANCODE_RETURN == 40 && SDL_SCANCODE_ESCAPE == 41 && SDL_SCANCODE_SPACE == 44);
static_assert(SDL_SCANCODE_NONUSHASH == 50 && SDL_SCANCODE_CAPSLOCK == 57 && SDL_SCANCODE_F1 == 58);
static_assert(SDL_SCANCODE_F12 == 69 && SDL_SCANCODE_INSERT == 73 && SDL_SCANCODE_UP == 82);
static_assert(SDL_SCANCODE_NUMLOCKCLEAR == 83 && SDL_SCANCODE_KP_ENTER == 88 && SDL_SCANCODE_KP_PERIOD == 99);
static_assert(SDL_SCANCODE_NONUSBACKSLASH == 100 && SDL_SCANCODE_KP_EQUALS == 103 && SDL_SCANCODE_KP_COMMA == 133);
static_assert(SDL_SCANCODE_INTERNATIONAL1 == 135 && SDL_SCANCODE_SYSREQ == 154 && SDL_SCANCODE_KP_COLON == 203);
static_assert(SDL_SCANCODE_LCTRL == 224 && SDL_SCANCODE_RALT == 230 && SDL_SCANCODE_RGUI == 231);

namespace {

constexpr int MAX_OPEN_JOYSTICKS = 16;
constexpr int MAX_EFFECTS_PER_JOYSTICK = 4;

// The slot's in_use and params outlive the SDL effect itself, so Reattach can make the effect
// again on a replugged device. An empty slot has id 0, which SDL can also hand out, so in_use has
// to be tested before id.
struct SdlEffect {
  int in_use;
  int id;  // SDL's effect id, -1 while the device is away
  ConstantForceParams params;
};

struct OpenJoystick {
  SDL_Joystick* joystick;
  SDL_JoystickGUID guid;
  SDL_Haptic* haptic;
  SdlEffect effects[MAX_EFFECTS_PER_JOYSTICK];
};

// A handle is an index into this table, and a null joystick marks a free slot. A pulled-out device
// keeps its old pointer here, so its handle stays taken until CloseJoystick.
OpenJoystick g_open[MAX_OPEN_JOYSTICKS];
bool g_joysticks_up = false;
bool g_haptics_up = false;

OpenJoystick* Slot(int32_t handle) {
  if (handle < 0 || handle >= MAX_OPEN_JOYSTICKS || g_open[handle].joystick == nullptr) return nullptr;
  return &g_open[handle];
}

// Reports success even when the joysticks fail to start, since the keyboard works without them.
// Haptics are tried only once joysticks are up, and the two flags make Close undo just what
// succeeded.
int Open() {
  g_joysticks_up = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
  if (!g_joysticks_up) std::fprintf(stderr, "SDL joysticks: %s\n", SDL_GetError());
  g_haptics_up = g_joysticks_up && SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
  return 1;
}

void Close() {
  if (g_haptics_up) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
  if (g_joysticks_up) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  g_haptics_up = false;
  g_joysticks_up = false;
}

void BeginPoll(uint32_t) {}

// Writes pressed keys only and never clears the others, so state must arrive zeroed. SDL owns the
// key array and refreshes it as events are pumped, which does not happen here.
void ReadKeyboard(uint8_t state[256]) {
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  if (keys == nullptr) return;
  // SDL's array is longer than the 256 usages looked up here.
  if (count > 256) count = 256;
  for (int usage = 0; usage < count; usage++) {
    uint8_t code = KeyCodeFromUsage(usage);
    if (code != 0 && keys[usage]) state[code] = 0x80;
  }
}

int TakeKeyboardLoss() { return 0; }

int32_t JoystickCount() { return g_joysticks_up ? SDL_NumJoysticks() : 0; }

// Never the digital-pad subtype: SDL cannot tell a digital pad from a modern
// one, and a modern pad's sticks are proportional, so it steers like a joystick.
uint32_t JoystickSubtype(SDL_JoystickType type) {
  switch (type) {
    case SDL_JOYSTICK_TYPE_WHEEL: return DIDEVTYPEJOYSTICK_WHEEL;
    case SDL_JOYSTICK_TYPE_FLIGHT_STICK:
    case SDL_JOYSTICK_TYPE_THROTTLE: return DIDEVTYPEJOYSTICK_FLIGHTSTICK;
    default: return DIDEVTYPEJOYSTICK_TRADITIONAL;
  }
}

bool HasConstantForce(SDL_Haptic* haptic) {
  return haptic != nullptr && (SDL_HapticQuery(haptic) & SDL_HAPTIC_CONSTANT) != 0;
}

SDL_Haptic* OpenHaptic(SDL_Joystick* joystick) {
  // SDL answers -1 on error as well as 0 for no, so only an exact 1 counts.
  if (!g_haptics_up || SDL_JoystickIsHaptic(joystick) != 1) return nullptr;
  SDL_Haptic* haptic = SDL_HapticOpenFromJoystick(joystick);
  // A device without constant force is closed again, so elsewhere a non-null haptic means that
  // constant-force effects can be made on it.
  if (haptic != nullptr && !HasConstantForce(haptic)) {
    SDL_HapticClose(haptic);
    haptic = nullptr;
  }
  return haptic;
}

// Opens the device briefly to question it. SDL counts opens, so the close at the end leaves a
// joystick that is also held through a handle open.
int DescribeJoystick(int32_t index, JoystickDescription* out) {
  if (!g_joysticks_up || index < 0 || index >= SDL_NumJoysticks()) return 0;
  SDL_Joystick* joystick = SDL_JoystickOpen(index);
  if (joystick == nullptr) return 0;
  *out = JoystickDescription{};
  const char* name = SDL_JoystickName(joystick);
  std::snprintf(out->name, sizeof out->name, "%s", name != nullptr ? name : "Joystick");
  out->axes = SDL_JoystickNumAxes(joystick);
  out->buttons = SDL_JoystickNumButtons(joystick);
  out->hats = SDL_JoystickNumHats(joystick);
  // SDL reports a failed count as a negative number; it is passed on as none.
  if (out->axes < 0) out->axes = 0;
  if (out->buttons < 0) out->buttons = 0;
  if (out->hats < 0) out->hats = 0;
  out->subtype = JoystickSubtype(SDL_JoystickGetType(joystick));
  SDL_Haptic* haptic = OpenHaptic(joystick);
  out->force_feedback = haptic != nullptr;
  if (haptic != nullptr) SDL_HapticClose(haptic);
  SDL_JoystickClose(joystick);
  return 1;
}

// Takes SDL's device index, which can shift as devices come and go, and returns the lowest free
// slot as a lasting handle. The result is -1 when the device does not open or all slots are taken.
int32_t OpenJoystickAt(int32_t index) {
  for (int32_t h = 0; h < MAX_OPEN_JOYSTICKS; h++) {
    if (g_open[h].joystick != nullptr) continue;
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (joystick == nullptr) return -1;
    g_open[h] = OpenJoystick{};
    g_open[h].joystick = joystick;
    g_open[h].guid = SDL_JoystickGetGUID(joystick);
    g_open[h].haptic = OpenHaptic(joystick);
    return h;
  }
  return -1;
}

// Leaves the GUID and each effect's in_use and params in place, because Reattach calls this and
// then rebuilds from them. The haptic goes before the joystick it was opened from.
void CloseDevice(OpenJoystick& j) {
  if (j.haptic != nullptr) SDL_HapticClose(j.haptic);  // its effects go with it
  j.haptic = nullptr;
  for (SdlEffect& e : j.effects) e.id = -1;
  if (j.joystick != nullptr) SDL_JoystickClose(j.joystick);
  j.joystick = nullptr;
}

// Unlike CloseDevice, this also forgets the GUID and the effects. The slot can then go to the next
// joystick opened, so the old handle must not be used again.
void CloseJoystick(int32_t handle) {
  OpenJoystick* j = Slot(handle);
  if (j == nullptr) return;
  CloseDevice(*j);
  *j = OpenJoystick{};
}

void SdlEffectFor(const ConstantForceParams& p, SDL_HapticEffect* out) {
  std::memset(out, 0, sizeof *out);
  out->type = SDL_HAPTIC_CONSTANT;
  out->constant.direction.type = SDL_HAPTIC_CARTESIAN;
  for (int i = 0; i < p.axis_count && i < 2; i++) {
    // Axis values 0, 4 and 8 select components 0, 1 and 2; a value of 12 or more is skipped.
    uint32_t component = p.axes[i] / 4;
    if (component < 3) out->constant.direction.dir[component] = p.direction[i];
  }
  out->constant.length = p.duration_ms;
  // SDL has no per-effect gain: it scales the level. Both are on the 0..10000 scale.
  int64_t level = static_cast<int64_t>(p.magnitude) * p.gain / 10000 * 32767 / 10000;
  // Magnitude 5000 at gain 10000 gives 5000 * 32767 / 10000 = 16383. Magnitude 12000 would give
  // 39320, which does not fit the 16-bit level, hence the limits.
  if (level > 32767) level = 32767;
  if (level < -32767) level = -32767;
  out->constant.level = static_cast<Sint16>(level);
}

int NewSdlEffect(SDL_Haptic* haptic, const ConstantForceParams& params) {
  SDL_HapticEffect effect;
  SdlEffectFor(params, &effect);
  return SDL_HapticNewEffect(haptic, &effect);
}

// A device that was pulled out and plugged in again comes back as a new SDL
// joystick: find it by its GUID and make its effects again.
bool Reattach(OpenJoystick& j) {
  for (int index = 0; index < SDL_NumJoysticks(); index++) {
    if (std::memcmp(SDL_JoystickGetDeviceGUID(index).data, j.guid.data, sizeof j.guid.data) != 0) continue;
    SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(index);
    bool taken = false;
    // Identical models share a GUID, so the instance id tells whether this one is already held by
    // another handle. Without the check two handles could end up on one device.
    for (const OpenJoystick& other : g_open) {
      if (other.joystick != nullptr && SDL_JoystickGetAttached(other.joystick) &&
          SDL_JoystickInstanceID(other.joystick) == instance) {
        taken = true;
      }
    }
    if (taken) continue;
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (joystick == nullptr) continue;
    // The old device is let go only after the new one has opened, so a failed open leaves the slot
    // as it was.
    CloseDevice(j);
    j.joystick = joystick;
    j.haptic = OpenHaptic(joystick);
    for (SdlEffect& e : j.effects) {
      // The effects are made but not started; playing one again takes a SetEffect call with
      // DIEP_START.
      if (e.in_use && j.haptic != nullptr) e.id = NewSdlEffect(j.haptic, e.params);
    }
    return true;
  }
  return false;
}

// More than a query: when the device is gone it tries to reattach it under the same handle.
// ReadJoystick only reports 0 in that case, so recovery depends on this being called.
int JoystickAttached(int32_t handle) {
  OpenJoystick* j = Slot(handle);
  if (j == nullptr) return 0;
  if (SDL_JoystickGetAttached(j->joystick)) return 1;
  return Reattach(*j) ? 1 : 0;
}

int TakeJoystickLoss(int32_t) { return 0; }

// Hundredths of a degree clockwise from up, so right is 90 degrees or 9000. A centred hat, or any
// other combination, gives 0xFFFFFFFF.
uint32_t PovFromHat(Uint8 hat) {
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return 0xFFFFFFFFu;
  }
}

// Entries beyond what the device has are left as the caller set them, and a return of 0 leaves all
// of out untouched.
int ReadJoystick(int32_t handle, RawJoystickState* out) {
  OpenJoystick* j = Slot(handle);
  if (j == nullptr) return 0;
  SDL_JoystickUpdate();
  if (!SDL_JoystickGetAttached(j->joystick)) return 0;
  const int axes = SDL_JoystickNumAxes(j->joystick);
  for (int i = 0; i < JOYSTICK_AXIS_COUNT && i < axes; i++) out->axes[i] = SDL_JoystickGetAxis(j->joystick, i);
  const int buttons = SDL_JoystickNumButtons(j->joystick);
  for (int i = 0; i < JOYSTICK_BUTTON_COUNT && i < buttons; i++) {
    out->buttons[i] = SDL_JoystickGetButton(j->joystick, i) ? 0x80 : 0;
  }
  const int hats = SDL_JoystickNumHats(j->joystick);
  for (int i = 0; i < 4 && i < hats; i++) out->hats[i] = PovFromHat(SDL_JoystickGetHat(j->joystick, i));
  return 1;
}

// Returns the slot number, not SDL's id, so the caller's number still holds after Reattach has
// made the effect anew under another id.
int32_t CreateEffect(int32_t handle, const ConstantForceParams* params) {
  OpenJoystick* j = Slot(handle);
  if (j == nullptr || j->haptic == nullptr) return -1;
  for (int32_t e = 0; e < MAX_EFFECTS_PER_JOYSTICK; e++) {
    if (j->effects[e].in_use) continue;
    int id = NewSdlEffect(j->haptic, *params);
    if (id < 0) return -1;
    j->effects[e] = SdlEffect{1, id, *params};
    return e;
  }
  return -1;
}

int SetEffect(int32_t handle, int32_t effect, const ConstantForceParams* params, uint32_t flags) {
  OpenJoystick* j = Slot(handle);
  if (j == nullptr || effect < 0 || effect >= MAX_EFFECTS_PER_JOYSTICK || !j->effects[effect].in_use) return 0;
  SdlEffect& e = j->effects[effect];
  // Stored before the device is checked, so a change made while it is away returns 0 but is still
  // used when Reattach makes the effect again.
  e.params = *params;
  if (j->haptic == nullptr || e.id < 0) return 0;
  SDL_HapticEffect sdl_effect;
  SdlEffectFor(*params, &sdl_effect);
  if (SDL_HapticUpdateEffect(j->haptic, e.id, &sdl_effect) < 0) return 0;
  if ((flags & DIEP_START) && SDL_HapticRunEffect(j->haptic, e.id, 1) < 0) return 0;
  return 1;
}

// The slot is cleared even when the device is away, which keeps Reattach from bringing the effect
// back.
void ReleaseEffect(int32_t handle, int32_t effect) {
  OpenJoystick* j = Slot(handle);
  if (j == nullptr || effect < 0 || effect >= MAX_EFFECTS_PER_JOYSTICK) return;
  SdlEffect& e = j->effects[effect];
  if (e.in_use && j->haptic != nullptr && e.id >= 0) SDL_HapticDestroyEffect(j->haptic, e.id);
  e = SdlEffect{};
}

}  // namespace

const InputBackend& SdlInputBackend() {
  // Filled by position, so the order must follow InputBackend's members. JoystickAttached and
  // TakeJoystickLoss have the same signature, and swapping them would still compile.
  static const InputBackend backend = {Open,          Close,          BeginPoll,        ReadKeyboard,
                                       TakeKeyboardLoss, JoystickCount, DescribeJoystick, OpenJoystickAt,
                                       CloseJoystick, JoystickAttached, TakeJoystickLoss, ReadJoystick,
                                       CreateEffect,  SetEffect,      ReleaseEffect};
  return backend;
}
