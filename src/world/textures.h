// Texture pages, palette slots, texture areas and page palette lists.
#pragma once

#include <cstddef>
#include <cstdint>

// A named rectangle on a texture page, 16 bytes as stored in the level file.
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

extern TextureArea* TextureAreas;    // the level's texture areas (AllocMemory)
extern int32_t TextureAreaCount;     // records in TextureAreas
extern uint8_t* TexturePageRam;      // the level's texture-page copies (AllocMemory)
extern uint32_t PaletteSlots[PALETTE_SLOT_COUNT][256];  // 0x00RRGGBB
extern int32_t PaletteSlotLoaded[PALETTE_SLOT_COUNT];   // non-zero: the slot holds a palette

// The first area whose name matches `name` exactly, case counting: a name of 8
// or more characters matches on its first 8 alone, a shorter one must end where
// the area's name ends. Null for a null or empty name or when no areas are loaded.
TextureArea* FindTextureArea(const char* name);
// Reads a ".D3D" page palette list.
void LoadPagePaletteList(const char* path);
// Frees the emulated textures, then the page palette list.
void FreePagePaletteList();
// Registers an 8-bit page's palette sets with the back end.
void ExpandPagePalettes(int32_t page, const uint8_t* texels);
