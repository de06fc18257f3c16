/*
 * Keeps the game's options in globals and moves them to and from config.dat. Saving copies the
 * globals into ConfigRecord, encodes it as a little-endian body at fixed offsets, and puts the
 * magic and byte sum in front. Loading checks length, magic and sum first, then decodes the body
 * and copies it to the globals, replacing values outside their range. Tables of member pointers
 * drive both directions, so a new option needs a row in a body table and in an option table, or
 * copying by name as InputDevice has. A file that fails a check gives the defaults instead, and
 * neither direction runs during a replay.
 */
#include "frontend/config.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/bytes.h"
#include "core/debuglog.h"
#include "core/files.h"
#include "engine/screen3d.h"
#include "frontend/frontend.h"
#include "frontend/gamemodes.h"
#include "platform/files/paths.h"
#include "shell/input.h"
#include "sound/cdaudio.h"
#include "sound/sound.h"

// config.dat stores an index into this table, so reordering the rows would change the meaning of
// existing files. SCREEN_MODE_COUNT sizes the table and also sets the highest index accepted on
// load.
const ScreenMode ScreenModes[SCREEN_MODE_COUNT] = {
    {320, 240}, {512, 384}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200},
};

// The values the program starts with, which are the defaults (preset 1 for the
// detail options).
int32_t DisplayDeviceIndex = 0;
int32_t ScreenModeIndex = 2;
int32_t ScreenDepth = 16;
int32_t GameScreenWidth = 640, GameScreenHeight = 480;
uint8_t SavedKeyboardMap[20] = {0x3B, 0x3C, 0x3D, 0x3E, 0x2C, 0x2D, 0x28, 0x35, 0x39, 0x1C,
                                0x2B, 0x24, 0x25, 0x26, 0x2E, 0x23, 0x02, 0x03, 0x00, 0x00};
int32_t ShadowsEnabled = 1;
int32_t SmokeEnabled = 1;
int32_t DebrisEnabled = 1;
int32_t MirrorEnabled = 0;
int32_t SkidMarksDetailed = 1;
int32_t SkidMarksEnabled = 1;
int32_t CarShineEnabled = 1;
int32_t LensFlareEnabled = 0;
int32_t LightFlaresEnabled = 0;
int32_t WaterEnabled = 0;
int32_t RadarEnabled = 1;
int32_t CitiesUnlocked = 2;
float MirrorDrawDistance = 15000.0f;
// Preset 1 has 16 here, but SetDefaultConfig applies that preset with keep_counts set, so falling
// back to the defaults does not change this count.
int32_t PedestrianCount = 32;
int32_t ForceFeedbackEnabled = 0;
int32_t DynamicLightsEnabled = 0;
int32_t FogOptionEnabled = 0;
int32_t ShadowsDetailed = 1;
int32_t TrafficColoursEnabled = 1;
int32_t FilmsEnabled = 1;
int32_t NightBrightness = 0;
int32_t PlayerHandlingOption = 1;
int32_t Difficulty = 1;
int32_t FrameLockEnabled = 1;
int32_t FrameLockAuto = 1;
int32_t FrameLockDivisor = 1;
// 4 is one past the last row of DetailPresets, so ApplyDetailPreset does nothing when given it.
int32_t DetailPreset = DETAIL_PRESET_CUSTOM;
int32_t LampLightsEnabled = 0;
int32_t CheatFlags[CHEAT_FLAG_COUNT] = {};
int32_t CivilianCarCount = 32;

// The variable hides the type of the same name, so functions that take or return the type must
// write `struct ConfigRecord`. In `ConfigRecord::member` the name before `::` is looked up as a
// type, so no keyword is needed there.
struct ConfigRecord ConfigRecord = {};

// The two display options are used by nothing but the display start-up; they
// are written back as they were read.
static int32_t KeptTripleBufferOption = 0;
static int32_t KeptNo8BitTexturesOption = 0;

static const char* const ConfigFileName = "config.dat";

static bool IsReplaySessionActive() { return ReplaySessionActive != 0; }

