/*
 * Turns the settings into the bytes of config.dat and writes them. ConfigBodyBytes lays the fields
 * out at fixed offsets, ConfigFileBytes puts forced words over them, sums the result and sets the
 * header in front, and WriteConfigFile hands it all to WriteBytes. The functions taking plain
 * fields give the same file with nothing forced.
 */
#include "datakit/config.h"

#include "datakit/bytes.h"

namespace datakit {

ConfigFields DefaultConfigFields() { return ConfigFields{}; }

ConfigFields HeadlessConfigFields() {
  ConfigFields fields;
  fields.cd_music = 0;
  fields.films = 0;
  return fields;
}

// Offsets count from the start of the body, so draw_distance at 120 lies at byte 128 of the file.
// The two input maps are single bytes, at 16..35 and 36..47, and must keep their lengths or they
// would run into the next field.
std::vector<uint8_t> ConfigBodyBytes(const ConfigFields& f) {
  std::vector<uint8_t> body(kConfigBodySize, 0);
  auto i32 = [&body](size_t offset, int32_t value) { SetU32(body, offset, static_cast<uint32_t>(value)); };
  i32(0, f.display_device);
  i32(4, f.screen_mode);
  i32(8, f.screen_depth);
  i32(12, f.input_device);
  for (size_t k = 0; k < f.keyboard_map.size(); k++) body[16 + k] = f.keyboard_map[k];
  for (size_t k = 0; k < f.joystick_map.size(); k++) body[36 + k] = f.joystick_map[k];
  i32(48, f.joystick_index);
  i32(52, f.shadows);
  i32(56, f.smoke);
  i32(60, f.debris);
  i32(64, f.mirror);
  i32(68, f.skid_marks_detailed);
  i32(72, f.skid_marks);
  i32(76, f.car_shine);
  i32(80, f.lens_flare);
  i32(84, f.light_flares);
  i32(88, f.water);
  i32(92, f.radar);
  i32(96, f.sound_effects);
  i32(100, f.cd_music);
  i32(104, f.doppler);
  SetF32(body, 108, f.effects_volume);
  SetF32(body, 112, f.music_volume);
  i32(116, f.cities_unlocked);
  SetF32(body, 120, f.draw_distance);
  SetF32(body, 124, f.mirror_draw_distance);
  SetF32(body, 128, f.view_size);
  i32(132, f.pedestrian_count);
  i32(136, f.force_feedback);
  i32(140, f.dynamic_lights);
  i32(144, f.fog);
  i32(148, f.shadows_detailed);
  i32(152, f.traffic_colours);
  i32(156, f.films);
  i32(160, f.player_handling);
  i32(164, f.difficulty);
  i32(168, f.frame_lock);
  i32(172, f.frame_lock_auto);
  i32(176, f.frame_lock_divisor);
  i32(180, f.detail_preset);
  i32(184, f.lamp_lights);
  i32(188, f.sample_bits);
  i32(192, f.sample_rate);
  i32(196, f.speaker_config);
  for (size_t k = 0; k < f.cheat_flags.size(); k++) i32(200 + 4 * k, f.cheat_flags[k]);
  i32(244, f.civilian_car_count);
  i32(248, f.sound_device);
  i32(252, f.speaker_mode);
  i32(256, f.eax_wanted);
  i32(260, f.triple_buffer_option);
  i32(264, f.no_8bit_textures_option);
  return body;
}

uint32_t ByteSum(const std::vector<uint8_t>& bytes) {
  uint32_t sum = 0;
  for (uint8_t b : bytes) sum += b;
  return sum;
}

std::vector<uint8_t> ConfigFileBytes(const ConfigFile& file) {
  std::vector<uint8_t> body = ConfigBodyBytes(file.fields);
  // Forced words go in before the sum is taken, so a file with a strange value still has a
  // matching sum unless byte_sum is set. An offset of 264 is the last at which a whole word fits
  // in the body.
  for (const auto& [offset, word] : file.body_words) SetU32(body, static_cast<size_t>(offset), word);
  std::vector<uint8_t> bytes(kConfigHeaderSize, 0);
  SetU32(bytes, 0, file.magic);
  // A byte_sum of 0 still counts as forced; only an unset one gives the true sum.
  SetU32(bytes, 4, file.byte_sum.value_or(ByteSum(body)));
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

std::vector<uint8_t> ConfigFileBytes(const ConfigFields& fields) {
  ConfigFile file;
  file.fields = fields;
  return ConfigFileBytes(file);
}

bool WriteConfigFile(const std::string& path, const ConfigFile& file) {
  return WriteBytes(path, ConfigFileBytes(file));
}

bool WriteConfigFile(const std::string& path, const ConfigFields& fields) {
  return WriteBytes(path, ConfigFileBytes(fields));
}

}  // namespace datakit
