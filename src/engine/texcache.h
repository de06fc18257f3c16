// The Glide texture-memory cache: which texture pages are resident in which
// 64 KB slots, and the downloads of the pages a region needs.
//
// Texture memory is cut into 64 slots used in pairs (an even slot and the odd
// one after it): a pair of 8-bit pages takes one pair, first page in the even
// slot, or one 16-bit page takes both. When the focus region changes, every
// slot that is neither pinned nor holding a page of the new region becomes
// free, and the region's missing pages go into the lowest free pairs.
#pragma once

#include <cstdint>

#include "engine/glide.h"

// TexturePage flags (set by the level loader, except TEXPAGE_QUEUED).
enum : uint8_t {
  TEXPAGE_PINNED = 0x02,       // its slots are never reused
  TEXPAGE_PAIR = 0x04,         // one of a pair of 8-bit pages
  TEXPAGE_PAIR_SECOND = 0x08,  // the second page of its pair (with TEXPAGE_PAIR)
  TEXPAGE_QUEUED = 0x10,       // waiting in the download queue
};

// TextureSlot flags.
enum : uint8_t {
  TEXSLOT_BEYOND_MEMORY = 0x01,  // never used
  TEXSLOT_IN_USE = 0x02,         // the current region's, or downloaded since the last change of region
  TEXSLOT_PINNED = 0x04,         // holds a pinned page
};

constexpr uint8_t TEXTURE_SLOT_NONE = 255;
constexpr uint8_t TEXTURE_PAGE_NONE = 255;
constexpr int TEXTURE_PAGE_COUNT = 256;
constexpr int TEXTURE_SLOT_COUNT = 64;
constexpr uint32_t TEXTURE_SLOT_BYTES = 65536;
constexpr int32_t TEXTURE_PAGE_8BIT_BYTES = 256 * 256;
constexpr int32_t TEXTURE_PAGE_16BIT_BYTES = 256 * 256 * 2;
constexpr int REGION_PAGE_LIST_LENGTH = 64;  // page numbers at the head of a region's page set
constexpr int TEXTURE_QUEUE_SIZE = 64;

struct TexturePage {
  uint8_t flags;
  uint8_t slot;            // TEXTURE_SLOT_NONE: not resident (for a 16-bit page, the first of its two)
  uint8_t* data;           // texels in main memory, or null
  uint32_t startAddress;   // texture-memory start of the page's slot; kept when evicted
  GrTexInfo* texInfo;      // the texture description inside the page's slot; kept when evicted
};

struct TextureSlot {
  uint8_t flags;
  uint8_t page;            // TEXTURE_PAGE_NONE when free
  uint32_t startAddress;   // grTexMinAddress + index x 64 KB
  GrTexInfo texInfo;       // 256 x 256, one level, format 8-bit or 16-bit, the texels last sent
};

extern TexturePage TexturePages[TEXTURE_PAGE_COUNT];
extern TextureSlot TextureSlots[TEXTURE_SLOT_COUNT];
extern int32_t TextureDownloadQueue[TEXTURE_QUEUE_SIZE];
extern int32_t TextureQueueCount;
extern int32_t LastTextureSet;  // the region whose page set was applied last; -1 after InitTextureCache

// Empties the cache and cuts texture memory into slots.
void InitTextureCache();
// Applies the page set of FocusRegion when it changed and downloads the missing pages.
void UpdateTextureCache();
// Downloads the pair a page belongs to (from its first page) unless it is
// resident; null texels mean the page's own data.
void Download8BitPagePair(int32_t page, uint8_t* first, uint8_t* second);
// Downloads a 16-bit page across one slot pair unless it is resident; null
// texels mean the page's data.
void Download16BitPage(int32_t page, uint16_t* texels);
// New texels for a resident page: they become its data and are sent again. A
// page that is not resident is left untouched.
void RefreshTexturePage(int32_t page, void* texels);
// The even slot of the lowest free pair, or -1.
int32_t FindFreeSlotPair();
void MarkTextureSetPages(int32_t region);
void DownloadQueuedPages();
void DownloadTexturePage(int32_t page);

// 1 when the page is in texture memory.
int32_t IsTexturePageResident(int32_t page);
// Makes the page the texture of the following triangles (grTexSource, sent
// only when CurrentTexturePage differs). A page that is not resident binds
// nothing and gives 0: its old slot holds another page's texels now, so the
// caller draws nothing textured from it.
int32_t BindTexturePage(int32_t page);
