/*
 * Checks how the game's settings travel between config.dat, the packed record and the global
 * variables, and what they become when the file is damaged or holds odd values. The datakit
 * library writes the input files and supplies the expected bytes, so the game's reader and writer
 * are measured against a second encoder. A file has 276 bytes: an 8-byte header with a magic and a
 * byte sum, then a 268-byte body. Most tests write a file, call LoadConfig, look at the globals,
 * and may call SaveConfig and compare bytes. Globals and the working folder are shared state, so
 * tests set up what they rely on.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <functional>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "datakit/config.h"
#include "engine/screen3d.h"
#include "frontend/config.h"
#include "frontend/frontend.h"
#include "frontend/gamemodes.h"
#include "platform/files/replace_testing.h"
#include "shell/input.h"
#include "sound/cdaudio.h"
#include "sound/sound.h"
#include "support/testing.h"

using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

std::string DebugLog() {
  std::vector<uint8_t> bytes = ReadFileBytes("debug.log");
  return std::string(bytes.begin(), bytes.end());
}

// Copying into a vector makes EXPECT_EQ compare and print the key codes; two bare arrays would be
// compared by address.
std::vector<uint8_t> KeyBindingsNow() { return std::vector<uint8_t>(KeyBindings, KeyBindings + KEY_BINDING_COUNT); }
std::vector<uint8_t> DefaultKeys() {
  return std::vector<uint8_t>(DefaultKeyboardMap, DefaultKeyboardMap + KEY_BINDING_COUNT);
}

// Moves settings that SetDefaultConfig resets away from their defaults, so a
// test sees whether the defaults were applied.
void ScrambleResettableSettings() {
  ScreenModeIndex = 5;
  InputDevice = 2;
  std::memset(KeyBindings, 0x10, sizeof KeyBindings);
  std::memset(SavedKeyboardMap, 0x11, sizeof SavedKeyboardMap);
  std::memset(JoyButtonBindings, 0x12, sizeof JoyButtonBindings);
  SoundEffectsEnabled = CDMusicEnabled = DopplerEnabled = 0;
  EffectsVolume = MusicVolume = 0.25f;
  CitiesUnlocked = 4;
  ViewSize = 0.5f;
  ForceFeedbackEnabled = 1;
  FrameLockDivisor = 3;
  FilmsEnabled = PlayerHandlingOption = 0;
  Difficulty = 2;
  FrameLockEnabled = FrameLockAuto = 0;
  SampleBits = 16;
  SampleRate = 44100;
  SpeakerConfig = 3;
  // Preset 3 turns on every detail switch, so lens flares and the 45000 draw distance contradict
  // the 0 and 30000 that the defaults must restore. The 1 keeps the pedestrian and car counts as
  // they are.
  ApplyDetailPreset(3, 1);
}

// Counterpart of ScrambleResettableSettings: what is scrambled there has its default checked here,
// so a setting added to one belongs in the other. The screen size is not scrambled but is checked
// too, since it has to agree with mode 2.
void ExpectDefaultsApplied() {
  EXPECT_EQ(ScreenModeIndex, 2);
  EXPECT_EQ(GameScreenWidth, 640);
  EXPECT_EQ(GameScreenHeight, 480);
  EXPECT_EQ(InputDevice, 0);
  EXPECT_EQ(KeyBindingsNow(), DefaultKeys());
  EXPECT_EQ(std::vector<uint8_t>(SavedKeyboardMap, SavedKeyboardMap + 20), DefaultKeys());
  EXPECT_EQ(std::vector<uint8_t>(JoyButtonBindings, JoyButtonBindings + 12),
            (std::vector<uint8_t>{32, 33, 0, 2, 1, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(SoundEffectsEnabled, 1);
  EXPECT_EQ(CDMusicEnabled, 1);
  EXPECT_EQ(DopplerEnabled, 1);
  // A rejected file gives full volume. This differs from a valid file with one volume out of
  // range, where that volume loads as 0.5.
  EXPECT_EQ(EffectsVolume, 1.0f);
  EXPECT_EQ(MusicVolume, 1.0f);
  EXPECT_EQ(CitiesUnlocked, 2);
  EXPECT_EQ(ViewSize, 1.0f);
  EXPECT_EQ(ForceFeedbackEnabled, 0);
  EXPECT_EQ(FrameLockDivisor, 1);
  EXPECT_EQ(FilmsEnabled, 1);
  EXPECT_EQ(PlayerHandlingOption, 1);
  EXPECT_EQ(Difficulty, 1);
  EXPECT_EQ(FrameLockEnabled, 1);
  EXPECT_EQ(FrameLockAuto, 1);
  EXPECT_EQ(SampleBits, 8);
  EXPECT_EQ(SampleRate, 22050);
  EXPECT_EQ(SpeakerConfig, 0);
  // Preset 1, counts kept.
  EXPECT_EQ(LensFlareEnabled, 0);
  EXPECT_EQ(SmokeEnabled, 1);
  EXPECT_EQ(DrawDistance, 30000.0f);
  EXPECT_EQ(MirrorDrawDistance, 15000.0f);
}

// A file in which nearly every field differs from its default and stays in range.
datakit::ConfigFields UnusualFields() {
  // The input device is not set below and keeps the kit's default, which loads as the keyboard.
  // The values have to pass LoadConfig's range checks, because other tests expect them to come
  // back byte for byte.
  datakit::ConfigFields f;
  f.display_device = 1;
  f.screen_mode = 4;
  f.screen_depth = 32;
  f.keyboard_map = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19,
                    0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27};
  f.joystick_map = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 34};
  f.shadows = 0;
  f.smoke = 0;
  f.debris = 0;
  f.mirror = 1;
  f.skid_marks_detailed = 0;
  f.skid_marks = 0;
  f.car_shine = 0;
  f.lens_flare = 1;
  f.light_flares = 1;
  f.water = 1;
  f.radar = 0;
  f.sound_effects = 0;
  f.cd_music = 0;
  f.doppler = 0;
  f.effects_volume = 0.25f;
  f.music_volume = 0.75f;
  f.cities_unlocked = 4;
  f.draw_distance = 42000.0f;
  f.mirror_draw_distance = 33000.0f;
  f.view_size = 0.5f;
  f.pedestrian_count = 12;
  f.force_feedback = 1;
  f.dynamic_lights = 1;
  f.fog = 1;
  f.shadows_detailed = 0;
  f.traffic_colours = 0;
  f.films = 0;
  f.player_handling = 0;
  f.difficulty = 2;
  f.frame_lock = 0;
  f.frame_lock_auto = 0;
  f.frame_lock_divisor = 3;
  f.detail_preset = 2;
  f.lamp_lights = 1;
  f.sample_bits = 16;
  f.sample_rate = 44100;
  f.speaker_config = 3;
  // Flags 0, 3, 6 and 9 are set. Their neighbours are clear, so reading the array one place off
  // gives a wrong value.
  for (int i = 0; i < 11; ++i) f.cheat_flags[i] = i % 3 == 0 ? 1 : 0;
  f.civilian_car_count = 40;
  f.sound_device = 2;
  f.speaker_mode = 1;
  f.eax_wanted = 0;
  // 7 and 9 are not switch values, yet they must survive loading and saving unchanged: these two
  // options are carried through without a range check.
  f.triple_buffer_option = 7;
  f.no_8bit_textures_option = 9;
  return f;
}

}  // namespace

// --- the byte sum and the record --------------------------------------------------

TEST(ComputeByteSum, AddsUnsignedBytes) {
  EXPECT_EQ(ComputeByteSum(nullptr, 0), 0u);
  std::vector<uint8_t> ff(CONFIG_BODY_SIZE, 0xFF);
  // 268 * 255 is 68340. Bytes taken as signed would each count as -1, and a 16-bit total would
  // overflow.
  EXPECT_EQ(ComputeByteSum(ff.data(), CONFIG_BODY_SIZE), 268u * 255u);
  std::mt19937 random(7);
  std::vector<uint8_t> bytes(5000);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  EXPECT_EQ(ComputeByteSum(bytes.data(), static_cast<int32_t>(bytes.size())), datakit::ByteSum(bytes));
  // A negative count is treated as empty and reads nothing.
  EXPECT_EQ(ComputeByteSum(bytes.data(), -1), 0u);
}

TEST(ConfigRecord, DecodesTheKitsBodyFieldByField) {
  std::vector<uint8_t> body = datakit::ConfigBodyBytes(UnusualFields());
  // The word struct is required: a global variable is also called ConfigRecord, and it hides the
  // type of the same name.
  struct ConfigRecord r;
  DecodeConfigRecord(body.data(), r);
  EXPECT_EQ(r.DisplayDeviceIndex, 1);
  EXPECT_EQ(r.ScreenModeIndex, 4);
  EXPECT_EQ(r.ScreenDepth, 32);
  EXPECT_EQ(r.SavedKeyboardMap[0], 0x10);
  EXPECT_EQ(r.SavedKeyboardMap[19], 0x27);
  EXPECT_EQ(r.JoyButtonBindings[11], 34);
  EXPECT_EQ(r.MirrorEnabled, 1);
  EXPECT_EQ(r.MusicVolume, 0.75f);
  EXPECT_EQ(r.MirrorDrawDistance, 33000.0f);
  EXPECT_EQ(r.ViewSize, 0.5f);
  EXPECT_EQ(r.FrameLockDivisor, 3);
  EXPECT_EQ(r.SpeakerConfig, 3);
  EXPECT_EQ(r.CheatFlags[0], 1);
  EXPECT_EQ(r.CheatFlags[1], 0);
  EXPECT_EQ(r.CheatFlags[9], 1);
  EXPECT_EQ(r.CivilianCarCount, 40);
  EXPECT_EQ(r.EaxWanted, 0);
  EXPECT_EQ(r.TripleBufferOption, 7);
  EXPECT_EQ(r.No8BitTexturesOption, 9);
  std::vector<uint8_t> again(CONFIG_BODY_SIZE);
  // Encoding the decoded record has to rebuild the whole body, which also covers the fields not
  // compared one by one above.
  EncodeConfigRecord(r, again.data());
  EXPECT_EQ(again, body);
}

// --- loading ------------------------------------------------------------------------

TEST(LoadConfig, AppliesEveryStoredField) {
  ASSERT_TRUE(datakit::WriteConfigFile("config.dat", UnusualFields()));
  EXPECT_EQ(LoadConfig(), 1);
  EXPECT_EQ(DisplayDeviceIndex, 1);
  EXPECT_EQ(ScreenModeIndex, 4);
  // The fields hold a mode index and no width or height; LoadConfig derives 1024 by 768 from mode
  // 4.
  EXPECT_EQ(GameScreenWidth, 1024);
  EXPECT_EQ(GameScreenHeight, 768);
  EXPECT_EQ(ScreenDepth, 32);
  EXPECT_EQ(InputDevice, 0);
  // The keyboard drives with the player's own map.
  EXPECT_EQ(KeyBindings[0], 0x10);
  EXPECT_EQ(SavedKeyboardMap[19], 0x27);
  EXPECT_EQ(JoyButtonBindings[0], 1);
  EXPECT_EQ(ShadowsEnabled, 0);
  EXPECT_EQ(MirrorEnabled, 1);
  EXPECT_EQ(WaterEnabled, 1);
  EXPECT_EQ(RadarEnabled, 0);
  EXPECT_EQ(SoundEffectsEnabled, 0);
  EXPECT_EQ(CDMusicEnabled, 0);
  EXPECT_EQ(EffectsVolume, 0.25f);
  EXPECT_EQ(MusicVolume, 0.75f);
  EXPECT_EQ(CitiesUnlocked, 4);
  EXPECT_EQ(DrawDistance, 42000.0f);
  EXPECT_EQ(MirrorDrawDistance, 33000.0f);
  EXPECT_EQ(ViewSize, 0.5f);
  EXPECT_EQ(PedestrianCount, 12);
  EXPECT_EQ(ForceFeedbackEnabled, 1);
  EXPECT_EQ(FogOptionEnabled, 1);
  EXPECT_EQ(FilmsEnabled, 0);
  EXPECT_EQ(PlayerHandlingOption, 0);
  EXPECT_EQ(Difficulty, 2);
  EXPECT_EQ(FrameLockDivisor, 3);
  EXPECT_EQ(DetailPreset, 2);
  EXPECT_EQ(LampLightsEnabled, 1);
  EXPECT_EQ(SampleBits, 16);
  EXPECT_EQ(SampleRate, 44100);
  EXPECT_EQ(SpeakerConfig, 3);
  EXPECT_EQ(CheatFlags[3], 1);
  EXPECT_EQ(CheatFlags[4], 0);
  EXPECT_EQ(CivilianCarCount, 40);
  EXPECT_EQ(SoundDeviceIndex, 2);
  EXPECT_EQ(SpeakerMode, 1);
  EXPECT_EQ(EaxWanted, 0);
  // The global record keeps what was loaded. The last two options are checked through it, and
  // SaveConfig has to write their values back.
  EXPECT_EQ(ConfigRecord.DisplayDeviceIndex, 1);
  EXPECT_EQ(ConfigRecord.TripleBufferOption, 7);
  EXPECT_EQ(ConfigRecord.No8BitTexturesOption, 9);
}

TEST(LoadConfig, SaveWritesBackTheBytesItRead) {
  for (const datakit::ConfigFields& fields :
       {datakit::DefaultConfigFields(), datakit::HeadlessConfigFields(), UnusualFields()}) {
    std::vector<uint8_t> golden = datakit::ConfigFileBytes(fields);
    ASSERT_EQ(golden.size(), 276u);
    ASSERT_TRUE(WriteFileBytes("config.dat", golden));
    ASSERT_EQ(LoadConfig(), 1);
    // With the old file gone, the bytes compared below can only come from SaveConfig.
    std::filesystem::remove("config.dat");
    ASSERT_NE(SaveConfig(), 0);
    EXPECT_EQ(ReadFileBytes("config.dat"), golden);
    EXPECT_EQ(LoadConfig(), 1);
  }
}

TEST(LoadConfig, DamagedFilesGiveTheDefaultsAndResultZero) {
  std::vector<uint8_t> good = datakit::ConfigFileBytes(UnusualFields());
  auto with = [&](auto change) {
    // Each damaged file starts from a fresh copy of the good one, so a row breaks one thing at a
    // time.
    std::vector<uint8_t> bytes = good;
    change(bytes);
    return bytes;
  };
  datakit::ConfigFile career;
  career.fields = UnusualFields();
  // Only the magic differs from a good settings file, so this row fails on the magic check and not
  // on the sum.
  career.magic = datakit::kCareerSaveMagic;
  datakit::ConfigFile wrong_sum;
  wrong_sum.fields = UnusualFields();
  wrong_sum.byte_sum = datakit::ByteSum(datakit::ConfigBodyBytes(UnusualFields())) + 1;

  struct Case {
    const char* what;
    // False means that no file exists at all, which is a different case from a file of zero bytes.
    bool present;
    std::vector<uint8_t> bytes;
  };
  // Offsets count from the start of the file, so the body runs from byte 8 to byte 275. Changing a
  // single body byte shifts the sum, by 64 for the flipped bit in the middle, and it no longer
  // matches the header.
  const std::vector<Case> cases = {
      {"missing", false, {}},
      {"empty", true, {}},
      {"only the header", true, std::vector<uint8_t>(good.begin(), good.begin() + 8)},
      {"275 bytes", true, std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"wrong magic", true, with([](std::vector<uint8_t>& b) { b[3] ^= 0x01; })},
      {"career magic with its sum right", true, datakit::ConfigFileBytes(career)},
      {"wrong sum", true, datakit::ConfigFileBytes(wrong_sum)},
      {"first body byte changed", true, with([](std::vector<uint8_t>& b) { b[8] += 1; })},
      {"a middle body byte changed", true, with([](std::vector<uint8_t>& b) { b[8 + 140] ^= 0x40; })},
      {"last body byte changed", true, with([](std::vector<uint8_t>& b) { b[275] += 1; })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("config.dat");
    if (c.present) {
      ASSERT_TRUE(WriteFileBytes("config.dat", c.bytes));
    }
    // Scrambled again for every row: the row before left the defaults in place, and they would
    // hide a load that set nothing.
    ScrambleResettableSettings();
    EXPECT_EQ(LoadConfig(), 0);
    ExpectDefaultsApplied();
    // Nothing is written until the next save.
    EXPECT_EQ(FileExists("config.dat"), c.present);
    // A rejected file must stay as it was, byte for byte; loading does not repair or replace it.
    if (c.present) {
      EXPECT_EQ(ReadFileBytes("config.dat"), c.bytes);
    }
  }
}

TEST(LoadConfig, ALongerFileIsReadAsItsFirst276Bytes) {
  std::vector<uint8_t> bytes = datakit::ConfigFileBytes(UnusualFields());
  // The 124 added bytes lie beyond the 8 + 268 that count and must not enter the sum.
  bytes.resize(400, 0x5A);
  ASSERT_TRUE(WriteFileBytes("config.dat", bytes));
  EXPECT_EQ(LoadConfig(), 1);
  EXPECT_EQ(CitiesUnlocked, 4);
}

TEST(LoadConfig, TheNameIsFoundWhateverItsCase) {
  // On a file system that tells upper from lower case, this name is found only if the loader
  // searches without regard to case.
  ASSERT_TRUE(datakit::WriteConfigFile("CONFIG.DAT", UnusualFields()));
  EXPECT_EQ(LoadConfig(), 1);
  EXPECT_EQ(CitiesUnlocked, 4);
}

TEST(LoadConfig, OutOfRangeValuesLoadAsTheirDefaults) {
  // NaN needs rows of its own because every ordered comparison with it is false: a check written
  // as "below the minimum or above the maximum" would let it through.
  const uint32_t nan_bits = 0x7FC00000u;
  const uint32_t inf_bits = 0x7F800000u;
  // The file stores a float as its 32-bit pattern, so the value is reinterpreted, not converted to
  // an integer.
  auto f32 = [](float v) { return std::bit_cast<uint32_t>(v); };
  struct Case {
    const char* what;
    int offset;      // body offset of the word
    uint32_t word;   // what the file stores
    std::function<void()> check;
  };
  // A value out of range is replaced by a fixed fallback, not clamped to the nearest limit: 65
  // pedestrians become 32 and a volume of 1.5 becomes 0.5. The rows marked "stays" hold accepted
  // values, several of them at an end of the range, such as volume 0 and volume 1.
  const std::vector<Case> cases = {
      {"effects volume 1.5", 108, f32(1.5f), [] { EXPECT_EQ(EffectsVolume, 0.5f); }},
      {"effects volume -0.1", 108, f32(-0.1f), [] { EXPECT_EQ(EffectsVolume, 0.5f); }},
      {"effects volume NaN", 108, nan_bits, [] { EXPECT_EQ(EffectsVolume, 0.5f); }},
      {"effects volume 0 stays", 108, f32(0.0f), [] { EXPECT_EQ(EffectsVolume, 0.0f); }},
      {"music volume 1 stays", 112, f32(1.0f), [] { EXPECT_EQ(MusicVolume, 1.0f); }},
      {"music volume infinite", 112, inf_bits, [] { EXPECT_EQ(MusicVolume, 0.5f); }},
      {"sample bits 24", 188, 24, [] { EXPECT_EQ(SampleBits, 8); }},
      {"sample bits 16 stays", 188, 16, [] { EXPECT_EQ(SampleBits, 16); }},
      {"sample rate 48000", 192, 48000, [] { EXPECT_EQ(SampleRate, 22050); }},
      {"sample rate 44100 stays", 192, 44100, [] { EXPECT_EQ(SampleRate, 44100); }},
      {"screen mode 7", 4, 7,
       [] {
         // Index and size have to fall back together, or the game would hold mode 2 with the
         // dimensions of another mode.
         EXPECT_EQ(ScreenModeIndex, 2);
         EXPECT_EQ(GameScreenWidth, 640);
         EXPECT_EQ(GameScreenHeight, 480);
       }},
      {"screen mode -1", 4, 0xFFFFFFFFu, [] { EXPECT_EQ(ScreenModeIndex, 2); }},
      {"screen mode 6 stays", 4, 6, [] { EXPECT_EQ(GameScreenWidth, 1600); }},
      {"frame lock divisor 0", 176, 0, [] { EXPECT_EQ(FrameLockDivisor, 1); }},
      {"frame lock divisor 10 stays", 176, 10, [] { EXPECT_EQ(FrameLockDivisor, 10); }},
      {"pedestrian count 65", 132, 65, [] { EXPECT_EQ(PedestrianCount, 32); }},
      {"pedestrian count 0 stays", 132, 0, [] { EXPECT_EQ(PedestrianCount, 0); }},
      {"civilian car count 65", 244, 65, [] { EXPECT_EQ(CivilianCarCount, 32); }},
      {"civilian car count 16 stays", 244, 16, [] { EXPECT_EQ(CivilianCarCount, 16); }},
      {"view size NaN", 128, nan_bits, [] { EXPECT_EQ(ViewSize, 1.0f); }},
      {"view size 0", 128, f32(0.0f), [] { EXPECT_EQ(ViewSize, 1.0f); }},
      {"view size 0.2 stays", 128, f32(0.2f), [] { EXPECT_EQ(ViewSize, 0.2f); }},
      {"draw distance negative", 120, f32(-5.0f), [] { EXPECT_EQ(DrawDistance, 30000.0f); }},
      {"draw distance 45000 stays", 120, f32(45000.0f), [] { EXPECT_EQ(DrawDistance, 45000.0f); }},
      {"mirror distance NaN", 124, nan_bits, [] { EXPECT_EQ(MirrorDrawDistance, 15000.0f); }},
      {"difficulty 3", 164, 3, [] { EXPECT_EQ(Difficulty, 1); }},
      {"speaker config 5", 196, 5, [] { EXPECT_EQ(SpeakerConfig, 0); }},
      {"detail preset 9", 180, 9, [] { EXPECT_EQ(DetailPreset, 4); }},
      {"detail preset 0 stays", 180, 0, [] { EXPECT_EQ(DetailPreset, 0); }},
      {"cities unlocked 9 is kept for the city screens", 116, 9, [] { EXPECT_EQ(CitiesUnlocked, 9); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    datakit::ConfigFile file;
    // One word of an otherwise default body is replaced. LoadConfig must still return 1: the sum
    // fits the changed body, and one bad value does not reject the file.
    file.body_words = {{c.offset, c.word}};
    ASSERT_TRUE(WriteFileBytes("config.dat", datakit::ConfigFileBytes(file)));
    EXPECT_EQ(LoadConfig(), 1);
    c.check();
  }
  // The log line names the setting, the stored value and the substitute. The log is not cleared
  // between rows, so both lines can be looked for after the loop.
  EXPECT_NE(DebugLog().find("LoadConfig: ScreenModeIndex 7 out of range, using 2"), std::string::npos);
  EXPECT_NE(DebugLog().find("LoadConfig: FrameLockDivisor 0 out of range, using 1"), std::string::npos);
}

TEST(LoadConfig, AJoystickThatIsNotThereGivesTheKeyboardWithTheSavedMap) {
  datakit::ConfigFields fields = UnusualFields();
  fields.input_device = 0x302;  // only the low byte counts: 2, the joystick
  fields.joystick_index = 5;
  ASSERT_TRUE(datakit::WriteConfigFile("config.dat", fields));
  EXPECT_EQ(LoadConfig(), 1);
  EXPECT_EQ(InputDevice, 0);
  // The keys in force must be the saved keyboard map, not the joystick buttons that the file also
  // holds.
  EXPECT_EQ(KeyBindingsNow(), std::vector<uint8_t>(fields.keyboard_map.begin(), fields.keyboard_map.end()));

  // Saved again it is a keyboard file.
  ASSERT_NE(SaveConfig(), 0);
  std::vector<uint8_t> bytes = ReadFileBytes("config.dat");
  ASSERT_EQ(bytes.size(), 276u);
  // The device word starts at body offset 12, low byte first, so 0x302 was stored as 2, 3. Both
  // bytes must now be 0: saving writes the device in use and does not keep the old upper byte. The
  // keyboard map follows at offset 16.
  EXPECT_EQ(bytes[8 + 12], 0);
  EXPECT_EQ(bytes[8 + 13], 0);
  EXPECT_TRUE(std::equal(fields.keyboard_map.begin(), fields.keyboard_map.end(), bytes.begin() + 8 + 16));
}

// The input device is a selector: a stored value the game does not read (its
// low byte neither 0 nor 2) loads as the keyboard, with a log line, so the
// controls work; a value the game reads loads without one.
TEST(LoadConfig, AnInputDeviceTheGameDoesNotReadLoadsAsTheKeyboard) {
  struct Case {
    int32_t stored;
    bool logged;
  };
  // The low byte decides: 0x101 gives 1 and -1 gives 255, both unread, while 0x200 gives 0 and is
  // accepted silently as the keyboard.
  const Case cases[] = {{1, true}, {3, true}, {255, true}, {0x101, true}, {-1, true}, {0x200, false}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Each case needs an empty log, or a line from an earlier case could be taken for its own.
    std::filesystem::remove("debug.log");
    datakit::ConfigFields fields = UnusualFields();
    fields.input_device = c.stored;
    ASSERT_TRUE(datakit::WriteConfigFile("config.dat", fields));
    // 7 is neither the stored value nor the expected one, so the 0 below has to come from
    // LoadConfig.
    InputDevice = 7;
    EXPECT_EQ(LoadConfig(), 1);
    EXPECT_EQ(InputDevice, 0);
    EXPECT_EQ(KeyBindingsNow(), std::vector<uint8_t>(fields.keyboard_map.begin(), fields.keyboard_map.end()));
    // The message shows the full stored word and not its low byte, so 0x101 appears as 257.
    const std::string line = "LoadConfig: InputDevice " + std::to_string(c.stored) + " out of range, using 0";
    EXPECT_EQ(DebugLog().find(line) != std::string::npos, c.logged) << DebugLog();
  }
}

// --- defaults and presets ------------------------------------------------------------

TEST(SetDefaultConfig, ResetsTheResettableSettingsAndLeavesTheOthers) {
  ScrambleResettableSettings();
  // From here to EaxWanted come the settings that SetDefaultConfig leaves alone, given values that
  // the checks at the end can recognise.
  DisplayDeviceIndex = 3;
  ScreenDepth = 32;
  PedestrianCount = 5;
  CivilianCarCount = 20;
  DetailPreset = 0;
  CheatFlags[2] = 1;
  SoundDeviceIndex = 4;
  EaxWanted = 0;
  SetDefaultConfig();
  ExpectDefaultsApplied();
  EXPECT_EQ(DisplayDeviceIndex, 3);
  EXPECT_EQ(ScreenDepth, 32);
  EXPECT_EQ(PedestrianCount, 5);
  EXPECT_EQ(CivilianCarCount, 20);
  // The detail switches now follow preset 1, but the preset number itself is not updated and stays
  // 0.
  EXPECT_EQ(DetailPreset, 0);
  EXPECT_EQ(CheatFlags[2], 1);
  EXPECT_EQ(SoundDeviceIndex, 4);
  EXPECT_EQ(EaxWanted, 0);
}

// Needs a process in which no earlier test has changed the settings, since the starting values of
// the globals are what is being checked.
TEST(ConfigDefaults, TheProgramStartsWithTheKitsDefaultFile) {
  // Fresh globals packed and written must equal the kit's default file, apart
  // from what other subsystems set up (the key maps come from the input start,
  // the view from the 3D screen).
  std::memcpy(KeyBindings, DefaultKeyboardMap, sizeof KeyBindings);
  std::memcpy(JoyButtonBindings, DefaultJoystickMap, sizeof JoyButtonBindings);
  // The view's size and depth belong to the 3D screen, which sets them when it opens.
  ViewSize = 1.0f;
  DrawDistance = 30000.0f;
  ASSERT_NE(SaveConfig(), 0);
  EXPECT_EQ(ReadFileBytes("config.dat"), datakit::ConfigFileBytes(datakit::DefaultConfigFields()));
}

TEST(ApplyDetailPreset, SetsItsTableAndTheCountsUnlessKept) {
  // The order of the members has to match the literal rows, and the got and want lists below
  // follow one common order of their own.
  struct Row {
    int32_t shadows, shadows_detailed, smoke, debris, lens_flare, light_flares, mirror, car_shine, traffic_colours,
        skid_detailed, skids, dynamic_lights, lamp_lights, radar, fog, water;
    float mirror_distance, draw_distance;
    int32_t pedestrians, cars;
  };
  const Row rows[4] = {
      {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 15000, 15000, 8, 16},
      {1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 1, 0, 0, 15000, 30000, 16, 32},
      {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 30000, 45000, 32, 48},
      {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 42000, 45000, 64, 64},
  };
  for (int32_t keep : {0, 1}) {
    for (int32_t preset = 0; preset < 4; ++preset) {
      SCOPED_TRACE("preset " + std::to_string(preset) + " keep " + std::to_string(keep));
      ApplyDetailPreset(preset == 0 ? 3 : 0, 0);  // start from another row
      // 99 appears in no row, so it shows whether a count was kept or overwritten.
      PedestrianCount = 99;
      CivilianCarCount = 99;
      DetailPreset = 4;
      ApplyDetailPreset(preset, keep);
      const Row& r = rows[preset];
      std::vector<int32_t> got = {ShadowsEnabled,     ShadowsDetailed,  SmokeEnabled,         DebrisEnabled,
                                  LensFlareEnabled,   LightFlaresEnabled, MirrorEnabled,      CarShineEnabled,
                                  TrafficColoursEnabled, SkidMarksDetailed, SkidMarksEnabled, DynamicLightsEnabled,
                                  LampLightsEnabled,  RadarEnabled,     FogOptionEnabled,     WaterEnabled};
      std::vector<int32_t> want = {r.shadows,     r.shadows_detailed, r.smoke,  r.debris,        r.lens_flare,
                                   r.light_flares, r.mirror,          r.car_shine, r.traffic_colours, r.skid_detailed,
                                   r.skids,       r.dynamic_lights,   r.lamp_lights, r.radar,     r.fog,
                                   r.water};
      EXPECT_EQ(got, want);
      EXPECT_EQ(MirrorDrawDistance, r.mirror_distance);
      EXPECT_EQ(DrawDistance, r.draw_distance);
      EXPECT_EQ(PedestrianCount, keep ? 99 : r.pedestrians);
      EXPECT_EQ(CivilianCarCount, keep ? 99 : r.cars);
      EXPECT_EQ(DetailPreset, 4);  // the graphics screen sets it, not the preset
    }
  }
}

TEST(ApplyDetailPreset, OtherPresetsChangeNothing) {
  // Preset 2 is recognisable: lamp lights off sets it apart from preset 3, and water on from
  // presets 0 and 1. A number without a row must leave all this as it is, including 4, which
  // DetailPreset may hold although it has no table.
  ApplyDetailPreset(2, 0);
  for (int32_t preset : {-1, 4, 5, 1000}) {
    ApplyDetailPreset(preset, 0);
    EXPECT_EQ(LampLightsEnabled, 0);
    EXPECT_EQ(WaterEnabled, 1);
    EXPECT_EQ(PedestrianCount, 32);
    EXPECT_EQ(CivilianCarCount, 48);
  }
}

// --- saving ------------------------------------------------------------------------------

TEST(SaveConfig, ReplacesTheFileWhateverItsCaseAndLeavesNoOther) {
  ASSERT_TRUE(datakit::WriteConfigFile("Config.Dat", UnusualFields()));
  ASSERT_EQ(LoadConfig(), 1);
  CitiesUnlocked = 3;
  ASSERT_NE(SaveConfig(), 0);
  std::vector<std::string> names;
  // The working folder has to be empty at the start. A leftover temporary file or a second
  // config.dat in other letter case would show up as an extra name.
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    std::string name = entry.path().filename().string();
    if (name != "debug.log") names.push_back(name);
  }
  EXPECT_EQ(names, std::vector<std::string>{"Config.Dat"});
  datakit::ConfigFields expected = UnusualFields();
  expected.cities_unlocked = 3;
  EXPECT_EQ(ReadFileBytes("Config.Dat"), datakit::ConfigFileBytes(expected));
}

TEST(SaveConfig, AFileThatCannotBeWrittenGivesZeroAndKeepsWhatWasThere) {
  // A folder standing where the file should go makes the save fail without touching permissions,
  // which some accounts ignore.
  std::filesystem::create_directories("config.dat");
  EXPECT_EQ(SaveConfig(), 0);
  EXPECT_TRUE(std::filesystem::is_directory("config.dat"));
  EXPECT_FALSE(FileExists("config.dat.tmp"));
}

// The settings save goes through the durable replace: with a disk that fills
// up half-way through the write, the old file stays byte for byte.
namespace {
// Counts calls over the whole process and is not reset, so just the first write through
// HalfThenFullDisk gets anything onto the disk.
int g_writes = 0;
// The first call writes half and returns that short count, which is not an error: asked for 276
// bytes it writes 138. The caller has to come back for the rest, and then meets the full disk.
long HalfThenFullDisk(int fd, const void* data, size_t size) {
  // The comma operator sets errno first and then returns -1, the way a failing write reports its
  // reason.
  if (g_writes++ > 0) return errno = ENOSPC, -1;
  return SystemFileCalls().write(fd, data, size / 2);
}
int g_syncs = 0;
int CountedSync(int fd) {
  ++g_syncs;
  return SystemFileCalls().fsync(fd);
}
}  // namespace

TEST(SaveConfig, IsDurableAndAFailedWriteKeepsTheOldFile) {
  ASSERT_TRUE(datakit::WriteConfigFile("config.dat", UnusualFields()));
  const std::vector<uint8_t> before = ReadFileBytes("config.dat");
  ASSERT_EQ(LoadConfig(), 1);
  CitiesUnlocked = 3;
  // A copy of the system calls with one entry replaced, so the opening, syncing and renaming of
  // files still really happen.
  FileSystemCalls calls = SystemFileCalls();
  calls.write = HalfThenFullDisk;
  SetFileSystemCalls(&calls);
  EXPECT_EQ(SaveConfig(), 0);
  SetFileSystemCalls(nullptr);
  // The old contents survive because the new bytes do not go straight into config.dat; the
  // half-written temporary file must be gone as well.
  EXPECT_EQ(ReadFileBytes("config.dat"), before);
  EXPECT_FALSE(FileExists("config.dat.tmp"));

  // Starting again from the system calls drops the failing write, so this save can finish while
  // its syncs are counted.
  calls = SystemFileCalls();
  calls.fsync = CountedSync;
  SetFileSystemCalls(&calls);
  EXPECT_NE(SaveConfig(), 0);
  SetFileSystemCalls(nullptr);
  EXPECT_EQ(g_syncs, 2);  // the file, then its folder
  datakit::ConfigFields expected = UnusualFields();
  expected.cities_unlocked = 3;
  EXPECT_EQ(ReadFileBytes("config.dat"), datakit::ConfigFileBytes(expected));
}

TEST(ReplaySession, TheSettingsFileIsNeitherReadNorWritten) {
  ASSERT_TRUE(datakit::WriteConfigFile("config.dat", UnusualFields()));
  const std::vector<uint8_t> before = ReadFileBytes("config.dat");
  // The file holds 4, so a 1 that is still there after LoadConfig shows that the file was not
  // applied.
  CitiesUnlocked = 1;
  ReplaySessionActive = 1;
  // During a replay LoadConfig reports success without reading, while SaveConfig below returns 0,
  // the same result as a failed write.
  EXPECT_EQ(LoadConfig(), 1);
  EXPECT_EQ(CitiesUnlocked, 1);  // nothing was read
  CitiesUnlocked = 3;
  EXPECT_EQ(SaveConfig(), 0);
  EXPECT_EQ(ReadFileBytes("config.dat"), before);
  // The flag is global and has to be cleared here. The checks since it was set are EXPECTs, which
  // carry on after a failure; an ASSERT would return early and leave it set.
  ReplaySessionActive = 0;
  // The same file now loads, so it was valid all along and the flag alone held it back.
  EXPECT_EQ(LoadConfig(), 1);
  EXPECT_EQ(CitiesUnlocked, UnusualFields().cities_unlocked);
}
