// The Glide texture-memory cache: which texture pages are resident in which
// 64 KB slots, and the downloads of the pages a region needs.
#pragma once

#include <cstdint>

struct GrTexInfo;

// TexturePage flags.
enum : uint8_t {
  TEXPAGE_PINNED = 0x02,
  TEXPAGE_PAIR = 0x04,
  TEXPAGE_PAIR_SECOND = 0x08,
  TEXPAGE_QUEUED = 0x10,
};

struct TexturePage {
  uint8_t flags;
  uint8_t slot;            // 255: not resident
  uint8_t* data;           // texels in main memory, or null
  uint32_t startAddress;   // texture-memory start of the page's slot
  GrTexInfo* texInfo;      // the texture description inside the page's slot
};

constexpr int TEXTURE_PAGE_COUNT = 256;

extern TexturePage TexturePages[TEXTURE_PAGE_COUNT];

void InitTextureCache();
// Applies the page set of FocusRegion and downloads the missing pages.
void UpdateTextureCache();
// Null texels: the page's own data.
void Download8BitPagePair(int32_t page, const uint8_t* first, const uint8_t* second);
void Download16BitPage(int32_t page, const uint16_t* texels);
void RefreshTexturePage(int32_t page, const void* texels);
