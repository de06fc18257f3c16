// The settings file "config.dat" and the option globals it stores.
//
// 276 bytes: an 8-byte header (magic, byte sum of the body) and the 268-byte
// ConfigRecord body, little-endian. The file is read at start-up, at every entry
// to the front end and after every play sequence, and written whenever a screen
// changes something. Each body field maps to one option global that the rest of
// the game reads directly. Globals that belong to other subsystems (KeyBindings,
// JoyButtonBindings and InputDevice in shell/input.h; ViewSize and DrawDistance in
// engine/screen3d.h; the sound settings in sound/) are declared by their owners.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t CONFIG_MAGIC = 0x93587031u;
constexpr int32_t CONFIG_HEADER_SIZE = 8;
constexpr int32_t CONFIG_BODY_SIZE = 268;
constexpr int32_t CONFIG_FILE_SIZE = CONFIG_HEADER_SIZE + CONFIG_BODY_SIZE;  // 276
constexpr int32_t CHEAT_FLAG_COUNT = 11;
constexpr int32_t SCREEN_MODE_COUNT = 7;
constexpr int32_t DETAIL_PRESET_CUSTOM = 4;

// The header of config.dat and of the career and replay save files.
struct SaveFileHeader {
  uint32_t Magic;
  uint32_t ByteSum;  // ComputeByteSum of the body
};
static_assert(sizeof(SaveFileHeader) == 8);

// The settings body, field by field in file order.
struct ConfigRecord {
  int32_t DisplayDeviceIndex;       // 0
  int32_t ScreenModeIndex;          // 4
  int32_t ScreenDepth;              // 8
  int32_t InputDevice;              // 12: 0 keyboard, 2 joystick (low byte used)
  uint8_t SavedKeyboardMap[20];     // 16
  uint8_t JoyButtonBindings[12];    // 36
  int32_t JoystickIndex;            // 48
  int32_t ShadowsEnabled;           // 52
  int32_t SmokeEnabled;             // 56
  int32_t DebrisEnabled;            // 60
  int32_t MirrorEnabled;            // 64
  int32_t SkidMarksDetailed;        // 68
  int32_t SkidMarksEnabled;         // 72
  int32_t CarShineEnabled;          // 76
  int32_t LensFlareEnabled;         // 80
  int32_t LightFlaresEnabled;       // 84
  int32_t WaterEnabled;             // 88
  int32_t RadarEnabled;             // 92
  int32_t SoundEffectsEnabled;      // 96
  int32_t CDMusicEnabled;           // 100
  int32_t DopplerEnabled;           // 104
  float EffectsVolume;              // 108
  float MusicVolume;                // 112
  int32_t CitiesUnlocked;           // 116
  float DrawDistance;               // 120
  float MirrorDrawDistance;         // 124
  float ViewSize;                   // 128
  int32_t PedestrianCount;          // 132
  int32_t ForceFeedbackEnabled;     // 136
  int32_t DynamicLightsEnabled;     // 140
  int32_t FogOptionEnabled;         // 144
  int32_t ShadowsDetailed;          // 148
  int32_t TrafficColoursEnabled;    // 152
  int32_t FilmsEnabled;             // 156
  int32_t PlayerHandlingOption;     // 160
  int32_t Difficulty;               // 164
  int32_t FrameLockEnabled;         // 168
  int32_t FrameLockAuto;            // 172
  int32_t FrameLockDivisor;         // 176
  int32_t DetailPreset;             // 180
  int32_t LampLightsEnabled;        // 184
  int32_t SampleBits;               // 188
  int32_t SampleRate;               // 192
  int32_t SpeakerConfig;            // 196
  int32_t CheatFlags[CHEAT_FLAG_COUNT];  // 200
  int32_t CivilianCarCount;         // 244
  int32_t SoundDeviceIndex;         // 248
  int32_t SpeakerMode;              // 252
  int32_t EaxWanted;                // 256
  int32_t TripleBufferOption;       // 260: kept as read; the display start-up passes it on
  int32_t No8BitTexturesOption;     // 264: likewise
};
static_assert(sizeof(ConfigRecord) == CONFIG_BODY_SIZE);
static_assert(offsetof(ConfigRecord, SavedKeyboardMap) == 16);
static_assert(offsetof(ConfigRecord, JoyButtonBindings) == 36);
static_assert(offsetof(ConfigRecord, JoystickIndex) == 48);
static_assert(offsetof(ConfigRecord, SoundEffectsEnabled) == 96);
static_assert(offsetof(ConfigRecord, EffectsVolume) == 108);
static_assert(offsetof(ConfigRecord, ViewSize) == 128);
static_assert(offsetof(ConfigRecord, FilmsEnabled) == 156);
static_assert(offsetof(ConfigRecord, LampLightsEnabled) == 184);
static_assert(offsetof(ConfigRecord, CheatFlags) == 200);
static_assert(offsetof(ConfigRecord, CivilianCarCount) == 244);
static_assert(offsetof(ConfigRecord, TripleBufferOption) == 260);
static_assert(offsetof(ConfigRecord, No8BitTexturesOption) == 264);

