// The wrappers around the Glide calls whose use differs between the back ends:
// start and stop, the 3D window, frame-buffer locks with their pixel layout,
// texture and palette downloads (with the Direct3D back end's emulated 8-bit
// textures) and the texel layout.
#pragma once

#include <cstdint>

#include "engine/glide.h"
#include "platform/window/window.h"

// --- records crossing the wrappers ------------------------------------------------

// What LockFrameBuffer fills: the Glide lock record, then the pixel layout.
struct FrameBufferLock {
  FxI32 size;          // the caller zero-fills the record and sets sizeof(GrLfbInfo_t)
  void* pointer;       // first pixel of the locked buffer
  FxU32 stride;        // bytes per row
  FxI32 writeMode;
  FxI32 origin;
  uint8_t bitsPerPixel;
  uint8_t redLoss, greenLoss, blueLoss;     // 8 minus the bits of each colour
  uint8_t redShift, greenShift, blueShift;  // lowest bit of each colour
  uint8_t pad;
};

// The running back end's 16-bit texel layout, read once at display start-up.
struct TextureFormatInfo {
  int32_t redLoss, redShift, greenLoss, greenShift, blueLoss, blueShift, alphaLoss, alphaShift;
  int32_t eightBitEmulated;     // 1: 8-bit textures are replaced by 16-bit copies
  uint32_t capabilityBits;      // the device's capability bits; all set under the Glide library
  const uint16_t* convertTable; // 65536 entries, 1-5-5-5 to the device layout; null under Glide
};

extern TextureFormatInfo TextureFormat;


extern int32_t GlideWindowOrigin;  // origin of the last OpenGlideWindow

// The Direct3D depth scale (the view size); harmless under the Glide library.
void SetDepthScale(float scale);

// While no back end is active each does nothing and returns 0 (ControlGlideWindow: 1).

void StartGlide();   // grGlideInit
void StopGlide();    // grSstWinClose, then grGlideShutdown
int32_t QueryGlideHardware(GrHwConfiguration* config);  // grSstQueryHardware's result
// Keeps `origin` for LockFrameBuffer; returns grSstWinOpen's result.
int32_t OpenGlideWindow(WindowHandle window, int32_t resolution, int32_t refresh, int32_t colour_format,
                        int32_t origin, int32_t colour_buffers, int32_t aux_buffers);
void CloseGlideWindow();                                // grSstWinClose
int32_t ControlGlideWindow(int32_t code);               // grSstControl's result; 1 with no back end
// Access to buffer 0 (front) or 1 (back) with its pixel layout, for reading
// (GR_LFB_READ_ONLY: rows from the top of the screen down) or for writing
// (GR_LFB_WRITE_ONLY: 5-6-5 writes from the window's origin under the Glide
// library); 1 or 0. The unlock names the same buffer and type.
int32_t LockFrameBuffer(int32_t buffer, FrameBufferLock* lock, GrLock_t type = GR_LFB_WRITE_ONLY);
int32_t UnlockFrameBuffer(int32_t buffer, GrLock_t type = GR_LFB_WRITE_ONLY);
// A front-buffer lock of width x height pixels moved to the window: in a window
// the Direct3D front buffer is the whole desktop, and the screen is the part
// under the window's client area. 1, or 0 when that part is not wholly on the
// desktop; 1 with nothing moved under the Glide library and in full screen.
int32_t MoveLockToWindow(FrameBufferLock* lock, int32_t width, int32_t height);
// Direct3D with emulated 8-bit textures: keeps a 16-bit copy of the page
// `key` converted through `palette` (256 x 0x00RRGGBB, which must outlive the
// copy). Returns 1 elsewhere without keeping anything.
int32_t RegisterEmulatedTexture(uint32_t key, const uint8_t* texels, int32_t palette_id,
                                const uint32_t* palette);
void FreeEmulatedTextures();
// grTexDownloadMipMap, or on Direct3D the page of an emulated 8-bit texture.
void DownloadTextureMipMap(GrChipID_t tmu, FxU32 start_address, FxU32 even_odd, GrTexInfo* info,
                           uint32_t key);
// The same for a resident page whose texels changed.
void RedownloadTextureMipMap(GrChipID_t tmu, FxU32 start_address, FxU32 even_odd, GrTexInfo* info,
                             uint32_t key);
// grTexDownloadTable, and on Direct3D the choice of the emulated copies' palette.
void DownloadTexturePalette(GrChipID_t tmu, GrTexTable_t type, const uint32_t* palette,
                            int32_t palette_id);
// Copies the running back end's texel layout into `info` (unchanged with no back end).
void GetTextureFormatInfo(TextureFormatInfo* info);
// Direct3D: new 16-bit texels (device layout) for the current palette's copy of page `key`.
void UpdateEmulatedTexture(uint32_t key, const uint16_t* texels);
