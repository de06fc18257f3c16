// The input device set: the keyboard, the mouse and the joysticks with their
// force-feedback effects, shaped like the device calls the game was written
// against (an input object, devices that are acquired and read in fixed data
// formats, axis properties, constant-force effects).
//
// sdl: the SDL keyboard state translated to DirectInput key codes, SDL
// joysticks and SDL haptics; the mouse is opened and never touched.
// headless: devices driven by the input script named by TAVREN_INPUT (see the
// "Scripted input" section of README.md), and a force-feedback device that
// records what it was sent.
#pragma once

#include <cstdint>

#include "platform/window/window.h"

using InputObjectRef = struct PlatformInputObject*;
using InputDeviceRef = struct PlatformInputDevice*;
using ForceEffectRef = struct PlatformForceEffect*;
using InputEventRef = struct PlatformInputEvent*;

// Results: 0 and above succeed.
enum : int32_t {
  DI_OK = 0,
  DI_NOEFFECT = 1,           // nothing to do (acquiring an acquired device)
  DIERR_INPUTLOST = -1,      // the device was taken away: acquire it again before reading
  DIERR_NOTACQUIRED = -2,    // the call needs an acquired device
  DIERR_ACQUIRED = -3,       // the call needs a device that is not acquired
  DIERR_INVALIDPARAM = -4,
  DIERR_UNPLUGGED = -5,      // the device is not attached
  DIERR_OUTOFMEMORY = -6,    // a fixed table is full
  DIERR_GENERIC = -7,        // the back end failed
};
constexpr bool DiSucceeded(int32_t result) { return result >= 0; }

constexpr uint32_t DIRECTINPUT_VERSION_5 = 0x0500;

// The fixed data formats a device is read in.
enum InputDataFormat : int32_t {
  DATA_FORMAT_KEYBOARD,  // 256 bytes, one per key code, 0x80 while down
  DATA_FORMAT_MOUSE,     // DIMouseState, relative axes
  DATA_FORMAT_JOYSTICK,  // DIJoyState, absolute axes
};

// Cooperative levels: one of each pair.
enum : uint32_t {
  DISCL_EXCLUSIVE = 0x1,
  DISCL_NONEXCLUSIVE = 0x2,
  DISCL_FOREGROUND = 0x4,
  DISCL_BACKGROUND = 0x8,
};

// Device types: the kind in the low byte, the subtype in bits 8..15.
enum : uint32_t {
  DIDEVTYPE_JOYSTICK = 4,
  DIDEVTYPEJOYSTICK_TRADITIONAL = 2,
  DIDEVTYPEJOYSTICK_FLIGHTSTICK = 3,
  DIDEVTYPEJOYSTICK_GAMEPAD = 4,  // a digital pad: full deflection or none
  DIDEVTYPEJOYSTICK_WHEEL = 6,
};
constexpr uint32_t JoystickDeviceType(uint32_t subtype) { return DIDEVTYPE_JOYSTICK | (subtype << 8); }

// Capability flags.
enum : uint32_t {
  DIDC_ATTACHED = 0x1,
  DIDC_FORCEFEEDBACK = 0x100,
};

// The joystick data format, 80 bytes. Axes are in the range set for them
// (0..65535 until one is set); hats in hundredths of a degree, 0xFFFFFFFF
// centred; button bytes 0x80 while pressed.
struct DIJoyState {
  int32_t x, y, z;
  int32_t rotationX, rotationY, rotationZ;
  int32_t sliders[2];
  uint32_t hats[4];
  uint8_t buttons[32];
};
static_assert(sizeof(DIJoyState) == 80);

// Axis data offsets, as the properties and effects name axes.
enum : uint32_t {
  DIJOFS_X = 0,
  DIJOFS_Y = 4,
  DIJOFS_Z = 8,
  DIJOFS_RX = 12,
  DIJOFS_RY = 16,
  DIJOFS_RZ = 20,
  DIJOFS_SLIDER0 = 24,
  DIJOFS_SLIDER1 = 28,
};
constexpr int JOYSTICK_AXIS_COUNT = 8;
constexpr int JOYSTICK_BUTTON_COUNT = 32;

// The mouse data format, 16 bytes (never read by the game).
struct DIMouseState {
  int32_t x, y, z;
  uint8_t buttons[4];
};
static_assert(sizeof(DIMouseState) == 16);

// One joystick as the enumeration lists it.
struct JoystickInstance {
  int32_t index;         // the system's order
  uint32_t device_type;  // JoystickDeviceType(subtype)
  char name[64];
};

struct InputDeviceCaps {
  uint32_t flags;        // DIDC_*
  uint32_t device_type;
  int32_t axes;
  int32_t buttons;
  int32_t hats;
};

// A constant-force effect: cartesian direction over the given axes, no
// envelope, no trigger button. Magnitudes and gains on the 0..10000 scale.
struct ConstantForceParams {
  uint32_t duration_ms;
  uint32_t gain;        // 0..10000
  int32_t axis_count;   // 1 or 2
  uint32_t axes[2];     // data offsets (DIJOFS_X, DIJOFS_Y, ...)
  int32_t direction[2];
  int32_t magnitude;    // -10000..10000
};

