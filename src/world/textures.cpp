// Lump 0 (palettes and texture pages), lump 5 (texture areas), lump 15 (the
// regions' page sets) and the city's page palette list.
#include "world/textures.h"

#include <climits>
#include <cstring>

#include "car/carmodels.h"
#include "core/bytes.h"
#include "core/calltrace.h"
#include "core/debuglog.h"
#include "core/files.h"
#include "core/memory.h"
#include "engine/glide.h"
#include "engine/glidewrap.h"
#include "engine/texcache.h"
#include "platform/window/window.h"
#include "shell/entry.h"
#include "shell/gamestart.h"
#include "world/level.h"
#include "world/map.h"

TextureArea* TextureAreas = nullptr;
int32_t TextureAreaCount = 0;
uint8_t* TexturePageRam = nullptr;
int32_t TexturePageRamUsed = 0;
uint32_t PaletteSlots[PALETTE_SLOT_COUNT][256] = {};
int32_t PaletteSlotLoaded[PALETTE_SLOT_COUNT] = {};
const int32_t SkyPageByCity[7] = {28, 25, 29, 121, 28, 28, 25};
int32_t SkyPage16Bit = 0;
PagePaletteEntry* PagePaletteList = nullptr;
int32_t PagePaletteCount = 0;

static int32_t* g_page_palette_slots = nullptr;  // the one block every entry's slots lie in

static_assert(REGION_PAGE_SETS_LUMP_SIZE == sizeof RegionTexturePageSets);

// The page flags of the level file. The cache's own flags (engine/texcache.h)
// are other bits under some of the same names, so these stay in their scope.
namespace page_file {
constexpr uint16_t TEXPAGE_SKY = 0x01;         // pinned and sent now; the city's sky page keeps a copy
constexpr uint16_t TEXPAGE_LOAD = 0x02;        // kept in RAM, sent when a region needs it
constexpr uint16_t TEXPAGE_CAR_PINNED = 0x04;  // the player's car type only: pinned, sent now, kept
constexpr uint16_t TEXPAGE_CAR = 0x08;         // the player's car type only: kept, sent when needed
constexpr uint16_t TEXPAGE_PAIR = 0x10;        // the record holds two 8-bit pages
}  // namespace page_file

static constexpr int32_t CITY_CAR_PARK = 4;
static constexpr int32_t CAR_PARK_SECOND_SKY_PAGE = 17;
static constexpr int32_t PALETTE_BYTES = 256 * 4;
static constexpr int32_t DEFAULT_PAGE_PALETTE = 1;

// --- palettes -----------------------------------------------------------------------

static int32_t LoadPaletteSlots(LumpBody& body) {
  for (int32_t& loaded : PaletteSlotLoaded) loaded = 0;
  uint16_t count = 0;
  if (!ReadLumpUint16(body, &count)) return 0;
  for (int32_t i = 0; i < count; ++i) {
    int16_t slot = 0;
    if (!ReadLumpInt16(body, &slot)) return 0;
    if (slot < 0 || slot >= PALETTE_SLOT_COUNT) {
      WriteDebugLogF("Illegal palette slot load access (%d).", slot);
      char text[64];
      std::snprintf(text, sizeof text, "Tried to store palette to slot %d", slot);
      TRACE_CALL(ShowMessageBox(MainWindow, text, "Error", MB_OK));
      if (!SkipLumpBytes(body, PALETTE_BYTES)) return 0;
      continue;
    }
    uint8_t colours[PALETTE_BYTES];
    if (!ReadLumpBytes(body, colours, sizeof colours)) return 0;
    for (int c = 0; c < 256; ++c) PaletteSlots[slot][c] = GetLittleEndian32(colours + 4 * c);
    PaletteSlotLoaded[slot] = 1;
  }
  return 1;
}

// --- pages --------------------------------------------------------------------------------

static bool IsCitySkyPage(int32_t page) {
  return CityIndex >= 0 && CityIndex < CITY_COUNT && page == SkyPageByCity[CityIndex];
}

// A page that keeps its copy for the sky patch.
static bool IsSkyPage(int32_t page) {
  return IsCitySkyPage(page) || (CityIndex == CITY_CAR_PARK && page == CAR_PARK_SECOND_SKY_PAGE);
}

