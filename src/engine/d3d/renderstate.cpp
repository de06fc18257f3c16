#include "engine/d3d/renderstate.h"

#include <algorithm>

#include "engine/d3d/batching.h"
#include "engine/d3d/d3dglide.h"
#include "engine/d3d/device.h"
#include "engine/d3d/texmem.h"
#include "platform/display/pixelformat.h"

int32_t LastBlendPair[2] = {-1, -1};
int32_t LastAlphaCombinePair[2] = {-1, -1};
int32_t LastAlphaTestFunction = -1;
int32_t LastDepthFunction = -1;
int32_t LastDepthMode = -1;
int32_t LastColourCombineOther = -1;
uint32_t AlphaFuncValue = D3DCMP_ALWAYS;
int32_t BlendAlphaOverride = 0;
int32_t ConstantAlphaOverride = 0;
int32_t ColourWritesOff = 0;
int32_t DepthWritesOff = 0;
int32_t FrameBufferLocked = 0;

// What a failed frame-buffer lock hands out (with a stride of 0), so that the
// caller writes somewhere harmless. It holds one row of the widest surface the
// display makes (8192 pixels of 4 bytes): a caller writes whole rows, and a
// 1600-pixel row of 32-bit pixels alone is wider than 4096 bytes.
static uint8_t LockScratch[8192 * 4];

