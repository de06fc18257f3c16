// The settings file "config.dat": 276 bytes, little-endian.
//
//   +0  u32 magic 0x93587031
//   +4  u32 sum of the 268 body bytes, each unsigned, modulo 2^32
//   +8  the body: 51 fields (offsets below are body offsets)
//
// Every field can be set, and the header and any body word can be forced, so
// that tests can build each damaged case as well as good files.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace datakit {

constexpr uint32_t kConfigMagic = 0x93587031u;
constexpr uint32_t kCareerSaveMagic = 0x57231356u;  // another save kind, never a settings file
constexpr int kConfigHeaderSize = 8;
constexpr int kConfigBodySize = 268;
constexpr int kConfigFileSize = kConfigHeaderSize + kConfigBodySize;

// The body's fields with the program's defaults (the detail options are preset 1).
struct ConfigFields {
  int32_t display_device = 0;          // 0
  int32_t screen_mode = 2;             // 4: 0..6, 2 is 640 x 480
  int32_t screen_depth = 16;           // 8
  int32_t input_device = 0;            // 12: 0 keyboard, 2 joystick
  std::array<uint8_t, 20> keyboard_map = {0x3B, 0x3C, 0x3D, 0x3E, 0x2C, 0x2D, 0x28, 0x35, 0x39, 0x1C,
                                          0x2B, 0x24, 0x25, 0x26, 0x2E, 0x23, 0x02, 0x03, 0x00, 0x00};  // 16
  std::array<uint8_t, 12> joystick_map = {32, 33, 0, 2, 1, 3, 4, 5, 6, 7, 8, 9};  // 36
  int32_t joystick_index = 0;          // 48
  int32_t shadows = 1;                 // 52
  int32_t smoke = 1;                   // 56
  int32_t debris = 1;                  // 60
  int32_t mirror = 0;                  // 64
  int32_t skid_marks_detailed = 1;     // 68
  int32_t skid_marks = 1;              // 72
  int32_t car_shine = 1;               // 76
  int32_t lens_flare = 0;              // 80
  int32_t light_flares = 0;            // 84
  int32_t water = 0;                   // 88
  int32_t radar = 1;                   // 92
  int32_t sound_effects = 1;           // 96
  int32_t cd_music = 1;                // 100
  int32_t doppler = 1;                 // 104
  float effects_volume = 1.0f;         // 108
  float music_volume = 1.0f;           // 112
  int32_t cities_unlocked = 2;         // 116
  float draw_distance = 30000.0f;      // 120
  float mirror_draw_distance = 15000.0f;  // 124
  float view_size = 1.0f;              // 128
  int32_t pedestrian_count = 32;       // 132
  int32_t force_feedback = 0;          // 136
  int32_t dynamic_lights = 0;          // 140
  int32_t fog = 0;                     // 144
  int32_t shadows_detailed = 1;        // 148
  int32_t traffic_colours = 1;         // 152
  int32_t films = 1;                   // 156
  int32_t player_handling = 1;         // 160
  int32_t difficulty = 1;              // 164
  int32_t frame_lock = 1;              // 168
  int32_t frame_lock_auto = 1;         // 172
  int32_t frame_lock_divisor = 1;      // 176
  int32_t detail_preset = 4;           // 180: 4 custom
  int32_t lamp_lights = 0;             // 184
  int32_t sample_bits = 8;             // 188
  int32_t sample_rate = 22050;         // 192
  int32_t speaker_config = 0;          // 196
  std::array<int32_t, 11> cheat_flags = {};  // 200
  int32_t civilian_car_count = 32;     // 244
  int32_t sound_device = 0;            // 248
  int32_t speaker_mode = 0;            // 252
  int32_t eax_wanted = 1;              // 256
  int32_t triple_buffer_option = 0;    // 260
  int32_t no_8bit_textures_option = 0; // 264
};

// The defaults.
ConfigFields DefaultConfigFields();
// For runs without a CD drive or a film player: CD music and films off.
ConfigFields HeadlessConfigFields();

// A whole file: the fields, and what may be forced over them.
struct ConfigFile {
  ConfigFields fields;
  uint32_t magic = kConfigMagic;
  std::optional<uint32_t> byte_sum;  // the body's true sum unless set
  // Raw 32-bit words written over the body after the fields, at body offsets
  // (NaN patterns, out-of-range codes, ...); the sum is taken afterwards.
  std::vector<std::pair<int, uint32_t>> body_words;
};

// The 268 body bytes of the fields.
std::vector<uint8_t> ConfigBodyBytes(const ConfigFields& fields);
// The plain sum of the bytes, modulo 2^32.
uint32_t ByteSum(const std::vector<uint8_t>& bytes);
// The 276 bytes of the file.
std::vector<uint8_t> ConfigFileBytes(const ConfigFile& file);
std::vector<uint8_t> ConfigFileBytes(const ConfigFields& fields);

bool WriteConfigFile(const std::string& path, const ConfigFile& file);
bool WriteConfigFile(const std::string& path, const ConfigFields& fields);

}  // namespace datakit
