// Fuzz target: the city's car cosmetics file (.COS). Whatever the file holds,
// a file of fewer than its 4368 bytes leaves the table as it was, and a whole
// one fills every record field by field from its offsets.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "car/carmodels.h"
#include "core/bytes.h"
#include "core/debuglog.h"
#include "datakit/cars.h"
#include "driver/fuzz_support.h"
#include "shell/gamestart.h"

using fuzz_support::Check;

// The cast makes the value signed, so bytes FF FF read as -1, not 65535.
static int16_t Short(const uint8_t* at) { return static_cast<int16_t>(GetLittleEndian16(at)); }

// Compares bit patterns because fuzzed bytes can spell a NaN, which never equals itself, and ==
// would also take -0.0 for 0.0.
static bool SameBits(float value, const uint8_t* at) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits == GetLittleEndian32(at);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  static const int headless = setenv("TAVREN_HEADLESS", "1", 1);
  (void)headless;
  DebugLogEnabled = 0;
  fuzz_support::EnterScratchFolder();
  // Relative path, so it must follow EnterScratchFolder; `|| true` because create_directories
  // returns false for a folder that already exists.
  static const bool folder = std::filesystem::create_directories("Levels") || true;
  (void)folder;
  if (!fuzz_support::WriteScratchFile("Levels/MIAMI_01.COS", data, size)) return 0;
  CityIndex = 0;
  // Wipes what the previous input loaded and leaves a pattern that shows any byte a short file
  // changes.
  std::memset(CarCosmeticsTable, 0x5A, sizeof CarCosmeticsTable);
  LoadCosmeticsAndDenting();
  if (size < static_cast<size_t>(COSMETICS_FILE_SIZE)) {
    const uint8_t* table = reinterpret_cast<const uint8_t*>(CarCosmeticsTable);
    for (size_t i = 0; i < sizeof CarCosmeticsTable; ++i) Check(table[i] == 0x5A);
    return 0;
  }
  for (int32_t slot = 0; slot < CAR_MODEL_SLOT_COUNT; ++slot) {
    // Records are 364 bytes apart, so twelve fill the 4368 bytes; the size test above keeps these
    // reads inside data.
    const uint8_t* r = data + 364 * slot;
    const CarCosmetics& c = CarCosmeticsTable[slot];
    Check(SameBits(c.headlightPoints[0].x, r));
    // Points here are four floats, 16 bytes: the fourth starts at 32 + 3 * 16 = 80, its z at 88.
    Check(SameBits(c.indicatorPoints[3].z, r + 32 + 48 + 8));
    Check(SameBits(c.sirenPoint.y, r + 164));
    Check(SameBits(c.enginePuffPoint.pad, r + 220));
    Check(c.wheelPoints[0].y == Short(r + 226));
    // Wheel points are 8 bytes of shorts: 224 + 3 * 8 + 4 = 252.
    Check(c.wheelPoints[3].z == Short(r + 224 + 24 + 4));
    Check(c.torque == Short(r + 256));
    Check(c.lightFlags == GetLittleEndian16(r + 258));
    Check(c.hullPoints[11].x == Short(r + 260 + 88));
    Check(c.halfWidth == Short(r + 356));
    Check(c.halfHeight == Short(r + 358));
    Check(c.halfLength == Short(r + 360));
    Check(c.spare == Short(r + 362));
  }
  return 0;
}

extern "C" void TavrenFuzzSeeds(void (*add)(const uint8_t* data, size_t size)) {
  const std::vector<uint8_t> file = datakit::CosmeticsFileBytes(datakit::KitCarCosmetics());
  add(file.data(), file.size());
  add(file.data(), file.size() - 1);  // one byte short
}