// --- the body, byte by byte ---------------------------------------------------------

// One field of the body: its offset and the record member it fills.
template <typename T>
struct BodyField {
  // Counted from the start of the body, not of the file, where everything lies 8 bytes further on:
  // ScreenDepth at 8 here is at byte 16 of config.dat.
  int32_t offset;
  T ConfigRecord::*member;
};

// The offsets skipped here belong to the two byte maps (16 to 47), to FloatFields (108, 112, 120,
// 124, 128) and to CheatFlags (200 to 243). Together they cover the 268 bytes without overlap, and
// a changed offset would make existing files load wrongly.
static const BodyField<int32_t> IntFields[] = {
    {0, &ConfigRecord::DisplayDeviceIndex},    {4, &ConfigRecord::ScreenModeIndex},
    {8, &ConfigRecord::ScreenDepth},           {12, &ConfigRecord::InputDevice},
    {48, &ConfigRecord::JoystickIndex},        {52, &ConfigRecord::ShadowsEnabled},
    {56, &ConfigRecord::SmokeEnabled},         {60, &ConfigRecord::DebrisEnabled},
    {64, &ConfigRecord::MirrorEnabled},        {68, &ConfigRecord::SkidMarksDetailed},
    {72, &ConfigRecord::SkidMarksEnabled},     {76, &ConfigRecord::CarShineEnabled},
    {80, &ConfigRecord::LensFlareEnabled},     {84, &ConfigRecord::LightFlaresEnabled},
    {88, &ConfigRecord::WaterEnabled},         {92, &ConfigRecord::RadarEnabled},
    {96, &ConfigRecord::SoundEffectsEnabled},  {100, &ConfigRecord::CDMusicEnabled},
    {104, &ConfigRecord::DopplerEnabled},      {116, &ConfigRecord::CitiesUnlocked},
    {132, &ConfigRecord::PedestrianCount},     {136, &ConfigRecord::ForceFeedbackEnabled},
    {140, &ConfigRecord::DynamicLightsEnabled}, {144, &ConfigRecord::FogOptionEnabled},
    {148, &ConfigRecord::ShadowsDetailed},     {152, &ConfigRecord::TrafficColoursEnabled},
    {156, &ConfigRecord::FilmsEnabled},        {160, &ConfigRecord::PlayerHandlingOption},
    {164, &ConfigRecord::Difficulty},          {168, &ConfigRecord::FrameLockEnabled},
    {172, &ConfigRecord::FrameLockAuto},       {176, &ConfigRecord::FrameLockDivisor},
    {180, &ConfigRecord::DetailPreset},        {184, &ConfigRecord::LampLightsEnabled},
    {188, &ConfigRecord::SampleBits},          {192, &ConfigRecord::SampleRate},
    {196, &ConfigRecord::SpeakerConfig},       {244, &ConfigRecord::CivilianCarCount},
    {248, &ConfigRecord::SoundDeviceIndex},    {252, &ConfigRecord::SpeakerMode},
    {256, &ConfigRecord::EaxWanted},           {260, &ConfigRecord::TripleBufferOption},
    {264, &ConfigRecord::No8BitTexturesOption},
};

static const BodyField<float> FloatFields[] = {
    {108, &ConfigRecord::EffectsVolume}, {112, &ConfigRecord::MusicVolume},
    {120, &ConfigRecord::DrawDistance},  {124, &ConfigRecord::MirrorDrawDistance},
    {128, &ConfigRecord::ViewSize},
};

static constexpr int32_t KEYBOARD_MAP_OFFSET = 16;
static constexpr int32_t JOYSTICK_MAP_OFFSET = 36;
static constexpr int32_t CHEAT_FLAGS_OFFSET = 200;

// Going through the little-endian helpers fixes the byte order of the file whatever the byte order
// of the machine.
static void PutU32(uint8_t* bytes, int32_t offset, uint32_t value) { PutLittleEndian(bytes + offset, value); }

static uint32_t GetU32(const uint8_t* bytes, int32_t offset) { return GetLittleEndian32(bytes + offset); }