// What becomes of one page record, first matching flag wins.
struct PagePlan {
  bool load = false;             // not skipped
  bool pinned = false;           // pinned and sent at once
  bool copy[2] = {false, false}; // the first / second page keeps a RAM copy
  int32_t sky16Bit = -1;         // SkyPage16Bit's new value, -1 unchanged
};

static PagePlan PlanPage(uint16_t flags, uint16_t id, int32_t page, bool pair) {
  using namespace page_file;
  PagePlan plan;
  const bool playersCar = id == PlayerCarType;
  if (flags & TEXPAGE_SKY) {
    plan.load = plan.pinned = true;
    plan.copy[0] = IsSkyPage(page);
    if (pair) {
      plan.copy[1] = IsSkyPage(page + 1);
      if (IsCitySkyPage(page) || IsCitySkyPage(page + 1)) plan.sky16Bit = 0;
    } else if (plan.copy[0]) {
      plan.sky16Bit = 1;
    }
  } else if (flags & TEXPAGE_CAR_PINNED) {
    // Another car type's page is skipped, even when it is also marked for loading.
    if (playersCar) plan.load = plan.pinned = plan.copy[0] = plan.copy[1] = true;
  } else if (((flags & TEXPAGE_CAR) && playersCar) || (flags & TEXPAGE_LOAD)) {
    plan.load = plan.copy[0] = plan.copy[1] = true;
  }
  if (!pair) plan.copy[1] = false;
  return plan;
}

static int32_t PlanCopyBytes(const PagePlan& plan, bool pair) {
  const int32_t each = pair ? TEXTURE_PAGE_8BIT_BYTES : TEXTURE_PAGE_16BIT_BYTES;
  return (plan.copy[0] ? each : 0) + (plan.copy[1] ? each : 0);
}

// One page record's head; false when the record does not fit in the body or
// its pages would run past the page table.
static bool ReadPageHead(LumpBody& body, int32_t page, uint16_t* flags, uint16_t* id) {
  if (!ReadLumpUint16(body, flags) || !ReadLumpUint16(body, id)) return false;
  const bool pair = (*flags & page_file::TEXPAGE_PAIR) != 0;
  if (page + (pair ? 1 : 0) >= TEXTURE_PAGE_COUNT) {
    WriteDebugLogF("LoadTexturePages: page %d%s lies past the last page.", page, pair ? " (a pair)" : "");
    return false;
  }
  const int32_t texels = pair ? 2 * TEXTURE_PAGE_8BIT_BYTES + 4 : TEXTURE_PAGE_16BIT_BYTES;
  return texels <= body.left;
}

// Walks the page records: `visit` (page number, pair or not, its plan) reads
// or skips the record's texels. False when a record is broken.
template <typename Visit>
static bool WalkPageRecords(LumpBody& body, int32_t pageCount, Visit visit) {
  for (int32_t page = 0; page < pageCount;) {
    uint16_t flags = 0, id = 0;
    if (!ReadPageHead(body, page, &flags, &id)) return false;
    const bool pair = (flags & page_file::TEXPAGE_PAIR) != 0;
    if (!visit(page, pair, PlanPage(flags, id, page, pair))) return false;
    page += pair ? 2 : 1;
  }
  return true;
}

// The RAM the kept pages need, by a walk over the records that reads only
// their heads; the file is left where it was.
static bool SizePageCopies(const LumpBody& body, int32_t pageCount, int32_t* total) {
  LumpBody probe = body;
  probe.quiet = true;
  const long start = std::ftell(body.file);
  int64_t bytes = 0;
  bool ok = WalkPageRecords(probe, pageCount, [&](int32_t, bool pair, const PagePlan& plan) {
    bytes += PlanCopyBytes(plan, pair);
    return SkipLumpBytes(probe, pair ? 2 * TEXTURE_PAGE_8BIT_BYTES + 4 : TEXTURE_PAGE_16BIT_BYTES);
  });
  if (start < 0 || std::fseek(body.file, start, SEEK_SET) != 0) ok = false;
  *total = bytes <= INT32_MAX ? static_cast<int32_t>(bytes) : INT32_MAX;
  return ok;
}

