#include "datakit/sine.h"

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdio>

namespace datakit {

float SineFileEntry(int i) {
  // Rounded to nearest whatever mode the caller's thread runs in.
  int mode = std::fegetround();
  std::fesetround(FE_TONEAREST);
  volatile double angle = 2.0 * 3.14159265358979323846 * i / kSineFileEntries;
  volatile float entry = static_cast<float>(std::sin(angle));
  std::fesetround(mode);
  return entry;
}

std::vector<uint8_t> SineTableBytes() {
  std::vector<uint8_t> bytes;
  bytes.reserve(kSineFileSize);
  for (int i = 0; i < kSineFileEntries; i++) {
    uint32_t bits = std::bit_cast<uint32_t>(SineFileEntry(i));
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(bits >> shift));
  }
  return bytes;
}

bool WriteSineTable(const std::string& path) {
  std::vector<uint8_t> bytes = SineTableBytes();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace datakit
