/*
 * Computes the sine table entry by entry, so the bytes don't depend on the caller's rounding mode,
 * which is restored after each entry.
 */
#include "datakit/sine.h"

#include <cfenv>
#include <cmath>

#include "datakit/bytes.h"

namespace datakit {

float SineFileEntry(int i) {
  // Rounded to nearest whatever mode the caller's thread runs in.
  int mode = std::fegetround();
  std::fesetround(FE_TONEAREST);
  // Volatile makes the stores happen before the old mode returns, so the narrowing to float rounds
  // to nearest.
  volatile double angle = 2.0 * 3.14159265358979323846 * i / kSineFileEntries;
  volatile float entry = static_cast<float>(std::sin(angle));
  std::fesetround(mode);
  return entry;
}

std::vector<uint8_t> SineTableBytes() {
  std::vector<uint8_t> bytes(kSineFileSize);
  for (int i = 0; i < kSineFileEntries; i++) SetF32(bytes, static_cast<size_t>(i) * 4, SineFileEntry(i));
  return bytes;
}

bool WriteSineTable(const std::string& path) { return WriteBytes(path, SineTableBytes()); }

}  // namespace datakit