void EncodeConfigRecord(const struct ConfigRecord& record, uint8_t body[CONFIG_BODY_SIZE]) {
  // SaveConfig passes an uninitialised buffer, so clearing it first keeps stray stack bytes out of
  // the file and its sum should a body byte ever have no table row.
  std::memset(body, 0, CONFIG_BODY_SIZE);
  for (const BodyField<int32_t>& f : IntFields) PutU32(body, f.offset, static_cast<uint32_t>(record.*f.member));
  // The float's bits are stored, not a rounded number, so a value comes back exactly: 1.0f is
  // 0x3F800000 and is written as 00 00 80 3F.
  for (const BodyField<float>& f : FloatFields) PutU32(body, f.offset, std::bit_cast<uint32_t>(record.*f.member));
  std::memcpy(body + KEYBOARD_MAP_OFFSET, record.SavedKeyboardMap, sizeof record.SavedKeyboardMap);
  std::memcpy(body + JOYSTICK_MAP_OFFSET, record.JoyButtonBindings, sizeof record.JoyButtonBindings);
  // Flag 10, the last, goes to 200 + 40 = 240, just before CivilianCarCount at 244. Raising
  // CHEAT_FLAG_COUNT would run into that field.
  for (int32_t i = 0; i < CHEAT_FLAG_COUNT; ++i)
    PutU32(body, CHEAT_FLAGS_OFFSET + 4 * i, static_cast<uint32_t>(record.CheatFlags[i]));
}

// The exact reverse of EncodeConfigRecord, using the same tables. No value is judged here:
// ApplyConfigRecord does that, so a freshly decoded record may hold numbers outside the ranges the
// game can use.
void DecodeConfigRecord(const uint8_t body[CONFIG_BODY_SIZE], struct ConfigRecord& record) {
  std::memset(&record, 0, sizeof record);
  for (const BodyField<int32_t>& f : IntFields) record.*f.member = static_cast<int32_t>(GetU32(body, f.offset));
  for (const BodyField<float>& f : FloatFields) record.*f.member = std::bit_cast<float>(GetU32(body, f.offset));
  std::memcpy(record.SavedKeyboardMap, body + KEYBOARD_MAP_OFFSET, sizeof record.SavedKeyboardMap);
  std::memcpy(record.JoyButtonBindings, body + JOYSTICK_MAP_OFFSET, sizeof record.JoyButtonBindings);
  for (int32_t i = 0; i < CHEAT_FLAG_COUNT; ++i)
    record.CheatFlags[i] = static_cast<int32_t>(GetU32(body, CHEAT_FLAGS_OFFSET + 4 * i));
}

// A null pointer or a count of zero or less gives 0. The bytes are added unsigned, so FF 02 gives
// 257. A full 268-byte body reaches 68340 at most, far from wrapping.
uint32_t ComputeByteSum(const void* bytes, int32_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  uint32_t sum = 0;
  for (int32_t i = 0; p != nullptr && i < count; ++i) sum += p[i];
  return sum;
}

// --- presets and defaults -----------------------------------------------------------

struct DetailPresetValues {
  // The rows of DetailPresets are filled by position, so the member order here is their column
  // order. A member inserted in the middle would shift the values after it into the wrong options.
  int32_t shadows, shadows_detailed, smoke, debris, lens_flare, light_flares, mirror, car_shine;
  int32_t traffic_colours, skid_detailed, skids, dynamic_lights, lamp_lights, radar, fog, water;
  float mirror_distance, draw_distance;
  int32_t pedestrians, civilian_cars;
};

// Keep the distances within 15000 to 45000, pedestrians within 0 to 64 and civilian cars within 16
// to 64. Those are the ranges the option tables accept, and a preset value outside them would be
// saved and then replaced by the fallback at the next load.
static const DetailPresetValues DetailPresets[4] = {
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 15000.0f, 15000.0f, 8, 16},
    {1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 1, 0, 0, 15000.0f, 30000.0f, 16, 32},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 30000.0f, 45000.0f, 32, 48},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 42000.0f, 45000.0f, 64, 64},
};

