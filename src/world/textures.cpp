#include "world/textures.h"

// not built yet
TextureArea* TextureAreas = nullptr;
uint8_t* TexturePageRam = nullptr;
uint32_t PaletteSlots[PALETTE_SLOT_COUNT][256] = {};
int32_t PaletteSlotLoaded[PALETTE_SLOT_COUNT] = {};

// not built yet
TextureArea* FindTextureArea(const char*) { return nullptr; }

// not built yet
void LoadPagePaletteList(const char*) {}

// not built yet
void FreePagePaletteList() {}

// not built yet
void ExpandPagePalettes(int32_t, const uint8_t*) {}
