#include "datakit/bytes.h"

#include <bit>
#include <cstdio>

namespace datakit {

void SetU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; i++) bytes.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}

void SetF32(std::vector<uint8_t>& bytes, size_t offset, float value) {
  SetU32(bytes, offset, std::bit_cast<uint32_t>(value));
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace datakit
