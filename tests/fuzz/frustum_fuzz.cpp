// Fuzz target: FRUSTRUM.DAT. Whatever the file holds, the spans the game
// keeps lie in the 31 x 31 window, the two sets built from them do too, and
// the drawer's walk of every heading stays inside the window.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/debuglog.h"
#include "core/memory.h"
#include "datakit/frustum.h"
#include "driver/fuzz_support.h"
#include "world/map.h"

using fuzz_support::Check;

static void CheckSet(const CellSpanTable* set) {
  Check(set != nullptr);
  for (int32_t h = 0; h < CELL_SPAN_HEADINGS; ++h) Check(IsCellSpanTableValid(set[h]));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  static const int headless = setenv("TAVREN_HEADLESS", "1", 1);
  (void)headless;
  DebugLogEnabled = 0;
  ResetMemoryLog();
  // The reader opens the file by name, in a game folder of its own.
  fuzz_support::EnterScratchFolder();
  if (!fuzz_support::WriteScratchFile("FRUSTRUM.DAT", data, size)) return 0;
  const int32_t result = LoadFrustumTable();
  Check(result == 0 || result == -1);
  CheckSet(FrustumSpans);
  // Building the sets costs a good deal more than reading: every 64th run.
  static int runs = 0;
  if (runs++ % 64 == 0) {
    BuildViewCellSpans();
    BuildMirrorCellSpans(15.0f);
    CheckSet(ViewCellSpans);
    CheckSet(MirrorCellSpans);
    FreeBlock(ViewCellSpans);
    FreeMirrorCellSpans();
  }
  for (const MemoryLogEntry& e : MemoryLog) Check(e.block == nullptr);
  return 0;
}

extern "C" void TavrenFuzzSeeds(void (*add)(const uint8_t* data, size_t size)) {
  const std::vector<uint8_t> cones = datakit::FrustumFileBytes(datakit::ViewConeSpans());
  add(cones.data(), cones.size());
}
