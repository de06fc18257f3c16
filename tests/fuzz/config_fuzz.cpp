// Fuzz target: the settings file "config.dat". Whatever the bytes, every
// setting other code uses as an index, a count, a divisor or a size lands in
// its range, and the keyboard drives (no joystick is attached). A file that
// loads, written again by the data kit from what was loaded, loads to the
// same settings.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/debuglog.h"
#include "datakit/config.h"
#include "driver/fuzz_support.h"
#include "engine/screen3d.h"
#include "frontend/config.h"
#include "shell/input.h"
#include "sound/sound.h"

using fuzz_support::Check;

namespace {

// Runs after each first load, refused or not, so it states what must hold for the settings in both
// cases.
void CheckRanges() {
  // The index is checked before the next line uses it as a subscript into ScreenModes.
  Check(ScreenModeIndex >= 0 && ScreenModeIndex < SCREEN_MODE_COUNT);
  Check(GameScreenWidth == ScreenModes[ScreenModeIndex].Width && GameScreenHeight == ScreenModes[ScreenModeIndex].Height);
  Check(InputDevice == INPUT_KEYBOARD);
  // With the keyboard driving, the bindings in force must equal the saved keyboard map byte for
  // byte. The length is that of SavedKeyboardMap, so KeyBindings must be at least as large.
  Check(std::memcmp(KeyBindings, SavedKeyboardMap, sizeof SavedKeyboardMap) == 0);
  // Both bounds are written as conditions that must hold, so a NaN fails too: any ordered
  // comparison with NaN is false.
  Check(EffectsVolume >= 0.0f && EffectsVolume <= 1.0f && MusicVolume >= 0.0f && MusicVolume <= 1.0f);
  Check(SampleBits == 8 || SampleBits == 16);
  Check(SampleRate == 22050 || SampleRate == 44100);
  Check(SpeakerConfig >= 0 && SpeakerConfig <= 4);
  Check(PedestrianCount >= 0 && PedestrianCount <= 64);
  Check(CivilianCarCount >= 16 && CivilianCarCount <= 64);
  Check(Difficulty >= 0 && Difficulty <= 2);
  // The lower bound of 1 keeps zero out of a value used as a divisor.
  Check(FrameLockDivisor >= 1 && FrameLockDivisor <= 10);
  Check(DetailPreset >= 0 && DetailPreset <= DETAIL_PRESET_CUSTOM);
  Check(ViewSize >= 0.2f && ViewSize <= 1.0f);
  Check(DrawDistance >= 15000.0f && DrawDistance <= 45000.0f);
  Check(MirrorDrawDistance >= 15000.0f && MirrorDrawDistance <= 45000.0f);
}

// The kit's fields for a record, member by member.
datakit::ConfigFields KitFields(const struct ConfigRecord& r) {
  // A member not copied below keeps the value the kit gives it, and the round trip then fails for
  // a file that loaded something else. A new setting in the record needs its line here as well.
  datakit::ConfigFields f;
  f.display_device = r.DisplayDeviceIndex;
  f.screen_mode = r.ScreenModeIndex;
  f.screen_depth = r.ScreenDepth;
  f.input_device = r.InputDevice;
  // The two map copies take their length from the destination, so the record's arrays must be at
  // least that long.
  std::memcpy(f.keyboard_map.data(), r.SavedKeyboardMap, f.keyboard_map.size());
  std::memcpy(f.joystick_map.data(), r.JoyButtonBindings, f.joystick_map.size());
  f.joystick_index = r.JoystickIndex;
  f.shadows = r.ShadowsEnabled;
  f.smoke = r.SmokeEnabled;
  f.debris = r.DebrisEnabled;
  f.mirror = r.MirrorEnabled;
  f.skid_marks_detailed = r.SkidMarksDetailed;
  f.skid_marks = r.SkidMarksEnabled;
  f.car_shine = r.CarShineEnabled;
  f.lens_flare = r.LensFlareEnabled;
  f.light_flares = r.LightFlaresEnabled;
  f.water = r.WaterEnabled;
  f.radar = r.RadarEnabled;
  f.sound_effects = r.SoundEffectsEnabled;
  f.cd_music = r.CDMusicEnabled;
  f.doppler = r.DopplerEnabled;
  f.effects_volume = r.EffectsVolume;
  f.music_volume = r.MusicVolume;
  f.cities_unlocked = r.CitiesUnlocked;
  f.draw_distance = r.DrawDistance;
  f.mirror_draw_distance = r.MirrorDrawDistance;
  f.view_size = r.ViewSize;
  f.pedestrian_count = r.PedestrianCount;
  f.force_feedback = r.ForceFeedbackEnabled;
  f.dynamic_lights = r.DynamicLightsEnabled;
  f.fog = r.FogOptionEnabled;
  f.shadows_detailed = r.ShadowsDetailed;
  f.traffic_colours = r.TrafficColoursEnabled;
  f.films = r.FilmsEnabled;
  f.player_handling = r.PlayerHandlingOption;
  f.difficulty = r.Difficulty;
  f.frame_lock = r.FrameLockEnabled;
  f.frame_lock_auto = r.FrameLockAuto;
  f.frame_lock_divisor = r.FrameLockDivisor;
  f.detail_preset = r.DetailPreset;
  f.lamp_lights = r.LampLightsEnabled;
  f.sample_bits = r.SampleBits;
  f.sample_rate = r.SampleRate;
  f.speaker_config = r.SpeakerConfig;
  // Here the length comes from the record, so cheat_flags must have room for all of CheatFlags.
  std::memcpy(f.cheat_flags.data(), r.CheatFlags, sizeof r.CheatFlags);
  f.civilian_car_count = r.CivilianCarCount;
  f.sound_device = r.SoundDeviceIndex;
  f.speaker_mode = r.SpeakerMode;
  f.eax_wanted = r.EaxWanted;
  f.triple_buffer_option = r.TripleBufferOption;
  f.no_8bit_textures_option = r.No8BitTexturesOption;
  return f;
}

// The settings as they stand, in the file's byte layout.
std::vector<uint8_t> Settings() {
  struct ConfigRecord record;
  PackConfig(&record);
  // The vector starts zeroed and only encoded bytes are compared, so padding inside the struct
  // can't make two equal settings differ.
  std::vector<uint8_t> body(CONFIG_BODY_SIZE);
  EncodeConfigRecord(record, body.data());
  return body;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An input of exactly 4096 bytes still runs; longer ones are skipped.
  if (size > 4096) return 0;
  fuzz_support::EnterScratchFolder();
  DebugLogEnabled = 0;
  Check(fuzz_support::WriteScratchFile("config.dat", data, size));
  const int32_t loaded = LoadConfig();
  // This comes before the early return so that a file LoadConfig refuses is held to the same
  // ranges.
  CheckRanges();
  if (!loaded) return 0;
  struct ConfigRecord record;
  PackConfig(&record);
  // Taken before the second load, which replaces the settings that PackConfig reads.
  const std::vector<uint8_t> before = Settings();
  Check(datakit::WriteConfigFile("config.dat", KitFields(record)));
  Check(LoadConfig() == 1);
  // The comparison is with the settings after the first load, not with the input bytes. A value
  // the loader corrected must therefore come through a second load unchanged.
  Check(Settings() == before);
  return 0;
}

// Seeds for the replay driver and `make fuzz`: the kit's default, headless and
// unusual files, and files with words the loader corrects.
extern "C" void TavrenFuzzSeeds(void (*add)(const uint8_t* data, size_t size)) {
  // The first entry stays as constructed, which gives the default file.
  std::vector<datakit::ConfigFile> files(6);
  files[1].fields = datakit::HeadlessConfigFields();
  files[2].fields.screen_mode = 6;
  files[2].fields.input_device = 2;
  files[2].fields.effects_volume = 0.25f;
  files[2].fields.sample_bits = 16;
  files[2].fields.sample_rate = 44100;
  files[2].fields.cheat_flags = {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
  // From here on the entries leave the named fields alone and alter the file more directly: raw
  // body words, the magic, the byte sum.
  files[3].body_words = {{108, 0x7FC00000u}, {4, 7}, {12, 1}, {176, 0}};
  files[4].magic = datakit::kCareerSaveMagic;
  files[5].byte_sum = 1;
  for (const datakit::ConfigFile& file : files) {
    // The bytes live for one pass of the loop, so add must use or copy them before it returns.
    const std::vector<uint8_t> bytes = datakit::ConfigFileBytes(file);
    add(bytes.data(), bytes.size());
  }
}
