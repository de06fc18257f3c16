#include "world/textures.h"

#include <cstring>

// not built yet
TextureArea* TextureAreas = nullptr;
int32_t TextureAreaCount = 0;
uint8_t* TexturePageRam = nullptr;
uint32_t PaletteSlots[PALETTE_SLOT_COUNT][256] = {};
int32_t PaletteSlotLoaded[PALETTE_SLOT_COUNT] = {};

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

// not built yet
void LoadPagePaletteList(const char*) {}

// not built yet
void FreePagePaletteList() {}

// not built yet
void ExpandPagePalettes(int32_t, const uint8_t*) {}
