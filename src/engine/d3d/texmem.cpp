/*
 * Keeps the texture surfaces that stand in for Glide texture memory and fills them from the game's
 * downloads. The Glide calls at the end turn an address into a page number, and a download then
 * goes to a loader that first gives the page a surface of the right kind. For devices without
 * palettised textures a separate list holds sets, each a head node for one key with further copies
 * chained behind it, and BindEmulatedPage picks the copy for CurrentPaletteId. Pages only borrow
 * from those sets, so freeing the sets also clears the pages' pointers. CreateTexturePages must
 * run before texels are packed, because it fills TexelFormat and the conversion table.
 */
#include "engine/d3d/texmem.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/d3d/batching.h"
#include "engine/d3d/d3dglide.h"
#include "engine/d3d/device.h"
#include "platform/display/pixelformat.h"

// All zero at load, so a page that was never made has format 0 and null pointers, and
// ReleaseTexturePage can run on it.
D3DTexturePage D3DTexturePages[D3D_TEXTURE_PAGES] = {};
EmulatedTexture* EmulatedTextureSets = nullptr;
PALETTEENTRY SharedPalette[256] = {};
// Compared with each node's paletteId to choose a copy. Here it is only read, or set back to -1
// when the sets are freed.
int32_t CurrentPaletteId = -1;
int32_t TexelFormat[8] = {};
uint16_t TexelConversionTable[65536] = {};

// An 8-bit channel cut to the 8 - `loss` bits a layout keeps (a layout with
// more bits than 8 takes the byte as its top bits), lowest bit at `shift`.
static uint32_t PlaceChannelBits(uint32_t byte, int32_t loss, int32_t shift) {
  // With loss 3 and shift 11, byte 200 becomes 200 >> 3 = 25, then 25 << 11 = 51200. The sign test
  // is needed because shifting by a negative count is undefined.
  return (loss >= 0 ? byte >> loss : byte << -loss) << shift;
}

// The three fields are simply ORed, so each channel must stay within 0..255. With loss 3 and shift
// 11, a red of 256 would give 32 << 11 = 65536, outside a 16-bit texel.
uint32_t PackTexel(uint32_t red, uint32_t green, uint32_t blue, const int32_t* layout) {
  return PlaceChannelBits(red, layout[0], layout[1]) | PlaceChannelBits(green, layout[2], layout[3]) |
         PlaceChannelBits(blue, layout[4], layout[5]);
}

uint32_t PackDeviceTexel(uint32_t red, uint32_t green, uint32_t blue) {
  return PackTexel(red, green, blue, TexelFormat);
}

void BuildTexelConversionTable() {
  // Without device information the masks are all zero and the alpha flag is clear, so the table is
  // still filled, but for no real layout.
  const DDPIXELFORMAT format = D3DInfo != nullptr ? D3DInfo->format16 : DDPIXELFORMAT{};
  TexelFormat[0] = ChannelLoss(format.dwRBitMask);
  TexelFormat[1] = ChannelShift(format.dwRBitMask);
  TexelFormat[2] = ChannelLoss(format.dwGBitMask);
  TexelFormat[3] = ChannelShift(format.dwGBitMask);
  TexelFormat[4] = ChannelLoss(format.dwBBitMask);
  TexelFormat[5] = ChannelShift(format.dwBBitMask);
  const bool alpha = (format.dwFlags & DDPF_ALPHAPIXELS) != 0 && format.dwRGBAlphaBitMask != 0;
  TexelFormat[6] = alpha ? ChannelLoss(format.dwRGBAlphaBitMask) : 32;  // 32: no alpha bits
  TexelFormat[7] = alpha ? ChannelShift(format.dwRGBAlphaBitMask) : 0;
  for (uint32_t i = 0; i < 65536; ++i) {
    // Multiplying by 8 leaves the low three bits zero, so a full channel of 31 becomes 248, not
    // 255. In a 5-6-5 layout that gives red 248 >> 3 = 31 but green 248 >> 2 = 62 out of 63.
    const uint32_t red8 = ((i >> 10) & 0x1F) * 8, green8 = ((i >> 5) & 0x1F) * 8, blue8 = (i & 0x1F) * 8;
    const uint32_t alpha8 = (i & 0x8000) != 0 ? 255 : 0;
    uint32_t texel = PackDeviceTexel(red8, green8, blue8);
    // The test also keeps the 32 in TexelFormat[6] from being used as a shift count, which would
    // be undefined for a 32-bit value.
    if (alpha) texel |= PlaceChannelBits(alpha8, TexelFormat[6], TexelFormat[7]);
    TexelConversionTable[i] = static_cast<uint16_t>(texel);
  }
}