// Copies one table row into the option globals. DetailPreset itself is not written here, so which
// preset is recorded as chosen is up to the caller.
void ApplyDetailPreset(int32_t preset, int32_t keep_counts) {
  if (preset < 0 || preset > 3) return;
  const DetailPresetValues& v = DetailPresets[preset];
  ShadowsEnabled = v.shadows;
  ShadowsDetailed = v.shadows_detailed;
  SmokeEnabled = v.smoke;
  DebrisEnabled = v.debris;
  LensFlareEnabled = v.lens_flare;
  LightFlaresEnabled = v.light_flares;
  MirrorEnabled = v.mirror;
  CarShineEnabled = v.car_shine;
  TrafficColoursEnabled = v.traffic_colours;
  SkidMarksDetailed = v.skid_detailed;
  SkidMarksEnabled = v.skids;
  DynamicLightsEnabled = v.dynamic_lights;
  LampLightsEnabled = v.lamp_lights;
  RadarEnabled = v.radar;
  FogOptionEnabled = v.fog;
  WaterEnabled = v.water;
  MirrorDrawDistance = v.mirror_distance;
  // Sets the number alone. MaxProjectDepth and the far plane are derived from it in
  // SetDrawDistance (engine/viewplanes.cpp), which is not called here.
  DrawDistance = v.draw_distance;
  // The counts are separate so that a caller can change the picture detail without altering how
  // many people and cars there are.
  if (keep_counts == 0) {
    PedestrianCount = v.pedestrians;
    CivilianCarCount = v.civilian_cars;
  }
}

// Indexes the table without a check, so ScreenModeIndex must already be 0 to 6. SetDefaultConfig
// sets it to 2 (640 by 480) just before the call, and ApplyConfigRecord calls this after its range
// check.
static void SetGameScreenSize() {
  GameScreenWidth = ScreenModes[ScreenModeIndex].Width;
  GameScreenHeight = ScreenModes[ScreenModeIndex].Height;
}

// Used by LoadConfig when the file cannot be used. It is not a full reset: the display device,
// screen depth, sound device, cheat flags, DetailPreset and the pedestrian and car counts keep the
// values they had.
void SetDefaultConfig() {
  ScreenModeIndex = 2;
  SetGameScreenSize();
  InputDevice = 0;
  // KeyBindings is the map in force and SavedKeyboardMap the one written to config.dat. Both are
  // set, or the next save would store the old map again.
  std::memcpy(KeyBindings, DefaultKeyboardMap, sizeof DefaultKeyboardMap);
  std::memcpy(SavedKeyboardMap, DefaultKeyboardMap, sizeof DefaultKeyboardMap);
  std::memcpy(JoyButtonBindings, DefaultJoystickMap, sizeof JoyButtonBindings);
  SoundEffectsEnabled = 1;
  CDMusicEnabled = 1;
  DopplerEnabled = 1;
  EffectsVolume = 1.0f;
  MusicVolume = 1.0f;
  CitiesUnlocked = 2;
  ViewSize = 1.0f;
  ForceFeedbackEnabled = 0;
  FrameLockDivisor = 1;
  FilmsEnabled = 1;
  PlayerHandlingOption = 1;
  Difficulty = 1;
  FrameLockEnabled = 1;
  FrameLockAuto = 1;
  SampleBits = 8;
  SampleRate = 22050;
  SpeakerConfig = 0;
  // Preset 1 supplies the detail toggles, a draw distance of 30000 and a mirror distance of 15000.
  // The second argument leaves the two counts alone.
  ApplyDetailPreset(1, 1);
}

// --- pack and apply -------------------------------------------------------------------