struct ScreenMode {
  int32_t Width;
  int32_t Height;
};
// 320x240, 512x384, 640x480, 800x600, 1024x768, 1280x1024, 1600x1200
extern const ScreenMode ScreenModes[SCREEN_MODE_COUNT];

// --- option globals owned here -------------------------------------------------
extern int32_t DisplayDeviceIndex;
extern int32_t ScreenModeIndex;       // 0..6
extern int32_t ScreenDepth;           // 16 or 32
extern int32_t GameScreenWidth, GameScreenHeight;  // ScreenModes[ScreenModeIndex]
extern uint8_t SavedKeyboardMap[20];  // the player's keyboard map, kept while a joystick drives
extern int32_t ShadowsEnabled;
extern int32_t SmokeEnabled;
extern int32_t DebrisEnabled;
extern int32_t MirrorEnabled;
extern int32_t SkidMarksDetailed;
extern int32_t SkidMarksEnabled;
extern int32_t CarShineEnabled;
extern int32_t LensFlareEnabled;
extern int32_t LightFlaresEnabled;
extern int32_t WaterEnabled;
extern int32_t RadarEnabled;
extern int32_t CitiesUnlocked;        // 1..4
extern float MirrorDrawDistance;
extern int32_t PedestrianCount;       // 0..64
extern int32_t ForceFeedbackEnabled;
extern int32_t DynamicLightsEnabled;
extern int32_t FogOptionEnabled;
extern int32_t ShadowsDetailed;
extern int32_t TrafficColoursEnabled;
extern int32_t FilmsEnabled;
// Night brightness 0..3 of the graphics options: the night ambient grows with
// it. Not stored in config.dat: 0 until the option screens set it.
extern int32_t NightBrightness;
extern int32_t PlayerHandlingOption;
extern int32_t Difficulty;            // 0..2
extern int32_t FrameLockEnabled;
extern int32_t FrameLockAuto;
extern int32_t FrameLockDivisor;      // 1..5
extern int32_t DetailPreset;          // 0..3, 4 custom
extern int32_t LampLightsEnabled;
extern int32_t CheatFlags[CHEAT_FLAG_COUNT];  // which cheats are unlocked
extern int32_t CivilianCarCount;      // 16..64

// --- operations -------------------------------------------------------------------
// 1 when config.dat was read and applied; 0 when it is missing, shorter than 276
// bytes, of another magic or of a wrong sum (the defaults are then applied).
// During a replay playback it does nothing and returns 1.
int32_t LoadConfig();

// Writes config.dat from the option globals; non-zero when written, 0 when it
// cannot be written or a replay plays back.
int32_t SaveConfig();

// Applies the defaults (the values marked as not reset are left alone).
void SetDefaultConfig();

// Fills a record from the option globals.
void PackConfig(ConfigRecord* record);

// Sets the toggles and distances of preset 0..3 and, unless keep_counts, the
// pedestrian and civilian car counts; any other preset changes nothing.
void ApplyDetailPreset(int32_t preset, int32_t keep_counts);

// The plain sum of `count` unsigned bytes, modulo 2^32.
uint32_t ComputeByteSum(const void* bytes, int32_t count);

// The body bytes of a record as config.dat stores them, and back.
void EncodeConfigRecord(const ConfigRecord& record, uint8_t body[CONFIG_BODY_SIZE]);
void DecodeConfigRecord(const uint8_t body[CONFIG_BODY_SIZE], ConfigRecord& record);

// The body last read or written: the display start-up reads its display device
// and the two display options from it.
extern struct ConfigRecord ConfigRecord;