namespace {

// 256 x 256 texels of one byte are 65536 bytes, exactly D3D_TEXTURE_PAGE_BYTES, which is why a
// 16-bit texture spans two pages.
constexpr int32_t kPageSize = 256;  // texels a side

// Takes the pointer by reference and nulls it, so a second call on the same field does nothing.
template <typename T>
void ReleaseHeld(T*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

// The page no longer shows an emulated copy.
void ForgetVariant(D3DTexturePage& page) {
  // Nothing is released here: the set and its textures belong to the nodes in EmulatedTextureSets,
  // and the page only points at them.
  page.variantPaletteId = -1;
  page.set = nullptr;
  page.variantTexture = nullptr;
}

bool ValidPage(int32_t page) { return page >= 0 && page < D3D_TEXTURE_PAGES; }

// The page of a Glide texture address: an 8-bit texture fills one page, a
// 16-bit one the even page and the odd one after it.
uint32_t PageOfAddress(FxU32 address, GrTextureFormat_t format) {
  // Address 0x30000 (196608) is page 3 for an 8-bit texture. For any other format it is 196608 /
  // 131072 = 1, times 2, so page 2.
  return format == GR_TEXFMT_P_8 ? address / D3D_TEXTURE_PAGE_BYTES : address / (2 * D3D_TEXTURE_PAGE_BYTES) * 2;
}

IDirectDrawSurface4* CreateTextureSurface(const DDPIXELFORMAT& format) {
  if (D3DDirectDraw4 == nullptr || D3DInfo == nullptr) return nullptr;
  DDSURFACEDESC2 desc{};
  // DirectDraw checks dwSize to know which version of the structure it was given, so it must be
  // set before the call.
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
  desc.ddsCaps.dwCaps = D3DInfo->textureCaps;
  desc.ddsCaps.dwCaps2 = D3DInfo->textureCaps2;
  desc.dwWidth = desc.dwHeight = kPageSize;
  desc.ddpfPixelFormat = format;
  IDirectDrawSurface4* surface = nullptr;
  if (!Succeeded(D3DDirectDraw4->CreateSurface(&desc, &surface, nullptr))) return nullptr;
  return surface;
}

// A texture surface locked for writing rows of `row_bytes`: its memory and
// pitch, or null (traced with `failure`). The caller unlocks.
uint8_t* LockTexture(IDirectDrawSurface4* surface, size_t row_bytes, const char* failure, int32_t* pitch) {
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  // DDLOCK_WAIT makes the lock retry while the surface is busy instead of failing at once.
  if (surface == nullptr || !Succeeded(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) {
    D3DTrace(failure);
    return nullptr;
  }
  // Never write past a surface smaller than a page.
  if (desc.lpSurface == nullptr || desc.dwWidth < kPageSize || desc.dwHeight < kPageSize || desc.lPitch < 0 ||
      static_cast<size_t>(desc.lPitch) < row_bytes) {
    // The lock itself succeeded here. Since callers unlock only when they get a pointer, it has to
    // be undone before null is returned.
    surface->Unlock(nullptr);
    D3DTrace(failure);
    return nullptr;
  }
  *pitch = desc.lPitch;
  return static_cast<uint8_t*>(desc.lpSurface);
}

// Converts 8-bit texels into one emulated copy through its own palette.
int32_t ConvertIntoNode(EmulatedTexture* node, const uint8_t* texels) {
  int32_t pitch = 0;
  uint8_t* memory = LockTexture(node->surface, kPageSize * sizeof(uint16_t), "Lock(emultexture8) failed", &pitch);
  if (memory == nullptr) return 0;
  // The palette is read through the node's stored pointer at each conversion, so a later
  // conversion picks up colours the caller has changed in place.
  ConvertPalettedTexels(texels, node->palette, memory, pitch);
  node->surface->Unlock(nullptr);
  return 1;
}

// A new node with its surface (nothing on failure, traced).
EmulatedTexture* NewEmulatedNode(uint32_t key, int32_t palette_id, const uint32_t* palette) {
  auto* node = new (std::nothrow) EmulatedTexture{};
  if (node == nullptr) {
    D3DTrace("Out of memory");
    return nullptr;
  }
  // On failure CreateEmulatedSurface leaves no interface held in the node, so deleting the node is
  // enough.
  if (!CreateEmulatedSurface(node)) {
    D3DTrace("CreateEmulatedTexture() failed");
    delete node;
    return nullptr;
  }
  node->key = key;
  node->paletteId = palette_id;
  // Only the pointer is kept. The caller's 256 entries must stay valid for as long as the node may
  // be converted again.
  node->palette = palette;
  return node;
}

// Frees this node only. Whoever walks a list must read nextVariant or nextSet before calling, and
// must unlink the node.
void FreeEmulatedNode(EmulatedTexture* node) {
  ReleaseHeld(node->texture);
  ReleaseHeld(node->surface);
  delete node;
}

}  // namespace

IDirect3DTexture2* GetDirect3DTexture2Interface(IDirectDrawSurface4* surface) {
  D3DTrace("GetDirect3DTexture2Interface()");
  if (surface == nullptr) return nullptr;
  IDirect3DTexture2* texture = nullptr;
  // A successful QueryInterface adds a reference, so the caller must release the returned texture
  // as well as the surface.
  if (!Succeeded(surface->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&texture)))) {
    D3DTrace("QueryInterface(IID_IDirect3DTexture2) failed");
    return nullptr;
  }
  return texture;
}

