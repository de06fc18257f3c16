// Emulated texture memory on the Direct3D back end: 2 MB of Glide texture
// addresses cut into 32 pages of 64 KB, each page one 256 x 256 texture
// surface; the shared palette of real 8-bit pages; ready 16-bit copies of 8-bit
// textures, one per palette, for devices without palettised textures; and the
// table from the game's 1-5-5-5 texels to the device's 16-bit layout.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/glide.h"
#include "platform/display/ddraw.h"

constexpr int32_t D3D_TEXTURE_PAGES = 32;
constexpr int32_t D3D_TEXTURE_PAGE_BYTES = 65536;

struct EmulatedTexture {
  uint32_t key;            // the game's texture page number
  int32_t paletteId;
  const uint32_t* palette; // 256 x 0x00RRGGBB, owned by the caller
  IDirectDrawSurface4* surface;
  IDirect3DTexture2* texture;
  EmulatedTexture* nextVariant;
  EmulatedTexture* nextSet;  // head nodes only
};

struct D3DTexturePage {
  IDirectDrawSurface4* surface;
  IDirect3DTexture2* texture;
  IDirectDrawPalette* palette;  // real 8-bit pages only
  int32_t format;               // 8, 16, -1 released; 0 at load
  int32_t emulated;             // 1: shows an emulated set
  int32_t variantPaletteId;     // -1: none bound yet
  EmulatedTexture* set;
  IDirect3DTexture2* variantTexture;
};

extern D3DTexturePage D3DTexturePages[D3D_TEXTURE_PAGES];
extern EmulatedTexture* EmulatedTextureSets;  // newest first
extern PALETTEENTRY SharedPalette[256];       // the palette of real 8-bit pages
extern int32_t CurrentPaletteId;              // -1 at load
extern int32_t TexelFormat[8];                // loss, shift of red, green, blue, alpha
extern uint16_t TexelConversionTable[65536];  // 1-5-5-5 to the device's format16

// Window opening: the conversion table, then 16 pairs of 8-bit pages; 1 or 0.
int32_t CreateTexturePages();
// Window closing: every emulated set, then every page.
void ReleaseTexturePages();
// Releases every emulated set (traced); CurrentPaletteId becomes -1, and no
// page shows a set any more.
void ReleaseEmulatedTextureSets();

// The pages of one even page p: p and p + 1 become 8-bit pages; 1 or 0.
int32_t PrepareEightBitPagePair(int32_t page);
// Even page p becomes a 16-bit page (p + 1 is released unless 8-bit textures
// are emulated); 1 or 0.
int32_t PrepareSixteenBitPage(int32_t page);
// Lets go of the page's surface, texture and palette.
void ReleaseTexturePage(int32_t page);
// Gives a real 8-bit page the shared palette; 1 (also when there is nothing to do) or 0.
int32_t AttachPagePalette(int32_t page);
// Copies 256 x 256 8-bit texels into the page; 1 or 0.
int32_t LoadEightBitPage(const uint8_t* texels, int32_t page);
// Copies 256 x 256 1-5-5-5 texels into the page, converted to the device's layout; 1 or 0.
int32_t LoadSixteenBitPage(const uint16_t* texels, int32_t page);
// The surface's texture interface (null for a null surface or a failure; traced).
IDirect3DTexture2* GetDirect3DTexture2Interface(IDirectDrawSurface4* surface);

// 0 when 8-bit textures are not emulated; else the set registered for `key`.
int32_t FindEmulatedTexture(uint32_t key, EmulatedTexture** set);
int32_t CreateEmulatedTexture(uint32_t key, const uint8_t* texels, int32_t palette_id, const uint32_t* palette);
int32_t AddEmulatedTextureVariant(EmulatedTexture* set, const uint8_t* texels, int32_t palette_id,
                                  const uint32_t* palette);
// Converts new 8-bit texels into every copy of the set, each through its own palette.
void ReconvertEmulatedTexture(EmulatedTexture* set, const uint8_t* texels);
// Copies finished device texels into the copies of the current palette.
void CopyToCurrentVariant(EmulatedTexture* set, const uint16_t* pixels);
// Binds the copy of a marked page for CurrentPaletteId (the flush); a page
// without a set binds no texture.
void BindEmulatedPage(int32_t page);
// Makes the node's 16-bit surface and its texture interface; 1 or 0.
int32_t CreateEmulatedSurface(EmulatedTexture* node);
// 256 x 256 palette indices to device texels through `palette` (256 x
// 0x00RRGGBB), rows `pitch` bytes apart; no alpha bits are set.
void ConvertPalettedTexels(const uint8_t* texels, const uint32_t* palette, uint8_t* destination, int32_t pitch);
void CopyTexelRow(uint8_t* destination, const uint8_t* source, size_t bytes);

void BuildTexelConversionTable();
// Red, green and blue (0..255 each) as one pixel of `layout`: the loss and
// the shift of red, green and blue, in TexelFormat's order. No alpha bits.
uint32_t PackTexel(uint32_t red, uint32_t green, uint32_t blue, const int32_t* layout);
// The same in the device's 16-bit texel layout (TexelFormat).
uint32_t PackDeviceTexel(uint32_t red, uint32_t green, uint32_t blue);