static int32_t g_page_ram_size = 0;  // bytes of TexturePageRam

void FreeTexturePageRam() {
  if (TexturePageRam != nullptr)
    for (TexturePage& page : TexturePages)
      if (page.data >= TexturePageRam && page.data < TexturePageRam + g_page_ram_size) page.data = nullptr;
  FreeBlock(TexturePageRam);
  TexturePageRamUsed = 0;
  g_page_ram_size = 0;
}

// Where a page's texels go: its RAM copy when it keeps one (and the RAM block
// was had), else the scratch block.
static uint8_t* PageDestination(bool copy, int32_t bytes, uint8_t* scratch) {
  if (!copy || TexturePageRam == nullptr || bytes > g_page_ram_size - TexturePageRamUsed) return scratch;
  uint8_t* at = TexturePageRam + TexturePageRamUsed;
  TexturePageRamUsed += bytes;
  return at;
}

// A pinned page without a copy was sent from the scratch block, which goes
// away: its slots must not keep pointing there.
static void ForgetScratchTexels(int32_t page, int slots) {
  const TexturePage& p = TexturePages[page];
  if (p.data != nullptr || p.slot == TEXTURE_SLOT_NONE) return;
  for (int k = 0; k < slots && p.slot + k < TEXTURE_SLOT_COUNT; ++k) TextureSlots[p.slot + k].texInfo.data = nullptr;
}

static bool LoadPagePair(LumpBody& body, int32_t page, const PagePlan& plan, uint8_t* scratch) {
  uint8_t* const scratchPages[2] = {scratch, scratch + TEXTURE_PAGE_8BIT_BYTES};
  uint8_t* texels[2];
  uint16_t unused = 0;  // the second page's own flags and id
  texels[0] = PageDestination(plan.load && plan.copy[0], TEXTURE_PAGE_8BIT_BYTES, scratchPages[0]);
  if (!ReadLumpBytes(body, texels[0], TEXTURE_PAGE_8BIT_BYTES)) return false;
  if (!ReadLumpUint16(body, &unused) || !ReadLumpUint16(body, &unused)) return false;
  texels[1] = PageDestination(plan.load && plan.copy[1], TEXTURE_PAGE_8BIT_BYTES, scratchPages[1]);
  if (!ReadLumpBytes(body, texels[1], TEXTURE_PAGE_8BIT_BYTES)) return false;
  if (!plan.load) return true;
  // Each page is registered with the back end before any of it is sent.
  ExpandPagePalettes(page, texels[0]);
  ExpandPagePalettes(page + 1, texels[1]);
  const uint8_t pin = plan.pinned ? TEXPAGE_PINNED : 0;
  for (int k = 0; k < 2; ++k) {
    TexturePage& p = TexturePages[page + k];
    p.flags = static_cast<uint8_t>(pin | TEXPAGE_PAIR | (k == 1 ? TEXPAGE_PAIR_SECOND : 0));
    p.data = texels[k] != scratchPages[k] ? texels[k] : nullptr;
  }
  if (plan.pinned) {
    TRACE_CALL(Download8BitPagePair(page, texels[0], texels[1]));
    ForgetScratchTexels(page, 1);
    ForgetScratchTexels(page + 1, 1);
  }
  return true;
}

static bool LoadPage16(LumpBody& body, int32_t page, const PagePlan& plan, uint8_t* scratch) {
  uint8_t* texels = PageDestination(plan.load && plan.copy[0], TEXTURE_PAGE_16BIT_BYTES, scratch);
  if (!ReadLumpBytes(body, texels, TEXTURE_PAGE_16BIT_BYTES)) return false;
  if (!plan.load) return true;
  TexturePage& p = TexturePages[page];
  p.flags = plan.pinned ? TEXPAGE_PINNED : 0;
  p.data = texels != scratch ? texels : nullptr;
  if (plan.pinned) {
    TRACE_CALL(Download16BitPage(page, reinterpret_cast<uint16_t*>(texels)));
    ForgetScratchTexels(page, 2);
  }
  return true;
}

