/*
 * Steers each request by two globals: BackEndActive says whether there is anything to call,
 * BackEndKind whether it goes through GlideTable or takes the Direct3D route. A frame-buffer lock
 * is taken, described by its pixel layout, shifted by MoveLockToWindow where the window covers
 * only part of the desktop, and then unlocked. Emulated 8-bit textures are registered under a key
 * first; a download then only ties a texture page to that key's set, and a palette download only
 * changes CurrentPaletteId. Triangles still waiting in batches are flushed before texture or
 * palette state changes under them.
 */
#include "engine/glidewrap.h"

#include "engine/backend3d.h"
#include "engine/d3d/batching.h"
#include "engine/d3d/d3dglide.h"
#include "engine/d3d/device.h"
#include "engine/d3d/texmem.h"
#include "platform/display/pixelformat.h"

TextureFormatInfo TextureFormat = {};
int32_t GlideWindowOrigin = 0;

static bool Direct3DRuns() { return BackEndKind == DEVICE3D_DIRECT3D; }

void StartGlide() {
  if (BackEndActive) GlideTable.grGlideInit();
}

void StopGlide() {
  if (!BackEndActive) return;
  // The window closes while the library is still up; the shutdown that follows ends the library
  // itself.
  GlideTable.grSstWinClose();
  GlideTable.grGlideShutdown();
}

int32_t QueryGlideHardware(GrHwConfiguration* config) {
  return BackEndActive ? GlideTable.grSstQueryHardware(config) : 0;
}

int32_t OpenGlideWindow(WindowHandle window, int32_t resolution, int32_t refresh, int32_t colour_format,
                        int32_t origin, int32_t colour_buffers, int32_t aux_buffers) {
  if (!BackEndActive) return 0;
  // Stored before the open call and whatever its result, because write locks under Glide must
  // address rows from the same origin as the window.
  GlideWindowOrigin = origin;
  return GlideTable.grSstWinOpen(window, resolution, refresh, colour_format, origin, colour_buffers, aux_buffers);
}

void CloseGlideWindow() {
  if (BackEndActive) GlideTable.grSstWinClose();
}

int32_t ControlGlideWindow(int32_t code) {
  return BackEndActive ? GlideTable.grSstControl(static_cast<FxU32>(code)) : 1;
}

// Takes over the lock's address, stride, mode and origin. The size field stays the caller's, and
// the layout bytes are left to SetLockLayout.
static void CopyLockRecord(const GrLfbInfo_t& from, FrameBufferLock* to) {
  to->pointer = from.lfbPtr;
  to->stride = from.strideInBytes;
  to->writeMode = from.writeMode;
  to->origin = from.origin;
}

// Turns channel masks into the two numbers a pixel writer needs: an 8-bit value goes in as (value
// >> loss) << shift. The 5-6-5 green mask 0x07E0 gives loss 2 and shift 5, so green 200 becomes 50
// and then 1600, or 0x0640.
static void SetLockLayout(FrameBufferLock* lock, uint32_t bits, uint32_t red, uint32_t green, uint32_t blue) {
  lock->bitsPerPixel = static_cast<uint8_t>(bits & 0xFF);
  lock->redLoss = static_cast<uint8_t>(ChannelLoss(red));
  lock->greenLoss = static_cast<uint8_t>(ChannelLoss(green));
  lock->blueLoss = static_cast<uint8_t>(ChannelLoss(blue));
  lock->redShift = static_cast<uint8_t>(ChannelShift(red));
  lock->greenShift = static_cast<uint8_t>(ChannelShift(green));
  lock->blueShift = static_cast<uint8_t>(ChannelShift(blue));
}