namespace {

constexpr int32_t kClearAttempts = 100;

// The device while the 3D window is open, else null: every state call that
// finds the window closed does nothing and keeps its records.
IDirect3DDevice3* OpenDevice() { return D3DWindowOpen ? D3DDevice : nullptr; }

void SetState(D3DRENDERSTATETYPE state, uint32_t value) { D3DDevice->SetRenderState(state, value); }
void SetStage0(D3DTEXTURESTAGESTATETYPE state, uint32_t value) { D3DDevice->SetTextureStageState(0, state, value); }

// A record of one value: true (and the record updated, the batches flushed)
// when `value` differs from it.
bool Changes(int32_t* record, int32_t value) {
  if (*record == value) return false;
  *record = value;
  FlushTriangleBatches();
  return true;
}

bool PairChanges(int32_t record[2], int32_t first, int32_t second) {
  if (record[0] == first && record[1] == second) return false;
  record[0] = first;
  record[1] = second;
  FlushTriangleBatches();
  return true;
}

void EnableBlend(uint32_t source, uint32_t destination) {
  SetState(D3DRENDERSTATE_SRCBLEND, source);
  SetState(D3DRENDERSTATE_DESTBLEND, destination);
  SetState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
  SetState(D3DRENDERSTATE_ALPHATESTENABLE, 1);
}

void DisableBlend() { SetState(D3DRENDERSTATE_ALPHABLENDENABLE, 0); }

// What a blend call undoes before it sets its own pair.
void UndoBlendOverrides() {
  if (BlendAlphaOverride) {
    SetState(D3DRENDERSTATE_ALPHAFUNC, AlphaFuncValue);
    SetStage0(D3DTSS_COLORARG1, D3DTA_TEXTURE);
    BlendAlphaOverride = 0;
  }
  if (ConstantAlphaOverride) {
    SetStage0(D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    ConstantAlphaOverride = 0;
  }
}

// The rows with a destination factor after a source factor of ONE.
void BlendFromOne(GrAlphaBlendFnc_t destination) {
  if (destination == GR_BLEND_ZERO) {
    DisableBlend();
    return;
  }
  // The searchlights' soft additive mode; without the cap it is drawn additive.
  if (destination == GR_BLEND_ONE_MINUS_SRC_COLOR && (DeviceCapBits & DEVICE_CAP_DEST_INVSRCCOLOR) != 0) {
    EnableBlend(D3DBLEND_ONE, D3DBLEND_INVSRCCOLOR);
    return;
  }
  if (destination == GR_BLEND_ONE || destination == GR_BLEND_ONE_MINUS_SRC_COLOR) {
    if (DeviceCapBits & DEVICE_CAP_DEST_ONE) EnableBlend(D3DBLEND_ONE, D3DBLEND_ONE);
    else DisableBlend();
  }
  // Any other destination sets nothing.
}

// The darkening blend: vertex alpha is 0 on this back end, so the destination
// is scaled by one minus the vertex colour instead.
void DarkenBySourceAlpha() {
  if ((DeviceCapBits & DEVICE_CAP_DEST_SRCALPHA) == 0) {
    DisableBlend();
    return;
  }
  SetStage0(D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  SetState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_LESS);
  BlendAlphaOverride = 1;
  EnableBlend(D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR);
}

// The translucent font: neither vertices nor converted texels carry its alpha,
// so the source alpha comes from the texture factor, constant over the glyph
// as Glide's constant alpha is.
void TranslucentBlend() {
  SetState(D3DRENDERSTATE_TEXTUREFACTOR, TRANSLUCENT_SOURCE_ALPHA << 24);
  SetStage0(D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  SetStage0(D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
  ConstantAlphaOverride = 1;
  EnableBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
}

IDirectDrawSurface4* LockSurfaceOf(GrBuffer_t buffer) {
  if (buffer == GR_BUFFER_FRONTBUFFER) return D3DPrimarySurface;
  if (buffer == GR_BUFFER_BACKBUFFER) return D3DRenderSurface;
  return nullptr;
}

// The windowed picture is never scaled: a larger client area shows it centred
// 1:1, a smaller one its top-left part.
void PresentInWindow() {
  RECT client{};
  if (D3DPrimarySurface == nullptr || !DDGetClientRect(D3DWindow, &client)) return;
  const int32_t cw = client.right, ch = client.bottom;
  RECT source{0, 0, cw, ch};
  RECT target = client;
  if (cw > D3DScreenWidth) {
    source.right = D3DScreenWidth;
    target.left = (cw - D3DScreenWidth) / 2;
    target.right = target.left + D3DScreenWidth;
  }
  if (ch > D3DScreenHeight) {
    source.bottom = D3DScreenHeight;
    target.top = (ch - D3DScreenHeight) / 2;
    target.bottom = target.top + D3DScreenHeight;
  }
  POINT top_left{target.left, target.top}, bottom_right{target.right, target.bottom};
  DDClientToScreen(D3DWindow, &top_left);
  DDClientToScreen(D3DWindow, &bottom_right);
  target = RECT{top_left.x, top_left.y, bottom_right.x, bottom_right.y};
  if (D3DClipper != nullptr) D3DClipper->SetHWnd(0, D3DWindow);
  if (!Succeeded(D3DPrimarySurface->Blt(&target, D3DRenderSurface, &source, 0, nullptr))) RestoreLostSurfaces();
}

}  // namespace

int32_t ClearColourRect(IDirectDrawSurface4* surface, uint32_t colour) {
  if (surface == nullptr) return 1;
  const uint32_t red = (colour >> 16) & 0xFF, green = (colour >> 8) & 0xFF, blue = colour & 0xFF;
  // The fill value is a pixel of the surface itself, so the colour goes
  // through the surface's own layout (the texel layout fits only a 1-5-5-5
  // surface, and black).
  DDPIXELFORMAT format{};
  format.dwSize = sizeof format;
  uint32_t pixel = 0;
  if (Succeeded(surface->GetPixelFormat(&format))) {
    const uint32_t r = format.dwRBitMask, g = format.dwGBitMask, b = format.dwBBitMask;
    const int32_t layout[6] = {ChannelLoss(r), ChannelShift(r), ChannelLoss(g), ChannelShift(g),
                               ChannelLoss(b), ChannelShift(b)};
    pixel = PackTexel(red, green, blue, layout) & (r | g | b);
  } else {
    pixel = PackDeviceTexel(red, green, blue);
  }
  RECT rect{D3DClipRect[0], D3DClipRect[1], D3DClipRect[0] + D3DClipRect[2], D3DClipRect[1] + D3DClipRect[3]};
  if (rect.left >= rect.right || rect.top >= rect.bottom) return 1;  // an empty clip window fills nothing
  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  fx.dwFillColor = pixel;
  for (int32_t attempt = 0; attempt < kClearAttempts; ++attempt) {
    const HRESULT result = surface->Blt(&rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    if (Succeeded(result)) break;
    if (result == DDERR_SURFACELOST) RestoreLostSurfaces();
  }
  return 1;
}

int32_t ClearDepthRect(IDirect3DViewport3* viewport, float depth) {
  if (viewport == nullptr) return 0;
  D3DRECT rect{D3DClipRect[0], D3DClipRect[1], D3DClipRect[0] + D3DClipRect[2], D3DClipRect[1] + D3DClipRect[3]};
  viewport->Clear2(1, &rect, D3DCLEAR_ZBUFFER, 0, depth, 0);
  return 1;
}

void ResetRenderStateRecords() {
  LastBlendPair[0] = LastBlendPair[1] = -1;
  LastAlphaCombinePair[0] = LastAlphaCombinePair[1] = -1;
  LastAlphaTestFunction = -1;
  LastDepthFunction = -1;
  LastDepthMode = -1;
  LastColourCombineOther = -1;
  AlphaFuncValue = D3DCMP_ALWAYS;
  BlendAlphaOverride = 0;
  ConstantAlphaOverride = 0;
  // The new device writes colour and depth, and nothing of it is locked.
  ColourWritesOff = 0;
  DepthWritesOff = 0;
  FrameBufferLocked = 0;
}

namespace d3d {

// --- the state calls ------------------------------------------------------------------

void grAlphaBlendFunction(GrAlphaBlendFnc_t rgb_src, GrAlphaBlendFnc_t rgb_dst, GrAlphaBlendFnc_t,
                          GrAlphaBlendFnc_t) {
  if (OpenDevice() == nullptr || !PairChanges(LastBlendPair, rgb_src, rgb_dst)) return;
  UndoBlendOverrides();
  GrAlphaBlendFnc_t source = rgb_src;
  if (source == GR_BLEND_DST_COLOR) {
    if (DeviceCapBits & DEVICE_CAP_SRC_DESTCOLOR) {
      EnableBlend(D3DBLEND_DESTCOLOR, D3DBLEND_ONE);
      return;
    }
    source = GR_BLEND_ONE;
  }
  if (source == GR_BLEND_ONE) {
    BlendFromOne(rgb_dst);
  } else if (source == GR_BLEND_ZERO) {
    if (rgb_dst == GR_BLEND_ONE_MINUS_SRC_ALPHA) DarkenBySourceAlpha();
    else EnableBlend(D3DBLEND_ZERO, (DeviceCapBits & DEVICE_CAP_DEST_INVSRCCOLOR) ? D3DBLEND_INVSRCCOLOR : D3DBLEND_ONE);
  } else if (source == GR_BLEND_SRC_ALPHA && rgb_dst == GR_BLEND_ONE_MINUS_SRC_ALPHA) {
    TranslucentBlend();
  }
  // Any other pair sets nothing.
}

void grAlphaCombine(GrCombineFunction_t, GrCombineFactor_t, GrCombineLocal_t local, GrCombineOther_t other, FxBool) {
  if (OpenDevice() == nullptr || !PairChanges(LastAlphaCombinePair, local, other)) return;
  SetState(D3DRENDERSTATE_ALPHATESTENABLE, other == GR_COMBINE_OTHER_CONSTANT ? 0 : 1);
}

void grAlphaTestFunction(GrCmpFnc_t function) {
  if (OpenDevice() == nullptr || !Changes(&LastAlphaTestFunction, function)) return;
  // The game inverts texture alpha in its combine and tests GREATER; without
  // that inversion every test but ALWAYS becomes LESS.
  AlphaFuncValue = function == GR_CMP_ALWAYS ? D3DCMP_ALWAYS : D3DCMP_LESS;
  SetState(D3DRENDERSTATE_ALPHAFUNC, AlphaFuncValue);
}

void grAlphaTestReferenceValue(GrAlpha_t value) {
  if (OpenDevice() == nullptr) return;
  SetState(D3DRENDERSTATE_ALPHAREF, value & 0xFFu);
}

void grColorCombine(GrCombineFunction_t, GrCombineFactor_t, GrCombineLocal_t, GrCombineOther_t other, FxBool) {
  if (OpenDevice() == nullptr || !Changes(&LastColourCombineOther, other)) return;
  if (other == GR_COMBINE_OTHER_TEXTURE) {
    SetStage0(D3DTSS_COLOROP, D3DTOP_MODULATE);
    CurrentPage = SavedPage;
    return;
  }
  SetStage0(D3DTSS_COLOROP, D3DTOP_DISABLE);
  if (CurrentPage != UNTEXTURED_BUCKET) {
    SavedPage = CurrentPage;
    CurrentPage = UNTEXTURED_BUCKET;
  }
}

void grColorMask(FxBool rgb, FxBool) { ColourWritesOff = rgb == FXTRUE ? 0 : 1; }

void grCullMode(GrCullMode_t mode) {
  if (OpenDevice() == nullptr) return;
  if (mode == GR_CULL_DISABLE) SetState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  else if (mode == GR_CULL_NEGATIVE) SetState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
  else if (mode == GR_CULL_POSITIVE) SetState(D3DRENDERSTATE_CULLMODE, D3DCULL_CW);
}

void grDepthBufferFunction(GrCmpFnc_t function) {
  if (OpenDevice() == nullptr || !Changes(&LastDepthFunction, function)) return;
  if (function >= GR_CMP_NEVER && function <= GR_CMP_ALWAYS)
    SetState(D3DRENDERSTATE_ZFUNC, static_cast<uint32_t>(function) + 1);
}

void grDepthBufferMode(GrDepthBufferMode_t mode) {
  if (OpenDevice() == nullptr || !Changes(&LastDepthMode, mode)) return;
  // Always a plain z-buffer: the converted depth is not linear in w.
  SetState(D3DRENDERSTATE_ZENABLE, mode == GR_DEPTHBUFFER_DISABLE ? D3DZB_FALSE : D3DZB_TRUE);
}

void grDepthMask(FxBool mask) {
  if (OpenDevice() == nullptr) return;
  FlushTriangleBatches();
  DepthWritesOff = mask == FXTRUE ? 0 : 1;
  SetState(D3DRENDERSTATE_ZWRITEENABLE, DepthWritesOff ? 0 : 1);
}

void grClipWindow(FxU32 min_x, FxU32 min_y, FxU32 max_x, FxU32 max_y) {
  if (OpenDevice() == nullptr) return;
  FlushTriangleBatches();
  // Cut to the render surface, and an inverted window is an empty one: the
  // clears and the device's viewport then never reach outside the surface.
  const int64_t w = D3DScreenWidth, h = D3DScreenHeight;
  const int64_t left = std::min<int64_t>(min_x, w), top = std::min<int64_t>(min_y, h);
  const int64_t right = std::clamp<int64_t>(max_x, left, w), bottom = std::clamp<int64_t>(max_y, top, h);
  D3DClipRect[0] = static_cast<int32_t>(left);
  D3DClipRect[1] = static_cast<int32_t>(top);
  D3DClipRect[2] = static_cast<int32_t>(right - left);
  D3DClipRect[3] = static_cast<int32_t>(bottom - top);
  D3DVIEWPORT2 data{};
  data.dwSize = sizeof data;
  data.dwX = static_cast<uint32_t>(D3DClipRect[0]);
  data.dwY = static_cast<uint32_t>(D3DClipRect[1]);
  data.dwWidth = static_cast<uint32_t>(D3DClipRect[2]);
  data.dwHeight = static_cast<uint32_t>(D3DClipRect[3]);
  data.dvClipX = 0.0f;
  data.dvClipY = 0.0f;
  data.dvClipWidth = static_cast<float>(D3DClipRect[2]);
  data.dvClipHeight = static_cast<float>(D3DClipRect[3]);
  data.dvMinZ = 0.0f;
  data.dvMaxZ = 1.0f;
  if (D3DViewport != nullptr) D3DViewport->SetViewport2(&data);
}

void grTexFilterMode(GrChipID_t, GrTextureFilterMode_t min_filter, GrTextureFilterMode_t mag_filter) {
  if (OpenDevice() == nullptr) return;
  FlushTriangleBatches();
  SetStage0(D3DTSS_MINFILTER, min_filter != GR_TEXTUREFILTER_POINT_SAMPLED ? D3DTFN_LINEAR : D3DTFN_POINT);
  SetStage0(D3DTSS_MAGFILTER, mag_filter != GR_TEXTUREFILTER_POINT_SAMPLED ? D3DTFG_LINEAR : D3DTFG_POINT);
}

// --- clear, swap, frame-buffer lock ---------------------------------------------------------

void grBufferClear(GrColor_t colour, GrAlpha_t, FxU16 depth) {
  if (OpenDevice() == nullptr) return;
  // No flush: the game clears only right after a clip window, which flushed.
  if (!ColourWritesOff) ClearColourRect(D3DRenderSurface, colour & 0xFFFFFFu);
  if (!DepthWritesOff) ClearDepthRect(D3DViewport, depth == 0xFFFF || depth == 0 ? 1.0f : 0.0f);
}

void grBufferSwap(int interval) {
  if (OpenDevice() == nullptr) return;
  FlushTriangleBatches();
  EndD3DScene();
  if (D3DFullScreen) {
    const uint32_t flags = interval != 0 ? DDFLIP_WAIT : DDFLIP_WAIT | DDFLIP_NOVSYNC;
    if (D3DPrimarySurface != nullptr && D3DPrimarySurface->Flip(nullptr, flags) == DDERR_SURFACELOST)
      RestoreLostSurfaces();
  } else {
    PresentInWindow();
  }
  BeginD3DScene();
}

FxBool grLfbLock(GrLock_t, GrBuffer_t buffer, GrLfbWriteMode_t, GrOriginLocation_t, FxBool, GrLfbInfo_t* info) {
  if (OpenDevice() == nullptr || info == nullptr) return FXFALSE;
  FlushTriangleBatches();
  EndD3DScene();
  IDirectDrawSurface4* surface = LockSurfaceOf(buffer);
  if (surface == nullptr) return FXFALSE;
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  if (Succeeded(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) {
    FrameBufferLocked = 1;
    info->lfbPtr = desc.lpSurface;
    info->strideInBytes = static_cast<FxU32>(desc.lPitch);
  } else {
    // Invisible to the caller: every row it writes lands on the scratch row.
    info->lfbPtr = LockScratch;
    info->strideInBytes = 0;
  }
  info->writeMode = GR_LFBWRITEMODE_555;
  info->origin = GR_ORIGIN_UPPER_LEFT;
  return FXTRUE;
}

FxBool grLfbUnlock(GrLock_t, GrBuffer_t buffer) {
  if (OpenDevice() == nullptr) return FXFALSE;
  if (FrameBufferLocked) {
    IDirectDrawSurface4* surface = LockSurfaceOf(buffer);
    if (surface == nullptr) return FXFALSE;
    surface->Unlock(nullptr);
    FrameBufferLocked = 0;
  }
  BeginD3DScene();
  return FXTRUE;
}

// --- calls that do nothing on this back end ---------------------------------------------------

void grAADrawLine(const GrVertex*, const GrVertex*) {}
void grAADrawPoint(const GrVertex*) {}
void grAADrawPolygon(int, const int[], const GrVertex[]) {}
void grAADrawPolygonVertexList(int, const GrVertex[]) {}
void grAADrawTriangle(const GrVertex*, const GrVertex*, const GrVertex*, FxBool, FxBool, FxBool) {}
void grAlphaControlsITRGBLighting(FxBool) {}
void grCheckForRoom(FxI32) {}
void grChromakeyMode(GrChromakeyMode_t) {}
void grChromakeyValue(GrColor_t) {}
void grConstantColorValue(GrColor_t) {}
void grConstantColorValue4(float, float, float, float) {}
void grDisableAllEffects() {}
void grDitherMode(GrDitherMode_t) {}
void grDrawPlanarPolygon(int, const int[], const GrVertex[]) {}
void grDrawPlanarPolygonVertexList(int, const GrVertex[]) {}
void grDrawPoint(const GrVertex*) {}
void grDrawPolygon(int, const int[], const GrVertex[]) {}
void grFogColorValue(GrColor_t) {}
void grFogMode(GrFogMode_t) {}
void grFogTable(const GrFog_t[GR_FOG_TABLE_SIZE]) {}
void grGammaCorrectionValue(float) {}
void grGlideGetState(GrState*) {}
void grGlideSetState(const GrState*) {}
void grGlideShamelessPlug(FxBool) {}
void grHints(GrHint_t, FxU32) {}
void grLfbConstantAlpha(GrAlpha_t) {}
void grLfbConstantDepth(FxU16) {}
void grLfbWriteColorFormat(GrColorFormat_t) {}
void grLfbWriteColorSwizzle(FxBool, FxBool) {}
void grRenderBuffer(GrBuffer_t) {}
void grResetTriStats() {}
void grSplash(float, float, float, float, FxU32) {}
void grSstIdle() {}
void grSstOrigin(GrOriginLocation_t) {}
void grSstPerfStats(GrSstPerfStats_t*) {}
void grSstResetPerfStats() {}
void grSstSelect(int) {}
void grTexClampMode(GrChipID_t, GrTextureClampMode_t, GrTextureClampMode_t) {}
void grTexCombine(GrChipID_t, GrCombineFunction_t, GrCombineFactor_t, GrCombineFunction_t, GrCombineFactor_t,
                  FxBool, FxBool) {}
void grTexCombineFunction(GrChipID_t, GrTextureCombineFnc_t) {}
void grTexDetailControl(GrChipID_t, int, FxU8, float) {}
void grTexDownloadMipMapLevel(GrChipID_t, FxU32, GrLOD_t, GrLOD_t, GrAspectRatio_t, GrTextureFormat_t, FxU32,
                              void*) {}
void grTexDownloadMipMapLevelPartial(GrChipID_t, FxU32, GrLOD_t, GrLOD_t, GrAspectRatio_t, GrTextureFormat_t,
                                     FxU32, void*, int, int) {}
void grTexDownloadTablePartial(GrChipID_t, GrTexTable_t, void*, int, int) {}
void grTexLodBiasValue(GrChipID_t, float) {}
void grTexMipMapMode(GrChipID_t, GrMipMapMode_t, FxBool) {}
void grTexMultibase(GrChipID_t, FxBool) {}
void grTexMultibaseAddress(GrChipID_t, GrTexBaseRange_t, FxU32, FxU32, GrTexInfo*) {}
void grTexNCCTable(GrChipID_t, GrNCCTable_t) {}
void grTriStats(FxU32*, FxU32*) {}
void guAADrawTriangleWithClip(const GrVertex*, const GrVertex*, const GrVertex*) {}
void guAlphaSource(GrAlphaSource_t) {}
void guColorCombineFunction(GrColorCombineFnc_t) {}
void guDrawPolygonVertexListWithClip(int, const GrVertex[]) {}
void guFogGenerateExp(GrFog_t[], float) {}
void guFogGenerateExp2(GrFog_t[], float) {}
void guFogGenerateLinear(GrFog_t[], float, float) {}
void guTexCombineFunction(GrChipID_t, GrTextureCombineFnc_t) {}
void guTexDownloadMipMap(GrMipMapId_t, const void*, const GuNccTable*) {}
void guTexDownloadMipMapLevel(GrMipMapId_t, GrLOD_t, const void**) {}
void guTexMemReset() {}
void guTexSource(GrMipMapId_t) {}

// --- calls that answer a constant ----------------------------------------------------------------

int grBufferNumPending() { return 0; }
FxBool grLfbReadRegion(GrBuffer_t, FxU32, FxU32, FxU32, FxU32, FxU32, void*) { return FXFALSE; }
FxBool grLfbWriteRegion(GrBuffer_t, FxU32, FxU32, GrLfbSrcFmt_t, FxU32, FxU32, FxI32, void*) { return FXTRUE; }
// Window moves and activation need nothing from this back end.
FxBool grSstControl(FxU32) { return FXTRUE; }
FxBool grSstIsBusy() { return FXFALSE; }
FxU32 grSstStatus() { return 0; }
FxBool grSstVRetraceOn() { return FXFALSE; }
FxU32 grSstVideoLine() { return 0; }
FxU32 grTexCalcMemRequired(GrLOD_t, GrLOD_t, GrAspectRatio_t, GrTextureFormat_t) { return 0; }
FxU32 grTexTextureMemRequired(FxU32, GrTexInfo*) { return 0; }
FxBool gu3dfGetInfo(const char*, Gu3dfInfo*) { return FXFALSE; }
FxBool gu3dfLoad(const char*, Gu3dfInfo*) { return FXFALSE; }
int guEncodeRLE16(void*, void*, FxU32, FxU32) { return 0; }
FxU32 guEndianSwapBytes(FxU32) { return 0; }
FxU16 guEndianSwapWords(FxU32) { return 0; }
float guFogTableIndexToW(int) { return 0.0f; }
GrMipMapId_t guTexAllocateMemory(GrChipID_t, FxU8, int, int, GrTextureFormat_t, GrMipMapMode_t, GrLOD_t, GrLOD_t,
                                 GrAspectRatio_t, GrTextureClampMode_t, GrTextureClampMode_t, GrTextureFilterMode_t,
                                 GrTextureFilterMode_t, float, FxBool) {
  return 0;
}
FxBool guTexChangeAttributes(GrMipMapId_t, int, int, GrTextureFormat_t, GrMipMapMode_t, GrLOD_t, GrLOD_t,
                             GrAspectRatio_t, GrTextureClampMode_t, GrTextureClampMode_t, GrTextureFilterMode_t,
                             GrTextureFilterMode_t) {
  return FXFALSE;
}
FxU16* guTexCreateColorMipMap() { return nullptr; }
GrMipMapId_t guTexGetCurrentMipMap(GrChipID_t) { return 0; }
GrMipMapInfo* guTexGetMipMapInfo(GrMipMapId_t) { return nullptr; }
FxU32 guTexMemQueryAvail(GrChipID_t) { return 0; }

}  // namespace d3d