// --- the pages ---------------------------------------------------------------------------

int32_t CreateTexturePages() {
  BuildTexelConversionTable();
  // Steps by two because the pair function refuses odd pages. If a pair fails, the earlier ones
  // stay in place until ReleaseTexturePages.
  for (int32_t p = 0; p < D3D_TEXTURE_PAGES; p += 2)
    if (!PrepareEightBitPagePair(p)) return 0;
  return 1;
}

void ReleaseTexturePages() {
  ReleaseEmulatedTextureSets();
  for (int32_t p = 0; p < D3D_TEXTURE_PAGES; ++p) ReleaseTexturePage(p);
}

void ReleaseTexturePage(int32_t page) {
  if (!ValidPage(page)) return;
  D3DTexturePage& p = D3DTexturePages[page];
  // -1 means already released. Format 0 passes on purpose: its pointers are null, so the page
  // merely becomes -1.
  if (p.format == -1) return;
  D3DTrace("Releasing texture");
  ReleaseHeld(p.palette);
  ReleaseHeld(p.texture);
  ReleaseHeld(p.surface);
  p.format = -1;
  p.emulated = 0;
  ForgetVariant(p);
}

// Makes `page` a fresh page of `format_bits` with a surface of `format`; 1 or 0.
static int32_t MakePage(int32_t page, const DDPIXELFORMAT& format, int32_t format_bits, int32_t emulated) {
  // The page must already be released, because its old pointers are overwritten below. Both
  // interfaces are obtained before the page is touched, so a failure leaves it in its released
  // state.
  IDirectDrawSurface4* surface = CreateTextureSurface(format);
  if (surface == nullptr) return 0;
  IDirect3DTexture2* texture = GetDirect3DTexture2Interface(surface);
  if (texture == nullptr) {
    surface->Release();
    return 0;
  }
  D3DTexturePage& p = D3DTexturePages[page];
  p.surface = surface;
  p.texture = texture;
  p.format = format_bits;
  p.emulated = emulated;
  ForgetVariant(p);
  return 1;
}

