// The Glide texture cache. Drawing code never asks the cache anything: it binds
// a page from the start address and texture description in its record, so the
// pages a region draws are made resident whenever the focus region changes.
#include "engine/texcache.h"

#include <cstring>

#include "engine/glidewrap.h"
#include "engine/screen3d.h"
#include "world/map.h"

TexturePage TexturePages[TEXTURE_PAGE_COUNT] = {};
TextureSlot TextureSlots[TEXTURE_SLOT_COUNT] = {};
int32_t TextureDownloadQueue[TEXTURE_QUEUE_SIZE] = {};
int32_t TextureQueueCount = 0;
int32_t LastTextureSet = -1;

static constexpr int REGION_SET_RECORDS = sizeof RegionTexturePageSets / sizeof RegionTexturePageSets[0];

static GrTexInfo PageTexInfo(GrTextureFormat_t format, void* texels) {
  return GrTexInfo{GR_LOD_256, GR_LOD_256, GR_ASPECT_1x1, format, texels};
}

static bool IsPage(int32_t page) { return page >= 0 && page < TEXTURE_PAGE_COUNT; }

void InitTextureCache() {
  std::memset(TextureSlots, 0, sizeof TextureSlots);
  std::memset(TexturePages, 0, sizeof TexturePages);
  TextureQueueCount = 0;
  LastTextureSet = -1;
  for (TexturePage& p : TexturePages) {
    p.slot = TEXTURE_SLOT_NONE;
    p.texInfo = &TextureSlots[0].texInfo;
  }
  const FxU32 min = GlideTable.grTexMinAddress(GR_TMU0);
  const FxU32 max = GlideTable.grTexMaxAddress(GR_TMU0);
  for (int i = 0; i < TEXTURE_SLOT_COUNT; i++) {
    TextureSlot& s = TextureSlots[i];
    s.page = TEXTURE_PAGE_NONE;
    s.startAddress = min + static_cast<uint32_t>(i) * TEXTURE_SLOT_BYTES;
    s.texInfo = PageTexInfo(GR_TEXFMT_P_8, nullptr);
    s.flags = s.startAddress >= max ? TEXSLOT_BEYOND_MEMORY : 0;
  }
  // Whatever was bound lay in memory that holds nothing now.
  CurrentTexturePage = STATE_UNKNOWN;
}

int32_t FindFreeSlotPair() {
  // Both slots are looked at: a pair that reaches beyond texture memory, or
  // whose odd slot still serves the region, is not free.
  constexpr uint8_t taken = TEXSLOT_BEYOND_MEMORY | TEXSLOT_IN_USE | TEXSLOT_PINNED;
  for (int i = 0; i < TEXTURE_SLOT_COUNT; i += 2)
    if (((TextureSlots[i].flags | TextureSlots[i + 1].flags) & taken) == 0) return i;
  return -1;
}

void UpdateTextureCache() {
  if (FocusRegion == LastTextureSet) return;
  TextureQueueCount = 0;
  for (TextureSlot& s : TextureSlots) s.flags &= static_cast<uint8_t>(~TEXSLOT_IN_USE);
  MarkTextureSetPages(FocusRegion);
  if (TextureQueueCount > 0) DownloadQueuedPages();
  LastTextureSet = FocusRegion;
}

void MarkTextureSetPages(int32_t region) {
  if (region < 0 || region >= RegionCount || region >= REGION_SET_RECORDS) return;
  const uint8_t* list = RegionTexturePageSets[region];
  for (int i = 0; i < REGION_PAGE_LIST_LENGTH && list[i] != TEXTURE_PAGE_NONE; i++) {
    TexturePage& page = TexturePages[list[i]];
    if (page.slot != TEXTURE_SLOT_NONE) {
      // The whole pair stays: a region that lists only the second page of an
      // 8-bit pair must not see the pair's even slot counted as free.
      const int even = page.slot & ~1;
      TextureSlots[even].flags |= TEXSLOT_IN_USE;
      TextureSlots[even + 1].flags |= TEXSLOT_IN_USE;
    } else if ((page.flags & TEXPAGE_QUEUED) == 0 && TextureQueueCount < TEXTURE_QUEUE_SIZE) {
      page.flags |= TEXPAGE_QUEUED;
      TextureDownloadQueue[TextureQueueCount++] = list[i];
    }
  }
}

void DownloadQueuedPages() {
  for (int32_t i = 0; i < TextureQueueCount; i++) {
    const int32_t page = TextureDownloadQueue[i];
    TexturePages[page].flags &= static_cast<uint8_t>(~TEXPAGE_QUEUED);
    DownloadTexturePage(page);
  }
  TextureQueueCount = 0;
}