// Each option global with its record member. Values that other code uses as
// indices, counts or divisors, or as the view's size and depth, carry the range
// the game can use: a stored value outside it loads as the default, with a log
// line, so that a hand-edited file whose sum still matches cannot reach outside
// a table or stall a loop. The others load as stored.
template <typename T>
struct OptionField {
  // Used only in the log line of CheckedValue; the file itself holds no names.
  const char* name;
  T* global;
  T ConfigRecord::*member;
  // Both ends are accepted. The fallback need not be the nearer end, nor the value
  // SetDefaultConfig uses: the volumes fall back to 0.5 but default to 1.0.
  T low, high, fallback;
};

// Together these accept every int32_t value, so the fallback in a row that uses both is never
// taken.
constexpr int32_t ANY_LOW = INT32_MIN, ANY_HIGH = INT32_MAX;

// Drives both PackConfig and ApplyConfigRecord. InputDevice, JoystickIndex, SampleBits and
// SampleRate have no row, because a low-to-high range cannot express their rules; both functions
// handle them by name.
static const OptionField<int32_t> IntOptions[] = {
    {"DisplayDeviceIndex", &DisplayDeviceIndex, &ConfigRecord::DisplayDeviceIndex, ANY_LOW, ANY_HIGH, 0},
    {"ScreenModeIndex", &ScreenModeIndex, &ConfigRecord::ScreenModeIndex, 0, SCREEN_MODE_COUNT - 1, 2},
    {"ScreenDepth", &ScreenDepth, &ConfigRecord::ScreenDepth, ANY_LOW, ANY_HIGH, 16},
    {"ShadowsEnabled", &ShadowsEnabled, &ConfigRecord::ShadowsEnabled, ANY_LOW, ANY_HIGH, 1},
    {"SmokeEnabled", &SmokeEnabled, &ConfigRecord::SmokeEnabled, ANY_LOW, ANY_HIGH, 1},
    {"DebrisEnabled", &DebrisEnabled, &ConfigRecord::DebrisEnabled, ANY_LOW, ANY_HIGH, 1},
    {"MirrorEnabled", &MirrorEnabled, &ConfigRecord::MirrorEnabled, ANY_LOW, ANY_HIGH, 0},
    {"SkidMarksDetailed", &SkidMarksDetailed, &ConfigRecord::SkidMarksDetailed, ANY_LOW, ANY_HIGH, 1},
    {"SkidMarksEnabled", &SkidMarksEnabled, &ConfigRecord::SkidMarksEnabled, ANY_LOW, ANY_HIGH, 1},
    {"CarShineEnabled", &CarShineEnabled, &ConfigRecord::CarShineEnabled, ANY_LOW, ANY_HIGH, 1},
    {"LensFlareEnabled", &LensFlareEnabled, &ConfigRecord::LensFlareEnabled, ANY_LOW, ANY_HIGH, 0},
    {"LightFlaresEnabled", &LightFlaresEnabled, &ConfigRecord::LightFlaresEnabled, ANY_LOW, ANY_HIGH, 0},
    {"WaterEnabled", &WaterEnabled, &ConfigRecord::WaterEnabled, ANY_LOW, ANY_HIGH, 0},
    {"RadarEnabled", &RadarEnabled, &ConfigRecord::RadarEnabled, ANY_LOW, ANY_HIGH, 1},
    {"SoundEffectsEnabled", &SoundEffectsEnabled, &ConfigRecord::SoundEffectsEnabled, ANY_LOW, ANY_HIGH, 1},
    {"CDMusicEnabled", &CDMusicEnabled, &ConfigRecord::CDMusicEnabled, ANY_LOW, ANY_HIGH, 1},
    {"DopplerEnabled", &DopplerEnabled, &ConfigRecord::DopplerEnabled, ANY_LOW, ANY_HIGH, 1},
    // The city screens put a value outside 1..4 right themselves.
    {"CitiesUnlocked", &CitiesUnlocked, &ConfigRecord::CitiesUnlocked, ANY_LOW, ANY_HIGH, 2},
    {"PedestrianCount", &PedestrianCount, &ConfigRecord::PedestrianCount, 0, 64, 32},
    {"ForceFeedbackEnabled", &ForceFeedbackEnabled, &ConfigRecord::ForceFeedbackEnabled, ANY_LOW, ANY_HIGH, 0},
    {"DynamicLightsEnabled", &DynamicLightsEnabled, &ConfigRecord::DynamicLightsEnabled, ANY_LOW, ANY_HIGH, 0},
    {"FogOptionEnabled", &FogOptionEnabled, &ConfigRecord::FogOptionEnabled, ANY_LOW, ANY_HIGH, 0},
    {"ShadowsDetailed", &ShadowsDetailed, &ConfigRecord::ShadowsDetailed, ANY_LOW, ANY_HIGH, 1},
    {"TrafficColoursEnabled", &TrafficColoursEnabled, &ConfigRecord::TrafficColoursEnabled, ANY_LOW, ANY_HIGH, 1},
    {"FilmsEnabled", &FilmsEnabled, &ConfigRecord::FilmsEnabled, ANY_LOW, ANY_HIGH, 1},
    {"PlayerHandlingOption", &PlayerHandlingOption, &ConfigRecord::PlayerHandlingOption, ANY_LOW, ANY_HIGH, 1},
    {"Difficulty", &Difficulty, &ConfigRecord::Difficulty, 0, 2, 1},
    {"FrameLockEnabled", &FrameLockEnabled, &ConfigRecord::FrameLockEnabled, ANY_LOW, ANY_HIGH, 1},
    {"FrameLockAuto", &FrameLockAuto, &ConfigRecord::FrameLockAuto, ANY_LOW, ANY_HIGH, 1},
    // The option pages step the divisor up to 10.
    {"FrameLockDivisor", &FrameLockDivisor, &ConfigRecord::FrameLockDivisor, 1, 10, 1},
    {"DetailPreset", &DetailPreset, &ConfigRecord::DetailPreset, 0, DETAIL_PRESET_CUSTOM, DETAIL_PRESET_CUSTOM},
    {"LampLightsEnabled", &LampLightsEnabled, &ConfigRecord::LampLightsEnabled, ANY_LOW, ANY_HIGH, 0},
    {"SpeakerConfig", &SpeakerConfig, &ConfigRecord::SpeakerConfig, 0, 4, 0},
    {"CivilianCarCount", &CivilianCarCount, &ConfigRecord::CivilianCarCount, 16, 64, 32},
    {"SoundDeviceIndex", &SoundDeviceIndex, &ConfigRecord::SoundDeviceIndex, ANY_LOW, ANY_HIGH, 0},
    {"SpeakerMode", &SpeakerMode, &ConfigRecord::SpeakerMode, ANY_LOW, ANY_HIGH, 0},
    {"EaxWanted", &EaxWanted, &ConfigRecord::EaxWanted, ANY_LOW, ANY_HIGH, 1},
    {"TripleBufferOption", &KeptTripleBufferOption, &ConfigRecord::TripleBufferOption, ANY_LOW, ANY_HIGH, 0},
    {"No8BitTexturesOption", &KeptNo8BitTexturesOption, &ConfigRecord::No8BitTexturesOption, ANY_LOW, ANY_HIGH, 0},
};