int32_t PrepareEightBitPagePair(int32_t page) {
  if (!ValidPage(page) || (page & 1) != 0 || D3DInfo == nullptr) return 0;
  for (int32_t q = page; q <= page + 1; ++q) {
    // A page that is already 8-bit keeps its surface and texels, so loading page 4 does not
    // disturb what page 5 holds.
    if (D3DTexturePages[q].format == 8) continue;
    ReleaseTexturePage(q);
    // Format 8 records the kind of texels the page stands for, not its surface: when 8-bit
    // textures are emulated the surface is made in format16.
    if (!MakePage(q, EightBitEmulated ? D3DInfo->format16 : D3DInfo->format8, 8, EightBitEmulated)) return 0;
    AttachPagePalette(q);
  }
  return 1;
}

int32_t PrepareSixteenBitPage(int32_t page) {
  if (!ValidPage(page) || (page & 1) != 0 || D3DInfo == nullptr) return 0;
  // Returns before any release, so loading again into a 16-bit page reuses its surface.
  if (D3DTexturePages[page].format == 16) return 1;
  ReleaseTexturePage(page);
  // Emulating devices keep the odd page: it may still show an emulated set.
  if (!EightBitEmulated) ReleaseTexturePage(page + 1);
  return MakePage(page, D3DInfo->format16, 16, 0);
}

int32_t AttachPagePalette(int32_t page) {
  if (!ValidPage(page)) return 0;
  D3DTexturePage& p = D3DTexturePages[page];
  if (EightBitEmulated || p.format != 8) return 1;
  // The palette object is created once and then kept. After a failure the pointer stays null, so
  // the next call tries again.
  if (p.palette == nullptr &&
      (D3DDirectDraw4 == nullptr ||
       !Succeeded(D3DDirectDraw4->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, SharedPalette, &p.palette, nullptr)))) {
    p.palette = nullptr;
    D3DTrace("CreatePalette failed");
    return 0;
  }
  if (p.surface == nullptr || !Succeeded(p.surface->SetPalette(p.palette))) {
    D3DTrace("SetPalette failed");
    return 0;
  }
  // A new palette already has these colours, but one kept from an earlier call may not, so the
  // entries are sent every time.
  if (!Succeeded(p.palette->SetEntries(0, 0, 256, SharedPalette))) {
    D3DTrace("SetEntries failed");
    return 0;
  }
  if (p.texture != nullptr) p.texture->PaletteChanged(0, 256);
  return 1;
}

void CopyTexelRow(uint8_t* destination, const uint8_t* source, size_t bytes) {
  std::memcpy(destination, source, bytes);
}

int32_t LoadEightBitPage(const uint8_t* texels, int32_t page) {
  if (texels == nullptr || !ValidPage(page)) return 0;
  // An even page may turn the whole pair into 8-bit pages. An odd page never converts anything: it
  // must already be 8-bit, so after page 4 became 16-bit on a device with real palettes, page 5 is
  // refused until page 4 is loaded as 8-bit again.
  if ((page & 1) == 0) {
    if (!PrepareEightBitPagePair(page)) return 0;
  } else if (D3DTexturePages[page].format != 8) {
    D3DTrace("Can't load 8bit texture into 16bit page");
    return 0;
  }
  IDirectDrawSurface4* surface = D3DTexturePages[page].surface;
  int32_t pitch = 0;
  uint8_t* memory = LockTexture(surface, kPageSize, "Lock(texture8) failed", &pitch);
  if (memory == nullptr) return 0;
  // Copied row by row because the surface's pitch may be larger than the 256 bytes of a source
  // row.
  for (int32_t y = 0; y < kPageSize; ++y)
    CopyTexelRow(memory + static_cast<size_t>(y) * static_cast<size_t>(pitch), texels + y * kPageSize, kPageSize);
  surface->Unlock(nullptr);
  return 1;
}

