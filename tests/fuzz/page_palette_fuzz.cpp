// Fuzz target: a city's page palette list (".D3D"). A list that is accepted
// names only palette slots 0..49, each entry's slots lie in the one slot
// block, and an expansion of any page stays inside them; a damaged one leaves
// no list. Afterwards nothing is left allocated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/debuglog.h"
#include "core/memory.h"
#include "datakit/level.h"
#include "world/textures.h"

static void Check(bool ok) {
  if (!ok) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  DebugLogEnabled = 0;
  ResetMemoryLog();
  const int32_t read = ReadPagePaletteList(data, static_cast<int32_t>(size), "LEVELS\\FUZZ.D3D");
  Check(PagePaletteCount >= 0 && (PagePaletteCount == 0 || PagePaletteList != nullptr));
  if (!read) Check(PagePaletteCount == 0);
  int64_t slots = 0;
  for (int32_t i = 0; i < PagePaletteCount; ++i) {
    const PagePaletteEntry& entry = PagePaletteList[i];
    Check(entry.count >= 0);
    for (int32_t k = 0; k < entry.count; ++k) Check(entry.slots[k] >= 0 && entry.slots[k] < PALETTE_SLOT_COUNT);
    slots += entry.count;
  }
  Check(slots * 4 <= static_cast<int64_t>(size));
  const uint8_t texels[16] = {};
  if (PagePaletteCount > 0) Check(ExpandPagePalettes(PagePaletteList[0].page, texels) == PagePaletteList[0].count);
  FreePagePaletteList();
  for (const MemoryLogEntry& e : MemoryLog) Check(e.block == nullptr);
  return 0;
}

// Seeds for the replay driver: the kit's lists.
extern "C" void TavrenFuzzSeeds(void (*add)(const uint8_t* data, size_t size)) {
  const std::vector<std::vector<datakit::KitPagePalettes>> lists = {
      datakit::MinimalPagePaletteList(), {{0, {1, 2, 3}}, {7, {}}, {255, {49}}}, {}};
  for (const std::vector<datakit::KitPagePalettes>& list : lists) {
    const std::vector<uint8_t> bytes = datakit::PagePaletteListBytes(list);
    add(bytes.data(), bytes.size());
  }
}
