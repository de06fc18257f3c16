#include "engine/d3d/texmem.h"

#include "engine/d3d/d3dglide.h"
#include "engine/d3d/device.h"

D3DTexturePage D3DTexturePages[D3D_TEXTURE_PAGES] = {};
EmulatedTexture* EmulatedTextureSets = nullptr;
PALETTEENTRY SharedPalette[256] = {};
int32_t CurrentPaletteId = -1;
int32_t TexelFormat[8] = {};
uint16_t TexelConversionTable[65536] = {};

int32_t MaskBitLoss(uint32_t mask) {
  if (mask == 0) return 8;
  while ((mask & 1u) == 0) mask >>= 1;
  int32_t run = 0;
  while ((mask & 1u) != 0) {
    mask >>= 1;
    ++run;
  }
  return 8 - run;
}

int32_t MaskBitShift(uint32_t mask) {
  if (mask == 0) return 0;
  int32_t shift = 0;
  while ((mask & 1u) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

void BuildTexelConversionTable() {
  const DDPIXELFORMAT format = D3DInfo != nullptr ? D3DInfo->format16 : DDPIXELFORMAT{};
  TexelFormat[0] = MaskBitLoss(format.dwRBitMask);
  TexelFormat[1] = MaskBitShift(format.dwRBitMask);
  TexelFormat[2] = MaskBitLoss(format.dwGBitMask);
  TexelFormat[3] = MaskBitShift(format.dwGBitMask);
  TexelFormat[4] = MaskBitLoss(format.dwBBitMask);
  TexelFormat[5] = MaskBitShift(format.dwBBitMask);
  const bool alpha = (format.dwFlags & DDPF_ALPHAPIXELS) != 0 && format.dwRGBAlphaBitMask != 0;
  TexelFormat[6] = alpha ? MaskBitLoss(format.dwRGBAlphaBitMask) : 32;  // 32: no alpha bits
  TexelFormat[7] = alpha ? MaskBitShift(format.dwRGBAlphaBitMask) : 0;
  for (uint32_t i = 0; i < 65536; ++i) {
    const uint32_t red8 = ((i >> 10) & 0x1F) * 8, green8 = ((i >> 5) & 0x1F) * 8, blue8 = (i & 0x1F) * 8;
    const uint32_t alpha8 = (i & 0x8000) != 0 ? 255 : 0;
    uint32_t texel = (red8 >> TexelFormat[0]) << TexelFormat[1] | (green8 >> TexelFormat[2]) << TexelFormat[3] |
                     (blue8 >> TexelFormat[4]) << TexelFormat[5];
    if (alpha) texel |= (alpha8 >> TexelFormat[6]) << TexelFormat[7];
    TexelConversionTable[i] = static_cast<uint16_t>(texel);
  }
}

int32_t CreateTexturePages() {
  BuildTexelConversionTable();
  // not built yet
  return 1;
}

void ReleaseTexturePages() {
  // not built yet
  ReleaseEmulatedTextureSets();
}

void ReleaseEmulatedTextureSets() {
  // not built yet
  EmulatedTextureSets = nullptr;
  CurrentPaletteId = -1;
}

int32_t FindEmulatedTexture(uint32_t key, EmulatedTexture** set) {
  if (!EightBitEmulated) return 0;
  for (EmulatedTexture* s = EmulatedTextureSets; s != nullptr; s = s->nextSet) {
    if (s->key == key) {
      if (set != nullptr) *set = s;
      return 1;
    }
  }
  return 0;
}

int32_t CreateEmulatedTexture(uint32_t, const uint8_t*, int32_t, const uint32_t*) {
  // not built yet
  return 1;
}

int32_t AddEmulatedTextureVariant(EmulatedTexture*, const uint8_t*, int32_t, const uint32_t*) {
  // not built yet
  return 1;
}

void ReconvertEmulatedTexture(EmulatedTexture*, const uint8_t*) {
  // not built yet
}

void CopyToCurrentVariant(EmulatedTexture*, const uint16_t*) {
  // not built yet
}

void BindEmulatedPage(int32_t) {
  // not built yet
}

namespace d3d {

FxU32 grTexMinAddress(GrChipID_t) { return 0; }

FxU32 grTexMaxAddress(GrChipID_t tmu) { return tmu == GR_TMU0 ? 0x1FFFF8u : 0; }

void grTexSource(GrChipID_t, FxU32, FxU32, GrTexInfo*) {
  // not built yet
}

void grTexDownloadMipMap(GrChipID_t, FxU32, FxU32, GrTexInfo*) {
  // not built yet
}

void grTexDownloadTable(GrChipID_t, GrTexTable_t, void*) {
  // not built yet
}

}  // namespace d3d