int32_t LockFrameBuffer(int32_t buffer, FrameBufferLock* lock, GrLock_t type) {
  if (!BackEndActive || lock == nullptr) return 0;
  // Zeroed because the Glide path copies this record out even when the lock fails; fields the call
  // leaves alone then read as null and zero.
  GrLfbInfo_t info{};
  info.size = lock->size;
  if (!Direct3DRuns()) {
    // Whoever reads wants the rows top first; writes follow the window's origin.
    const bool reading = type == GR_LFB_READ_ONLY;
    FxBool result = GlideTable.grLfbLock(type, buffer, reading ? GR_LFBWRITEMODE_ANY : GR_LFBWRITEMODE_565,
                                         reading ? GR_ORIGIN_UPPER_LEFT : GlideWindowOrigin, FXFALSE, &info);
    CopyLockRecord(info, lock);
    SetLockLayout(lock, 16, 0xF800, 0x07E0, 0x001F);  // a Glide frame buffer is 5-6-5
    return result;
  }
  // On this path a failed lock returns before the caller's record is touched.
  if (d3d::grLfbLock(type, buffer, GR_LFBWRITEMODE_565, GR_ORIGIN_UPPER_LEFT, FXFALSE, &info) != FXTRUE) return 0;
  CopyLockRecord(info, lock);
  // The pixel layout is asked of the surface that was locked: the primary one for the front
  // buffer, the render surface for any other buffer number.
  IDirectDrawSurface4* surface = buffer == GR_BUFFER_FRONTBUFFER ? D3DPrimarySurface : D3DRenderSurface;
  DDPIXELFORMAT format{};
  format.dwSize = sizeof format;
  // The lock is already held here, so it must be given back before reporting failure. The caller's
  // record then still has the old pointer, which may not be used after a 0.
  if (surface == nullptr || !Succeeded(surface->GetPixelFormat(&format))) {
    d3d::grLfbUnlock(type, buffer);
    return 0;
  }
  SetLockLayout(lock, format.dwRGBBitCount, format.dwRBitMask, format.dwGBitMask, format.dwBBitMask);
  return 1;
}

// In a window the Direct3D front buffer is the whole desktop: the screen is the
// part under the window's client area, which must lie wholly on the desktop.
int32_t MoveLockToWindow(FrameBufferLock* lock, int32_t width, int32_t height) {
  if (!Direct3DRuns() || lock == nullptr || D3DFullScreen || D3DPrimarySurface == nullptr || lock->pointer == nullptr)
    return 1;
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  // The window's place as the display layer sees it when it shows the window.
  POINT origin{0, 0};
  if (!Succeeded(D3DPrimarySurface->GetSurfaceDesc(&desc)) || !DDClientToScreen(D3DWindow, &origin)) return 0;
  const int32_t x = origin.x, y = origin.y;
  // The sums are made in 64 bits so that a large width or height cannot wrap. On a desktop 1024
  // wide, a 640-wide area fits at x = 384 (exactly 1024) but is turned down at x = 385.
  if (x < 0 || y < 0 || static_cast<int64_t>(x) + width > desc.dwWidth ||
      static_cast<int64_t>(y) + height > desc.dwHeight)
    return 0;
  // Byte arithmetic, since stride is in bytes and may exceed the visible row. At 16 bits with
  // stride 2048, the point (10, 20) lies 20 * 2048 + 10 * 2 = 40980 bytes in.
  lock->pointer = static_cast<uint8_t*>(lock->pointer) + static_cast<size_t>(y) * lock->stride +
                  static_cast<size_t>(x) * (lock->bitsPerPixel / 8);
  return 1;
}

int32_t UnlockFrameBuffer(int32_t buffer, GrLock_t type) {
  return BackEndActive ? GlideTable.grLfbUnlock(type, buffer) : 0;
}

int32_t RegisterEmulatedTexture(uint32_t key, const uint8_t* texels, int32_t palette_id, const uint32_t* palette) {
  if (!Direct3DRuns() || !EightBitEmulated) return 1;
  EmulatedTexture* set = nullptr;
  // A key that already has a set gets this palette's copy added to it; an unknown key starts a new
  // set.
  if (FindEmulatedTexture(key, &set)) return AddEmulatedTextureVariant(set, texels, palette_id, palette);
  return CreateEmulatedTexture(key, texels, palette_id, palette);
}

void FreeEmulatedTextures() {
  if (Direct3DRuns()) ReleaseEmulatedTextureSets();
}

// What both texture downloads do first: nothing without a back end, the call
// through the table under Glide. False when the Direct3D path goes on.
static bool DownloadDoneOrGlide(GrChipID_t tmu, FxU32 start_address, FxU32 even_odd, GrTexInfo* info) {
  if (!BackEndActive || info == nullptr) return true;
  if (!Direct3DRuns()) {
    GlideTable.grTexDownloadMipMap(tmu, start_address, even_odd, info);
    return true;
  }
  // Batched triangles refer to texture memory as it is now. They must be drawn before the caller
  // changes a page, or they would appear with the new texels.
  FlushTriangleBatches();
  return false;
}