int32_t LoadSixteenBitPage(const uint16_t* texels, int32_t page) {
  if (texels == nullptr || !ValidPage(page)) return 0;
  // A page marked emulated keeps its surface, which is already 16-bit.
  if (!D3DTexturePages[page].emulated && !PrepareSixteenBitPage(page)) return 0;
  // An odd page gets this far only when it is marked emulated, since PrepareSixteenBitPage refuses
  // odd numbers.
  IDirectDrawSurface4* surface = D3DTexturePages[page].surface;
  int32_t pitch = 0;
  uint8_t* memory = LockTexture(surface, kPageSize * sizeof(uint16_t), "Lock(texture16) failed", &pitch);
  if (memory == nullptr) return 0;
  // Each row is converted in this local buffer, so the game's texels stay unchanged and the
  // surface receives only finished texels.
  uint16_t row[kPageSize];
  for (int32_t y = 0; y < kPageSize; ++y) {
    std::memcpy(row, texels + y * kPageSize, sizeof row);
    for (uint16_t& texel : row) texel = TexelConversionTable[texel];
    CopyTexelRow(memory + static_cast<size_t>(y) * static_cast<size_t>(pitch), reinterpret_cast<const uint8_t*>(row),
                 sizeof row);
  }
  surface->Unlock(nullptr);
  return 1;
}

// --- emulated 8-bit textures ---------------------------------------------------------------

void ConvertPalettedTexels(const uint8_t* texels, const uint32_t* palette, uint8_t* destination, int32_t pitch) {
  // The palette as device texels once, then one look-up per texel.
  uint16_t colours[256];
  for (int i = 0; i < 256; ++i) {
    const uint32_t e = palette[i];
    // Entry 0x00FF8000 splits into red 255, green 128 and blue 0. In a 5-6-5 layout that packs to
    // 31 << 11 | 32 << 5 = 0xFC00.
    colours[i] = static_cast<uint16_t>(PackDeviceTexel((e >> 16) & 0xFF, (e >> 8) & 0xFF, e & 0xFF));
  }
  uint16_t row[kPageSize];
  for (int32_t y = 0; y < kPageSize; ++y) {
    const uint8_t* source = texels + y * kPageSize;
    for (int32_t x = 0; x < kPageSize; ++x) row[x] = colours[source[x]];
    CopyTexelRow(destination + static_cast<size_t>(y) * static_cast<size_t>(pitch),
                 reinterpret_cast<const uint8_t*>(row), sizeof row);
  }
}

int32_t CreateEmulatedSurface(EmulatedTexture* node) {
  if (node == nullptr || D3DInfo == nullptr) return 0;
  node->surface = CreateTextureSurface(D3DInfo->format16);
  if (node->surface == nullptr) {
    D3DTrace("CreateEmulatedSurface() failed");
    return 0;
  }
  node->texture = GetDirect3DTexture2Interface(node->surface);
  if (node->texture == nullptr) {
    // Also nulls the field, so the node never keeps a surface without its texture interface.
    ReleaseHeld(node->surface);
    D3DTrace("CreateEmulatedSurface() failed (2)");
    return 0;
  }
  return 1;
}

void ReleaseEmulatedTextureSets() {
  for (EmulatedTexture* set = EmulatedTextureSets; set != nullptr;) {
    D3DTrace("Releasing emulated texture set");
    // Frees the chained copies first and the head last, because the head holds the links to both
    // the chain and the next set.
    for (EmulatedTexture* variant = set->nextVariant; variant != nullptr;) {
      D3DTrace("Releasing emulated texture");
      EmulatedTexture* next = variant->nextVariant;
      FreeEmulatedNode(variant);
      variant = next;
    }
    // The global list moves on before the head is freed, so it never points at a freed node.
    EmulatedTextureSets = set->nextSet;
    FreeEmulatedNode(set);
    set = EmulatedTextureSets;
  }
  EmulatedTextureSets = nullptr;
  CurrentPaletteId = -1;
  // A page that showed one of the freed sets now shows none (it draws
  // untextured) instead of reading freed memory at the next flush.
  for (D3DTexturePage& page : D3DTexturePages) {
    if (page.set != nullptr) ForgetVariant(page);
  }
}

