#include "engine/d3d/renderstate.h"

#include "engine/d3d/batching.h"
#include "engine/d3d/d3dglide.h"
#include "engine/d3d/device.h"

int32_t FrameBufferLocked = 0;

// What a failed frame-buffer lock hands out, so that the caller writes somewhere harmless.
static uint8_t LockScratch[4096];

int32_t ClearColourRect(IDirectDrawSurface4*, uint32_t) {
  // not built yet
  return 1;
}

int32_t ClearDepthRect(IDirect3DViewport3* viewport, float) {
  // not built yet
  return viewport != nullptr ? 1 : 0;
}

void ResetRenderStateRecords() {
  // not built yet
}

namespace d3d {

// --- the state calls ------------------------------------------------------------------

void grAlphaBlendFunction(GrAlphaBlendFnc_t, GrAlphaBlendFnc_t, GrAlphaBlendFnc_t, GrAlphaBlendFnc_t) {
  // not built yet
}
void grAlphaCombine(GrCombineFunction_t, GrCombineFactor_t, GrCombineLocal_t, GrCombineOther_t, FxBool) {
  // not built yet
}
void grAlphaTestFunction(GrCmpFnc_t) {
  // not built yet
}
void grAlphaTestReferenceValue(GrAlpha_t) {
  // not built yet
}
void grColorCombine(GrCombineFunction_t, GrCombineFactor_t, GrCombineLocal_t, GrCombineOther_t, FxBool) {
  // not built yet
}
void grColorMask(FxBool, FxBool) {
  // not built yet
}
void grCullMode(GrCullMode_t) {
  // not built yet
}
void grDepthBufferFunction(GrCmpFnc_t) {
  // not built yet
}
void grDepthBufferMode(GrDepthBufferMode_t) {
  // not built yet
}
void grDepthMask(FxBool) {
  // not built yet
}
void grClipWindow(FxU32, FxU32, FxU32, FxU32) {
  // not built yet
}
void grTexFilterMode(GrChipID_t, GrTextureFilterMode_t, GrTextureFilterMode_t) {
  // not built yet
}

// --- clear, swap, frame-buffer lock ---------------------------------------------------------

void grBufferClear(GrColor_t, GrAlpha_t, FxU16) {
  // not built yet
}

void grBufferSwap(int interval) {
  // not built yet
  if (!D3DWindowOpen) return;
  FlushTriangleBatches();
  EndD3DScene();
  if (D3DFullScreen && D3DPrimarySurface != nullptr) {
    const uint32_t flags = interval != 0 ? DDFLIP_WAIT : DDFLIP_WAIT | DDFLIP_NOVSYNC;
    if (D3DPrimarySurface->Flip(nullptr, flags) == DDERR_SURFACELOST) RestoreLostSurfaces();
  }
  BeginD3DScene();
}

FxBool grLfbLock(GrLock_t, GrBuffer_t buffer, GrLfbWriteMode_t, GrOriginLocation_t, FxBool, GrLfbInfo_t* info) {
  // not built yet
  if (!D3DWindowOpen) return FXFALSE;
  FlushTriangleBatches();
  EndD3DScene();
  IDirectDrawSurface4* surface = buffer == GR_BUFFER_FRONTBUFFER  ? D3DPrimarySurface
                                 : buffer == GR_BUFFER_BACKBUFFER ? D3DRenderSurface
                                                                  : nullptr;
  if (surface == nullptr || info == nullptr) return FXFALSE;
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  if (Succeeded(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) {
    FrameBufferLocked = 1;
    info->lfbPtr = desc.lpSurface;
    info->strideInBytes = static_cast<FxU32>(desc.lPitch);
  } else {
    info->lfbPtr = LockScratch;
    info->strideInBytes = 0;
  }
  info->writeMode = GR_LFBWRITEMODE_555;
  info->origin = GR_ORIGIN_UPPER_LEFT;
  return FXTRUE;
}

FxBool grLfbUnlock(GrLock_t, GrBuffer_t buffer) {
  // not built yet
  if (!D3DWindowOpen) return FXFALSE;
  if (FrameBufferLocked) {
    IDirectDrawSurface4* surface = buffer == GR_BUFFER_FRONTBUFFER  ? D3DPrimarySurface
                                   : buffer == GR_BUFFER_BACKBUFFER ? D3DRenderSurface
                                                                    : nullptr;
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