void DownloadTextureMipMap(GrChipID_t tmu, FxU32 start_address, FxU32 even_odd, GrTexInfo* info, uint32_t key) {
  if (DownloadDoneOrGlide(tmu, start_address, even_odd, info)) return;
  if (!EightBitEmulated || info->format != GR_TEXFMT_P_8) {
    d3d::grTexDownloadMipMap(tmu, start_address, even_odd, info);
    return;
  }
  // The page shows the key's ready copies; no texels are converted here.
  EmulatedTexture* set = nullptr;
  if (!FindEmulatedTexture(key, &set)) {
    D3DTrace("ERROR: 8Bit texture not marked as emulated");
    return;
  }
  const FxU32 page = start_address / D3D_TEXTURE_PAGE_BYTES;
  // The page number is unsigned, so only the upper bound needs a test. An address beyond the last
  // page changes nothing.
  if (page >= static_cast<FxU32>(D3D_TEXTURE_PAGES)) return;
  D3DTexturePage& p = D3DTexturePages[page];
  p.emulated = 1;
  // Together with the null texture below, this drops whatever copy the page showed for its former
  // set, so that no choice made for another key survives.
  p.variantPaletteId = -1;
  p.set = set;
  p.variantTexture = nullptr;
}

void RedownloadTextureMipMap(GrChipID_t tmu, FxU32 start_address, FxU32 even_odd, GrTexInfo* info, uint32_t key) {
  if (DownloadDoneOrGlide(tmu, start_address, even_odd, info)) return;
  EmulatedTexture* set = nullptr;
  // Unlike the first download, an unknown key is no error here: the texels then go through the
  // ordinary Direct3D download. For a known key, info->data must hold the new 8-bit texels.
  if (info->format == GR_TEXFMT_P_8 && FindEmulatedTexture(key, &set)) {
    ReconvertEmulatedTexture(set, static_cast<const uint8_t*>(info->data));
    return;
  }
  d3d::grTexDownloadMipMap(tmu, start_address, even_odd, info);
}

void DownloadTexturePalette(GrChipID_t tmu, GrTexTable_t type, const uint32_t* palette, int32_t palette_id) {
  if (!BackEndActive) return;
  void* data = const_cast<uint32_t*>(palette);
  if (!Direct3DRuns()) {
    GlideTable.grTexDownloadTable(tmu, type, data);
    return;
  }
  // The flush comes before the palette number changes, so that triangles queued under the old
  // palette are drawn with it.
  FlushTriangleBatches();
  CurrentPaletteId = palette_id;
  // Emulated textures are already converted to 16 bits, so the device needs no palette table; the
  // number set above is enough.
  if (!EightBitEmulated) d3d::grTexDownloadTable(tmu, type, data);
}

void GetTextureFormatInfo(TextureFormatInfo* info) {
  if (!BackEndActive || info == nullptr) return;
  if (!Direct3DRuns()) {
    // The 1-5-5-5 layout: five bits a colour, so loss 3 each, with red from bit 10, green from bit
    // 5 and blue from bit 0. Full red 255 becomes 31 << 10 = 0x7C00.
    info->redLoss = 3;
    info->redShift = 10;
    info->greenLoss = 3;
    info->greenShift = 5;
    info->blueLoss = 3;
    info->blueShift = 0;
    info->eightBitEmulated = 0;
    info->capabilityBits = 0xFFFFFFFFu;
    info->convertTable = nullptr;
    return;
  }
  info->redLoss = TexelFormat[0];
  info->redShift = TexelFormat[1];
  info->greenLoss = TexelFormat[2];
  info->greenShift = TexelFormat[3];
  info->blueLoss = TexelFormat[4];
  info->blueShift = TexelFormat[5];
  info->alphaLoss = TexelFormat[6];
  info->alphaShift = TexelFormat[7];
  info->eightBitEmulated = EightBitEmulated;
  info->capabilityBits = DeviceCapBits;
  info->convertTable = TexelConversionTable;
}

void UpdateEmulatedTexture(uint32_t key, const uint16_t* texels) {
  if (!BackEndActive || !Direct3DRuns()) return;
  // Triangles waiting for the old texels are drawn before the copy is overwritten. A key without a
  // set is passed over silently.
  FlushTriangleBatches();
  EmulatedTexture* set = nullptr;
  if (FindEmulatedTexture(key, &set)) CopyToCurrentVariant(set, texels);
}