int32_t FindEmulatedTexture(uint32_t key, EmulatedTexture** set) {
  if (!EightBitEmulated) return 0;
  for (EmulatedTexture* s = EmulatedTextureSets; s != nullptr; s = s->nextSet) {
    // New sets go to the front and duplicates are not refused, so if a key was registered twice
    // the newest set is found. On a miss, *set is left as it was.
    if (s->key == key) {
      if (set != nullptr) *set = s;
      return 1;
    }
  }
  return 0;
}

int32_t CreateEmulatedTexture(uint32_t key, const uint8_t* texels, int32_t palette_id, const uint32_t* palette) {
  if (texels == nullptr || palette == nullptr) return 0;
  EmulatedTexture* node = NewEmulatedNode(key, palette_id, palette);
  if (node == nullptr) return 0;
  // The set is linked before its texels are converted, so after a failed lock the call returns 0
  // although FindEmulatedTexture can find the set.
  node->nextSet = EmulatedTextureSets;
  EmulatedTextureSets = node;
  // A copy that fails to lock stays in its set with blank texels.
  return ConvertIntoNode(node, texels);
}

int32_t AddEmulatedTextureVariant(EmulatedTexture* set, const uint8_t* texels, int32_t palette_id,
                                  const uint32_t* palette) {
  if (set == nullptr || texels == nullptr || palette == nullptr) return 0;
  // Copies are added at the tail, so the head stays the first one made. BindEmulatedPage falls
  // back to that one.
  EmulatedTexture* last = set;
  while (last->nextVariant != nullptr) last = last->nextVariant;
  EmulatedTexture* node = NewEmulatedNode(set->key, palette_id, palette);
  if (node == nullptr) return 0;
  last->nextVariant = node;
  // A page showing this set may have settled on another copy for want of
  // this palette's: it looks again at its next bind.
  for (D3DTexturePage& page : D3DTexturePages) {
    if (page.set == set) page.variantPaletteId = -1;
  }
  return ConvertIntoNode(node, texels);
}

void ReconvertEmulatedTexture(EmulatedTexture* set, const uint8_t* texels) {
  if (texels == nullptr) return;
  // A copy whose surface cannot be locked is skipped and the others are still converted. A null
  // set does nothing.
  for (EmulatedTexture* node = set; node != nullptr; node = node->nextVariant) ConvertIntoNode(node, texels);
}

void CopyToCurrentVariant(EmulatedTexture* set, const uint16_t* pixels) {
  if (pixels == nullptr) return;
  const size_t row_bytes = kPageSize * sizeof(uint16_t);
  for (EmulatedTexture* node = set; node != nullptr; node = node->nextVariant) {
    // The pixels already carry one palette's colours, so copies made for other palettes must not
    // receive them.
    if (node->paletteId != CurrentPaletteId) continue;
    int32_t pitch = 0;
    uint8_t* memory = LockTexture(node->surface, row_bytes, "Lock(emultexture8) failed", &pitch);
    if (memory == nullptr) continue;
    for (int32_t y = 0; y < kPageSize; ++y)
      CopyTexelRow(memory + static_cast<size_t>(y) * static_cast<size_t>(pitch),
                   reinterpret_cast<const uint8_t*>(pixels + y * kPageSize), row_bytes);
    node->surface->Unlock(nullptr);
  }
}

void BindEmulatedPage(int32_t page) {
  if (!ValidPage(page) || D3DDevice == nullptr) return;
  D3DTexturePage& p = D3DTexturePages[page];
  // Without a set the page shows nothing, not the texture of the bucket before it.
  if (p.set == nullptr) {
    D3DDevice->SetTexture(0, nullptr);
    return;
  }
  // The chain is walked only when the palette has changed since the last bind. A stored -1 forces
  // the walk for every palette id other than -1.
  if (p.variantPaletteId != CurrentPaletteId) {
    p.variantTexture = nullptr;
    for (EmulatedTexture* node = p.set; node != nullptr; node = node->nextVariant) {
      if (node->paletteId == CurrentPaletteId) {
        // Borrowed without taking a reference, which is why ReleaseEmulatedTextureSets has to
        // clear the pages.
        p.variantTexture = node->texture;
        break;
      }
    }
    if (p.variantTexture == nullptr) {
      char text[64];
      std::snprintf(text, sizeof text, "Palette %d not found (%d)", static_cast<int>(CurrentPaletteId),
                    static_cast<int>(p.set->key));
      D3DTrace(text);
      // Falls back to the head's colours, so the page is still drawn with a texture.
      p.variantTexture = p.set->texture;
    }
    // Recorded even after the fallback, so a missing palette is searched for and traced once, not
    // at each bind. AddEmulatedTextureVariant resets it when a new copy might match.
    p.variantPaletteId = CurrentPaletteId;
  }
  D3DDevice->SetTexture(0, p.variantTexture);
}