// Volumes outside 0..1 (or not a number) load as 0.5.
static const OptionField<float> FloatOptions[] = {
    {"EffectsVolume", &EffectsVolume, &ConfigRecord::EffectsVolume, 0.0f, 1.0f, 0.5f},
    {"MusicVolume", &MusicVolume, &ConfigRecord::MusicVolume, 0.0f, 1.0f, 0.5f},
    {"DrawDistance", &DrawDistance, &ConfigRecord::DrawDistance, 15000.0f, 45000.0f, 30000.0f},
    {"MirrorDrawDistance", &MirrorDrawDistance, &ConfigRecord::MirrorDrawDistance, 15000.0f, 45000.0f, 15000.0f},
    {"ViewSize", &ViewSize, &ConfigRecord::ViewSize, 0.2f, 1.0f, 1.0f},
};

// Copies the globals as they stand. Ranges are checked when loading, not here, so an out-of-range
// global reaches the file and is replaced at the next load. A null record is ignored.
void PackConfig(struct ConfigRecord* record) {
  if (record == nullptr) return;
  std::memset(record, 0, sizeof *record);
  for (const OptionField<int32_t>& f : IntOptions) record->*f.member = *f.global;
  for (const OptionField<float>& f : FloatOptions) record->*f.member = *f.global;
  record->InputDevice = InputDevice;
  // Takes the player's own map, not KeyBindings, which holds the default map while a joystick
  // drives. Saving KeyBindings would lose the player's keys.
  std::memcpy(record->SavedKeyboardMap, SavedKeyboardMap, sizeof record->SavedKeyboardMap);
  std::memcpy(record->JoyButtonBindings, JoyButtonBindings, sizeof record->JoyButtonBindings);
  // The chosen joystick has no option global, so the input code is asked for it. ApplyConfigRecord
  // hands the number back through SelectJoystick.
  record->JoystickIndex = GetSelectedJoystick();
  record->SampleBits = SampleBits;
  record->SampleRate = SampleRate;
  std::memcpy(record->CheatFlags, CheatFlags, sizeof record->CheatFlags);
}