void DownloadTexturePage(int32_t page) {
  if (!IsPage(page)) return;
  if (TexturePages[page].flags & TEXPAGE_PAIR) Download8BitPagePair(page, nullptr, nullptr);
  else Download16BitPage(page, nullptr);
}

// Puts `page` into slot `slot`: the page that was there is no longer resident
// (its start address and description stay as they were).
static void FillSlot(int slot, int32_t page, GrTextureFormat_t format, void* texels, uint8_t pin) {
  TextureSlot& s = TextureSlots[slot];
  if (s.page != TEXTURE_PAGE_NONE) {
    TexturePage& evicted = TexturePages[s.page];
    if ((evicted.slot & ~1) == (slot & ~1)) evicted.slot = TEXTURE_SLOT_NONE;
  }
  s.texInfo = PageTexInfo(format, texels);
  s.page = static_cast<uint8_t>(page);
  s.flags |= pin | TEXSLOT_IN_USE;
}

static void PointPageAtSlot(int32_t page, int slot) {
  TexturePage& p = TexturePages[page];
  p.slot = static_cast<uint8_t>(slot);
  p.startAddress = TextureSlots[slot].startAddress;
  p.texInfo = &TextureSlots[slot].texInfo;
}

static void SendSlot(int slot, int32_t page) {
  TextureSlot& s = TextureSlots[slot];
  DownloadTextureMipMap(GR_TMU0, s.startAddress, GR_MIPMAPLEVELMASK_BOTH, &s.texInfo, static_cast<uint32_t>(page));
}

static uint8_t PinOf(int32_t page) { return (TexturePages[page].flags & TEXPAGE_PINNED) ? TEXSLOT_PINNED : 0; }

void Download8BitPagePair(int32_t page, uint8_t* first, uint8_t* second) {
  if (!IsPage(page)) return;
  // A pair is always handled from its first page.
  if (TexturePages[page].flags & TEXPAGE_PAIR_SECOND) page--;
  if (page < 0 || page + 1 >= TEXTURE_PAGE_COUNT) return;
  if (TexturePages[page].slot != TEXTURE_SLOT_NONE) return;
  const int32_t slot = FindFreeSlotPair();
  if (slot < 0) return;  // the pages stay non-resident until the next change of region
  const uint8_t pin = PinOf(page);
  uint8_t* const texels[2] = {first, second};
  for (int k = 0; k < 2; k++) {
    const int32_t p = page + k;
    FillSlot(slot + k, p, GR_TEXFMT_P_8, texels[k] != nullptr ? texels[k] : TexturePages[p].data, pin);
    SendSlot(slot + k, p);
    PointPageAtSlot(p, slot + k);
  }
  // A page bound before may have lived in this pair.
  CurrentTexturePage = STATE_UNKNOWN;
}

void Download16BitPage(int32_t page, uint16_t* texels) {
  if (!IsPage(page) || TexturePages[page].slot != TEXTURE_SLOT_NONE) return;
  const int32_t slot = FindFreeSlotPair();
  if (slot < 0) return;
  const uint8_t pin = PinOf(page);
  uint8_t* data = TexturePages[page].data;
  FillSlot(slot, page, GR_TEXFMT_ARGB_1555, texels != nullptr ? static_cast<void*>(texels) : data, pin);
  SendSlot(slot, page);
  // The one 128 KB download through the first slot fills both.
  FillSlot(slot + 1, page, GR_TEXFMT_ARGB_1555, data, pin);
  PointPageAtSlot(page, slot);
  CurrentTexturePage = STATE_UNKNOWN;
}

void RefreshTexturePage(int32_t page, void* texels) {
  if (!IsTexturePageResident(page)) return;
  TexturePage& p = TexturePages[page];
  p.data = static_cast<uint8_t*>(texels);
  TextureSlot& s = TextureSlots[p.slot];
  s.texInfo.data = texels;
  RedownloadTextureMipMap(GR_TMU0, s.startAddress, GR_MIPMAPLEVELMASK_BOTH, &s.texInfo, static_cast<uint32_t>(page));
  CurrentTexturePage = STATE_UNKNOWN;
}

int32_t IsTexturePageResident(int32_t page) {
  return IsPage(page) && TexturePages[page].slot != TEXTURE_SLOT_NONE ? 1 : 0;
}

int32_t BindTexturePage(int32_t page) {
  if (!IsTexturePageResident(page)) return 0;
  if (CurrentTexturePage != page) {
    const TexturePage& p = TexturePages[page];
    GlideTable.grTexSource(GR_TMU0, p.startAddress, GR_MIPMAPLEVELMASK_BOTH, p.texInfo);
    CurrentTexturePage = page;
  }
  return 1;
}
