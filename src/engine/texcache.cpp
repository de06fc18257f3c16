#include "engine/texcache.h"

// not built yet
TexturePage TexturePages[TEXTURE_PAGE_COUNT] = {};

// not built yet
void InitTextureCache() {}

// not built yet
void UpdateTextureCache() {}

// not built yet
void Download8BitPagePair(int32_t, const uint8_t*, const uint8_t*) {}

// not built yet
void Download16BitPage(int32_t, const uint16_t*) {}

// not built yet
void RefreshTexturePage(int32_t, const void*) {}