// Written so that a NaN fails the test as well.
template <typename T>
static T CheckedValue(const OptionField<T>& f, T value) {
  // A value out of range is replaced, not clamped: a DrawDistance of 50000 becomes 30000, not
  // 45000, while 45000 itself is kept.
  if (value >= f.low && value <= f.high) return value;
  // The casts let one format serve both the int and the float table, since %g expects a double.
  WriteDebugLogF("LoadConfig: %s %g out of range, using %g", f.name, static_cast<double>(value),
                 static_cast<double>(f.fallback));
  return f.fallback;
}

// Copies a decoded record into the globals. The tables go first because later steps rely on them:
// the joystick step may clear the ForceFeedbackEnabled just loaded, and SetGameScreenSize needs a
// checked ScreenModeIndex.
static void ApplyConfigRecord(const struct ConfigRecord& r) {
  for (const OptionField<int32_t>& f : IntOptions) *f.global = CheckedValue(f, r.*f.member);
  for (const OptionField<float>& f : FloatOptions) *f.global = CheckedValue(f, r.*f.member);
  // A selector like the screen mode: the game reads 0 (keyboard) and 2
  // (joystick) of its low byte; any other value would stop every poll, menus
  // and pause included.
  const uint8_t device = static_cast<uint8_t>(r.InputDevice);
  // Only the low byte counts: a stored 0x102 selects the joystick, while 1 falls back to the
  // keyboard and is logged by the next line, which sees that the two differ.
  InputDevice = device == INPUT_KEYBOARD || device == INPUT_JOYSTICK ? device : uint8_t{INPUT_KEYBOARD};
  if (InputDevice != device) WriteDebugLogF("LoadConfig: InputDevice %d out of range, using 0", r.InputDevice);
  std::memcpy(SavedKeyboardMap, r.SavedKeyboardMap, sizeof SavedKeyboardMap);
  std::memcpy(JoyButtonBindings, r.JoyButtonBindings, sizeof JoyButtonBindings);
  // Two separate values are allowed here, not a range: 12 lies between 8 and 16 but still loads as
  // 8. Unlike the table options, a replaced bit depth or rate is not logged.
  SampleBits = r.SampleBits == 8 || r.SampleBits == 16 ? r.SampleBits : 8;
  SampleRate = r.SampleRate == 22050 || r.SampleRate == 44100 ? r.SampleRate : 22050;
  std::memcpy(CheatFlags, r.CheatFlags, sizeof CheatFlags);

  // A joystick drives with the default keyboard map (the player's own map stays
  // in SavedKeyboardMap and is written back); without its joystick the player
  // gets the keyboard and their own map.
  if (InputDevice == 2) {
    if (SelectJoystick(r.JoystickIndex)) {
      // This changes the option global, so the next SaveConfig stores force feedback as off.
      if (!JoystickHasForceFeedback()) ForceFeedbackEnabled = 0;
      std::memcpy(KeyBindings, DefaultKeyboardMap, sizeof DefaultKeyboardMap);
    } else {
      // Sets the device back to the keyboard so that the test after this block, which is a
      // separate `if` and not an `else`, also restores the player's own map.
      InputDevice = 0;
    }
  }
  if (InputDevice == 0) std::memcpy(KeyBindings, SavedKeyboardMap, sizeof SavedKeyboardMap);
  SetGameScreenSize();
}