int32_t LoadTexturePages(FILE* file, int32_t size) {
  LumpBody body{file, size};
  if (!LoadPaletteSlots(body)) return 0;
  int32_t pageCount = 0;
  if (!ReadLumpInt32(body, &pageCount)) return 0;
  if (pageCount < 0 || pageCount > TEXTURE_PAGE_COUNT) {
    WriteDebugLogF("LoadTexturePages: %d pages do not fit the page table.", pageCount);
    return 0;
  }
  // A second load without a game end in between gives the last level's copies back first.
  FreeTexturePageRam();
  TRACE_CALL(InitTextureCache());

  int32_t ramBytes = 0;
  if (!SizePageCopies(body, pageCount, &ramBytes)) return 0;
  if (ramBytes != 0) {
    TexturePageRam = static_cast<uint8_t*>(ALLOC_MEMORY(ramBytes));
    if (TexturePageRam != nullptr) g_page_ram_size = ramBytes;
    else
      TRACE_CALL(ShowMessageBox(MainWindow, "Could not malloc space for RAM texture pages", "ERROR", MB_OK));
  }
  // Pages that keep no copy are read here and sent from here.
  auto* scratch = static_cast<uint8_t*>(ALLOC_MEMORY(TEXTURE_PAGE_16BIT_BYTES));
  if (scratch == nullptr) {
    WriteDebugLog("LoadTexturePages: no memory to read the pages.");
    return 0;
  }
  const bool ok = WalkPageRecords(body, pageCount, [&](int32_t page, bool pair, const PagePlan& plan) {
    if (plan.load && plan.sky16Bit >= 0) SkyPage16Bit = plan.sky16Bit;
    return pair ? LoadPagePair(body, page, plan, scratch) : LoadPage16(body, page, plan, scratch);
  });
  FreeMemory(scratch);
  return ok ? 1 : 0;
}

// --- texture areas and region page sets ---------------------------------------------------

int32_t LoadTextureAreas(FILE* file, int32_t size) {
  LumpBody body{file, size};
  FreeBlock(TextureAreas);
  TextureAreaCount = 0;
  int32_t count = 0;
  if (!ReadLumpInt32(body, &count)) return 0;
  if (count < 0 || count > body.left / static_cast<int32_t>(sizeof(TextureArea))) {
    WriteDebugLogF("LoadTextureAreas: %d areas do not fit a body of %d bytes.", count, size);
    return 0;
  }
  if (count == 0) return 1;
  void* areas = nullptr;
  if (!ReadLumpIntoNewBlock(body, count * static_cast<int32_t>(sizeof(TextureArea)), 0, &areas)) return 0;
  if (areas == nullptr) {
    WriteDebugLog("LoadTextureAreas: no memory for the texture areas.");
    return 1;  // no areas: every lookup fails
  }
  TextureAreas = static_cast<TextureArea*>(areas);
  TextureAreaCount = count;
  return 1;
}

int32_t LoadRegionTexturePageSets(FILE* file, int32_t size) {
  LumpBody body{file, size};
  if (size < REGION_PAGE_SETS_LUMP_SIZE) {
    WriteDebugLogF("LoadRegionTexturePageSets: the body has %d bytes, not %d.", size, REGION_PAGE_SETS_LUMP_SIZE);
    return 0;
  }
  return ReadLumpBytes(body, RegionTexturePageSets, REGION_PAGE_SETS_LUMP_SIZE) ? 1 : 0;
}

TextureArea* FindTextureArea(const char* name) {
  if (TextureAreas == nullptr || TextureAreaCount <= 0 || name == nullptr || name[0] == '\0') return nullptr;
  const size_t length = strnlen(name, sizeof TextureAreas[0].name);
  for (int32_t i = 0; i < TextureAreaCount; ++i) {
    const TextureArea& area = TextureAreas[i];
    if (std::memcmp(area.name, name, length) != 0) continue;
    if (length < sizeof area.name && area.name[length] != '\0') continue;
    return &TextureAreas[i];
  }
  return nullptr;
}

// --- the page palette list ----------------------------------------------------------------

static void FreePagePaletteBlocks() {
  FreeBlock(PagePaletteList);
  FreeBlock(g_page_palette_slots);
  PagePaletteCount = 0;
}