// Which parts of an effect SetEffectParameters sets; DIEP_START starts it in the same call.
enum : uint32_t {
  DIEP_DURATION = 0x1,
  DIEP_GAIN = 0x4,
  DIEP_AXES = 0x20,
  DIEP_DIRECTION = 0x40,
  DIEP_TYPEPARAMS = 0x100,  // the magnitude
  DIEP_START = 0x20000000,
};

enum : int32_t { DIENUM_STOP = 0, DIENUM_CONTINUE = 1 };
using JoystickEnumCallback = int32_t (*)(const JoystickInstance* instance, void* context);

// --- the input object --------------------------------------------------------

// Opens the input service for `instance` (not null); DIERR_INVALIDPARAM for a
// version other than 5 or no instance.
int32_t DirectInputCreate(AppHandle instance, uint32_t version, InputObjectRef* out);
// Closes the input service; devices and effects still open are released with it.
void ReleaseInputObject(InputObjectRef input);

int32_t CreateSystemKeyboard(InputObjectRef input, InputDeviceRef* out);
int32_t CreateSystemMouse(InputObjectRef input, InputDeviceRef* out);
// Lists the attached joysticks in the system's order until the callback says stop.
int32_t EnumJoysticks(InputObjectRef input, JoystickEnumCallback callback, void* context);
int32_t CreateJoystickDevice(InputObjectRef input, const JoystickInstance* instance, InputDeviceRef* out);

// --- devices -------------------------------------------------------------------

// The format must suit the device; fails while acquired or, for a joystick, unplugged.
int32_t SetDeviceDataFormat(InputDeviceRef device, InputDataFormat format);
// `window` must be the open main window; flags one of each DISCL_ pair. Exclusive
// and foreground levels change nothing here: the pointer is never grabbed.
int32_t SetDeviceCooperativeLevel(InputDeviceRef device, WindowHandle window, uint32_t flags);
// Joystick axis properties: range lo < hi; dead zone 0..10000 (ten-thousandths of the range).
int32_t SetAxisRange(InputDeviceRef device, uint32_t axis_offset, int32_t lo, int32_t hi);
int32_t SetAxisDeadZone(InputDeviceRef device, uint32_t axis_offset, int32_t dead_zone);
// The buffered-event count (mouse); fails while acquired.
int32_t SetBufferSize(InputDeviceRef device, uint32_t events);
int32_t SetEventNotification(InputDeviceRef device, InputEventRef event);
// DI_OK, DI_NOEFFECT when acquired already, or an error (no data format, unplugged).
int32_t AcquireDevice(InputDeviceRef device);
int32_t UnacquireDevice(InputDeviceRef device);
// Refreshes a joystick; DI_NOEFFECT for a keyboard or mouse. A device taken away
// gives DIERR_INPUTLOST and is no longer acquired.
int32_t PollDevice(InputDeviceRef device);
// Reads the state in the device's data format; `size` must match it. Nothing is
// written unless the call succeeds. A device taken away gives DIERR_INPUTLOST.
int32_t GetDeviceState(InputDeviceRef device, uint32_t size, void* out);
int32_t GetDeviceCapabilities(InputDeviceRef device, InputDeviceCaps* out);
void ReleaseDevice(InputDeviceRef device);

// An auto-reset event, created unsignalled (null when none is left).
InputEventRef CreateInputEvent();
void CloseInputEvent(InputEventRef event);

// --- force feedback ---------------------------------------------------------------

// Creates a constant-force effect on a device with force feedback (not started).
int32_t CreateConstantForceEffect(InputDeviceRef device, const ConstantForceParams* params, ForceEffectRef* out);
// Sets the parts of the effect that `flags` names; with DIEP_START also starts it.
int32_t SetEffectParameters(ForceEffectRef effect, const ConstantForceParams* params, uint32_t flags);
void ReleaseEffect(ForceEffectRef effect);

// --- polling and reports -------------------------------------------------------------

// The game calls this at the start of every input poll, whether or not the
// poll reads anything; returns the poll's number (1 for the first). Headless:
// applies the script's events for that poll.
uint32_t BeginInputPoll();
// Where the input layer's reports go besides standard error (the game's debug log).
void SetInputLogSink(void (*sink)(const char* line));

// How a raw axis position (-32768..32767) becomes a value of the range lo..hi
// with the dead zone (ten-thousandths of the range) around its centre:
// rounded to the nearest value, and symmetric about the centre.
int32_t ScaleJoystickAxis(int32_t raw, int32_t lo, int32_t hi, int32_t dead_zone);

// --- key codes ---------------------------------------------------------------------

// The DirectInput key code of a USB keyboard usage (SDL scancodes are these
// usages); 0 for a usage no key code stands for, or outside 0..255.
uint8_t KeyCodeFromUsage(int32_t usage);
// The key code's name without the DIK_ prefix ("RETURN", "NUMPAD7"), null for none.
const char* KeyCodeName(uint8_t code);
// The key code of a name (any case, DIK_ prefix optional, a few aliases such as
// "ENTER" and "LALT"), or of a code in 0x hex 0x01..0xFF; -1 when unknown. A plain
// number is a key name ("1" is the key 1), never a code.
int32_t KeyCodeFromName(const char* name);