// Reads the whole file into `bytes`; false when it is missing or damaged.
static bool ReadConfigFile(uint8_t bytes[CONFIG_FILE_SIZE]) {
  FILE* file = OpenGameFile(ConfigFileName, "rb");
  if (file == nullptr) {
    WriteDebugLog("LoadConfig: no config.dat");
    return false;
  }
  // A longer file is read as its first 276 bytes. A shorter one could pass the
  // sum when its missing bytes would have been zeros, so it counts as damaged.
  size_t got = std::fread(bytes, 1, CONFIG_FILE_SIZE, file);
  // Closed before any check, so none of the returns below can leave the file open.
  std::fclose(file);
  if (got != static_cast<size_t>(CONFIG_FILE_SIZE)) {
    WriteDebugLog("LoadConfig: config.dat is too short");
    return false;
  }
  // The magic is tested before the sum, so a file of another kind is logged as such and not as
  // damaged.
  if (GetU32(bytes, 0) != CONFIG_MAGIC) {
    WriteDebugLog("LoadConfig: config.dat is not a settings file");
    return false;
  }
  // The sum covers the body alone, from byte 8 on, and is compared with the one stored at bytes 4
  // to 7. SaveConfig must sum the same span.
  if (ComputeByteSum(bytes + CONFIG_HEADER_SIZE, CONFIG_BODY_SIZE) != GetU32(bytes, 4)) {
    WriteDebugLog("LoadConfig: config.dat is damaged");
    return false;
  }
  return true;
}

int32_t LoadConfig() {
  // A replay playback must neither change nor reread the settings.
  if (IsReplaySessionActive()) return 1;
  uint8_t bytes[CONFIG_FILE_SIZE];
  if (!ReadConfigFile(bytes)) {
    // Nothing has been decoded at this point, so ConfigRecord still holds its earlier contents;
    // only the globals take the defaults.
    SetDefaultConfig();
    return 0;
  }
  // Decoded into the shared record and not a local one, because the display start-up reads its
  // options from there.
  DecodeConfigRecord(bytes + CONFIG_HEADER_SIZE, ConfigRecord);
  ApplyConfigRecord(ConfigRecord);
  // These four calls pass the sound settings on to the sound code. They use the globals, which
  // ApplyConfigRecord has checked, and not the raw record, so they must follow it.
  SetSoundMasterVolume(EffectsVolume);
  // Scales 0 to 1 onto 0 to 65535, dropping the fraction: 0.5 gives 32767. The range check on
  // MusicVolume keeps the result within 16 bits.
  SetCDVolume(static_cast<int32_t>(MusicVolume * 65535.0f));
  SetSoundOutputFormat(SampleBits, SampleRate);
  SetSpeakerConfig(SpeakerConfig);
  return 1;
}

int32_t SaveConfig() {
  if (IsReplaySessionActive()) return 0;
  // Filling the shared record keeps it equal to what is about to be written.
  PackConfig(&ConfigRecord);
  uint8_t bytes[CONFIG_FILE_SIZE];
  EncodeConfigRecord(ConfigRecord, bytes + CONFIG_HEADER_SIZE);
  PutU32(bytes, 0, CONFIG_MAGIC);
  // The sum is taken from the encoded bytes, so this has to come after EncodeConfigRecord; any
  // later change to the body would make the next load reject the file.
  PutU32(bytes, 4, ComputeByteSum(bytes + CONFIG_HEADER_SIZE, CONFIG_BODY_SIZE));
  // The complete 276 bytes are handed over in one call, and its result is what the caller gets.
  return ReplaceFileWithBuffer(ConfigFileName, bytes, CONFIG_FILE_SIZE);
}