static int32_t FileInt32(const uint8_t* bytes, int32_t at) { return static_cast<int32_t>(GetLittleEndian32(bytes + at)); }

// Walks the list: the number of entries and of slots in all, or false with
// the reason logged when the file is damaged.
static bool MeasurePagePaletteList(const uint8_t* bytes, int32_t length, const char* path, int32_t* entries,
                                   int32_t* slots) {
  *entries = 0;
  *slots = 0;
  const char* fault = nullptr;
  int32_t count = length >= 4 ? FileInt32(bytes, 0) : -1;
  if (count < 0) fault = "no entry count";
  int32_t at = 4;
  for (int32_t i = 0; fault == nullptr && i < count; ++i) {
    if (length - at < 8) {
      fault = "an entry lies past the end";
      break;
    }
    const int32_t n = FileInt32(bytes, at + 4);
    at += 8;
    if (n < 0 || n > (length - at) / 4) {
      fault = "a slot count runs past the end";
      break;
    }
    for (int32_t k = 0; k < n; ++k) {
      const int32_t slot = FileInt32(bytes, at + 4 * k);
      if (slot < 0 || slot >= PALETTE_SLOT_COUNT) fault = "a palette slot lies outside 0..49";
    }
    at += 4 * n;
    *slots += n;
  }
  if (fault != nullptr) {
    WriteDebugLogF("LoadPagePaletteList: %s is damaged (%s); its list is not used.", path, fault);
    return false;
  }
  *entries = count;
  return true;
}

void LoadPagePaletteList(const char* path) {
  FreePagePaletteBlocks();
  int32_t length = 0;
  auto* bytes = static_cast<uint8_t*>(LoadFileToNewBufferSized(path, &length));
  if (bytes == nullptr) return;
  ReadPagePaletteList(bytes, length, path);
  FreeMemory(bytes);
}

int32_t ReadPagePaletteList(const uint8_t* bytes, int32_t length, const char* name) {
  FreePagePaletteBlocks();
  int32_t entries = 0, slots = 0;
  if (!MeasurePagePaletteList(bytes, length, name, &entries, &slots)) return 0;
  if (entries > 0) {
    PagePaletteList = static_cast<PagePaletteEntry*>(ALLOC_MEMORY(entries * static_cast<int32_t>(sizeof(PagePaletteEntry))));
    g_page_palette_slots = static_cast<int32_t*>(ALLOC_MEMORY(slots * 4));
    if (PagePaletteList == nullptr || g_page_palette_slots == nullptr) {
      WriteDebugLog("LoadPagePaletteList: no memory for the list.");
      FreePagePaletteBlocks();
    } else {
      int32_t at = 4, used = 0;
      for (int32_t i = 0; i < entries; ++i) {
        PagePaletteEntry& entry = PagePaletteList[i];
        entry.page = FileInt32(bytes, at);
        entry.count = FileInt32(bytes, at + 4);
        entry.slots = g_page_palette_slots + used;
        at += 8;
        for (int32_t k = 0; k < entry.count; ++k, at += 4) entry.slots[k] = FileInt32(bytes, at);
        used += entry.count;
      }
      PagePaletteCount = entries;
    }
  }
  return 1;
}

void FreePagePaletteList() {
  TRACE_CALL(FreeEmulatedTextures());
  FreePagePaletteBlocks();
}

int32_t ExpandPagePalettes(int32_t page, const uint8_t* texels) {
  for (int32_t i = 0; i < PagePaletteCount; ++i) {
    const PagePaletteEntry& entry = PagePaletteList[i];
    if (entry.page != page) continue;
    for (int32_t k = 0; k < entry.count; ++k)
      TRACE_CALL(RegisterEmulatedTexture(static_cast<uint32_t>(page), texels, entry.slots[k], PaletteSlots[entry.slots[k]]));
    return entry.count;
  }
  return TRACE_RESULT(RegisterEmulatedTexture(static_cast<uint32_t>(page), texels, DEFAULT_PAGE_PALETTE,
                                              PaletteSlots[DEFAULT_PAGE_PALETTE]));
}
