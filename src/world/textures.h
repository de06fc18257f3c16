// Texture pages, palette slots, texture areas and page palette lists.
//
// Every texture of a level lives on a 256 x 256 page: one 16-bit page (1-5-5-5
// texels) or a pair of 8-bit palettised pages. Lump 0 fills the palette slots
// and the cache's TexturePages, deciding per page whether it is pinned and
// sent at once, kept in RAM for the cache to send when a region needs it, or
// skipped. Lump 5 holds the named rectangles every sprite, glyph and effect is
// found by; lump 15 the page set of each map region. A city's ".D3D" list
// says which palettes each 8-bit page is drawn with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// A named rectangle on a texture page, 16 bytes as stored in the level file.
// Width and height are kept as the file holds them, one less than the size.
struct TextureArea {
  char name[8];  // not terminated when 8 characters long
  uint8_t page;
  uint8_t x, y;
  uint8_t width, height;
  uint8_t spare[3];
};
static_assert(sizeof(TextureArea) == 16);
static_assert(offsetof(TextureArea, page) == 8);
static_assert(offsetof(TextureArea, x) == 9 && offsetof(TextureArea, y) == 10);
static_assert(offsetof(TextureArea, width) == 11 && offsetof(TextureArea, height) == 12);

constexpr int PALETTE_SLOT_COUNT = 50;
constexpr int32_t REGION_PAGE_SET_COUNT = 1024;
constexpr int32_t REGION_PAGE_SET_SIZE = 70;
constexpr int32_t REGION_PAGE_SETS_LUMP_SIZE = REGION_PAGE_SET_COUNT * REGION_PAGE_SET_SIZE;  // 71680

extern TextureArea* TextureAreas;    // the level's texture areas (AllocMemory)
extern int32_t TextureAreaCount;     // records in TextureAreas
extern uint8_t* TexturePageRam;      // the level's texture-page copies (AllocMemory)
extern int32_t TexturePageRamUsed;   // bytes of TexturePageRam handed to pages
extern uint32_t PaletteSlots[PALETTE_SLOT_COUNT][256];  // 0x00RRGGBB
extern int32_t PaletteSlotLoaded[PALETTE_SLOT_COUNT];   // non-zero: the slot holds a palette

// The sky page of each city (by CityIndex); in city 4 page 17 is a sky page too.
extern const int32_t SkyPageByCity[7];
extern int32_t SkyPage16Bit;  // 1: the city's sky page was a 16-bit page, 0: an 8-bit page

// One entry of the city's page palette list: the palette slots an 8-bit page is drawn with.
struct PagePaletteEntry {
  int32_t page;
  int32_t* slots;  // within one block of the list (AllocMemory)
  int32_t count;
};
extern PagePaletteEntry* PagePaletteList;  // (AllocMemory), null when the city has none
extern int32_t PagePaletteCount;

// The first area whose name matches `name` exactly, case counting: a name of 8
// or more characters matches on its first 8 alone, a shorter one must end where
// the area's name ends. Null for a null or empty name or when no areas are loaded.
TextureArea* FindTextureArea(const char* name);

// Reads a ".D3D" page palette list: an int32 entry count, then per entry an
// int32 page, an int32 n and n int32 palette slots. A missing file leaves no
// list; a damaged one (a count past the file, a slot outside 0..49) is dropped
// with a log line.
void LoadPagePaletteList(const char* path);
// The same on the file's bytes (`name` for the log): 0 when they are damaged.
int32_t ReadPagePaletteList(const uint8_t* bytes, int32_t length, const char* name);
// Frees the emulated textures, then the page palette list.
void FreePagePaletteList();
// Registers an 8-bit page with the back end once for each palette slot its
// list entry names, or once with slot 1 when it has none; the number of slots
// listed (or the one registration's result).
int32_t ExpandPagePalettes(int32_t page, const uint8_t* texels);

// Frees the RAM copies of the pages; no page keeps pointing into them.
void FreeTexturePageRam();

// The lump readers: 1, or 0 when the body is broken.
int32_t LoadTexturePages(FILE* file, int32_t size);            // lump 0
int32_t LoadTextureAreas(FILE* file, int32_t size);            // lump 5
int32_t LoadRegionTexturePageSets(FILE* file, int32_t size);   // lump 15
