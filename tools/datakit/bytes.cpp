/*
 * Builds byte vectors field by field, low byte first whatever the host's order, and writes them
 * out whole. Signed and float values go through the unsigned 32-bit routines by their bit pattern,
 * so 1.0f is stored as 00 00 80 3F.
 */
#include "datakit/bytes.h"

#include <bit>
#include <cstdio>

namespace datakit {

void SetU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  // A vector too short makes at() throw std::out_of_range, possibly after the first bytes have
  // been stored.
  for (int i = 0; i < 4; i++) bytes.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}

void SetF32(std::vector<uint8_t>& bytes, size_t offset, float value) {
  SetU32(bytes, offset, std::bit_cast<uint32_t>(value));
}

void AppendU8(std::vector<uint8_t>& bytes, uint8_t value) { bytes.push_back(value); }

void AppendU16(std::vector<uint8_t>& bytes, uint16_t value) {
  bytes.push_back(static_cast<uint8_t>(value));
  bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void AppendU32(std::vector<uint8_t>& bytes, uint32_t value) {
  for (int i = 0; i < 4; i++) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void AppendI32(std::vector<uint8_t>& bytes, int32_t value) { AppendU32(bytes, static_cast<uint32_t>(value)); }

void AppendF32(std::vector<uint8_t>& bytes, float value) { AppendU32(bytes, std::bit_cast<uint32_t>(value)); }

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string temp = path + ".tmp";
  FILE* file = std::fopen(temp.c_str(), "wb");
  if (!file) return false;
  bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that the file is closed even after a short write; buffered bytes may
  // also fail only here.
  written = std::fclose(file) == 0 && written;
  if (!written || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace datakit