namespace d3d {

FxU32 grTexMinAddress(GrChipID_t) { return 0; }

// 0x1FFFF8 is 2 MB less 8 bytes. As an 8-bit address it falls in page 31, the last one, while
// 0x200000 would give page 32, which is refused. The other texture units report no memory.
FxU32 grTexMaxAddress(GrChipID_t tmu) { return tmu == GR_TMU0 ? 0x1FFFF8u : 0; }

void grTexSource(GrChipID_t, FxU32 start_address, FxU32, GrTexInfo* info) {
  if (!D3DWindowOpen || info == nullptr) return;
  const uint32_t page = PageOfAddress(start_address, info->format);
  if (page >= static_cast<uint32_t>(D3D_TEXTURE_PAGES)) {
    D3DTrace("ERROR: Invalid texture source address");
    return;
  }
  // No flush: the page only chooses the bucket of the triangles to come.
  CurrentPage = static_cast<int32_t>(page);
  SavedPage = CurrentPage;
}

void grTexDownloadMipMap(GrChipID_t, FxU32 start_address, FxU32, GrTexInfo* info) {
  if (!D3DWindowOpen) return;
  // Triangles already queued must be drawn with the page's old texels, so they go out before the
  // load overwrites them.
  FlushTriangleBatches();
  if (info == nullptr) return;
  const uint32_t page = PageOfAddress(start_address, info->format);
  // The loaders read a full 256 x 256 texels from the data, so a texture with a smaller largest
  // level is turned away.
  if (page >= static_cast<uint32_t>(D3D_TEXTURE_PAGES) || info->largeLod != GR_LOD_256) return;
  const int32_t p = static_cast<int32_t>(page);
  if (info->format == GR_TEXFMT_P_8) LoadEightBitPage(static_cast<const uint8_t*>(info->data), p);
  else LoadSixteenBitPage(static_cast<const uint16_t*>(info->data), p);
  // The page shows its own texels now, whatever the load managed.
  D3DTexturePages[p].emulated = 0;
  ForgetVariant(D3DTexturePages[p]);
}

void grTexDownloadTable(GrChipID_t, GrTexTable_t type, void* data) {
  FlushTriangleBatches();
  if (type != GR_TEXTABLE_PALETTE || data == nullptr) return;
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (int i = 0; i < 256; ++i) {
    uint32_t entry = 0;
    // memcpy reads the entry without requiring the game's table to be aligned to four bytes.
    std::memcpy(&entry, bytes + i * 4, 4);
    SharedPalette[i] = PALETTEENTRY{static_cast<uint8_t>(entry >> 16), static_cast<uint8_t>(entry >> 8),
                                    static_cast<uint8_t>(entry), 2};
  }
  // The colours are stored even with no window open. Pages made later get them from SharedPalette
  // through AttachPagePalette.
  if (!D3DWindowOpen || D3DDevice == nullptr) return;
  // Makes Direct3D draw the primitives it has batched itself, so they still use the old palette.
  D3DDevice->SetRenderState(D3DRENDERSTATE_FLUSHBATCH, 0);
  // Every real 8-bit page shows the new colours at once.
  for (D3DTexturePage& page : D3DTexturePages) {
    // 16-bit and emulated pages have no palette object. Emulated copies therefore keep the colours
    // they were converted with until they are converted again.
    if (page.palette == nullptr) continue;
    page.palette->SetEntries(0, 0, 256, SharedPalette);
    if (page.texture != nullptr) page.texture->PaletteChanged(0, 256);
  }
}

}  // namespace d3d
