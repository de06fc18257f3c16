// The software rasterizer behind the display layer's Direct3D device.
//
// Deferred and deterministic. A draw is queued with the device's states of the
// moment; the queue is drawn at a flush, which the display layer makes before
// anything else reads or writes the target or its z-buffer (locks, blits,
// flips, clears, surface loss, release). The target is cut into tiles; each
// tile draws its triangles in submission order, so the picture is the one a
// triangle-by-triangle drawing gives, bit for bit, whatever the number of
// threads, the tile size or the instruction set (every pixel's values are
// worked out from its own position, never from where a tile starts), and
// whatever rounding mode the caller runs in.
//
// Threads: a device draws with TAVREN_RASTER_THREADS threads (default the
// machine's cores, at most 16): the game thread and that many less one
// workers, started with the device and stopped with it; 1 draws on the game
// thread alone. Workers touch only the queued frame and the target's tiles.
// A worker that runs out of memory makes the device draw on the game thread
// from then on, with a log line; the frame is drawn all the same.
// The span shaders run in AVX2 where the processor has it, else in SSE2.
//
// What it draws, for the code that sets the device's states:
// - TL triangle lists and 2-vertex line lists, clipped to the current
//   viewport's rectangle (cut to the surface); triangles with a non-finite
//   position or an rhw that is not above 0 are dropped; CULLMODE CW and CCW
//   cull, NONE draws both windings.
// - Depth: ZENABLE (any non-zero value is a plain z-buffer), ZFUNC (all eight),
//   ZWRITEENABLE; sz is clamped to [0, 1] at every pixel, nothing is clipped by z.
// - Stage 0 only. COLOROP DISABLE gives the diffuse colour and alpha;
//   SELECTARG1, SELECTARG2 and MODULATE combine DIFFUSE (or CURRENT), TEXTURE
//   and TFACTOR (D3DRENDERSTATE_TEXTUREFACTOR, 0xAARRGGBB); ALPHAOP and its
//   arguments likewise. TEXTURE with no texture bound reads opaque white.
//   A constant source alpha for SRCALPHA blending: ALPHAOP SELECTARG1 with
//   ALPHAARG1 TFACTOR and the alpha in TEXTUREFACTOR's top byte.
// - Textures: power-of-two sizes, wrap addressing, MAGFILTER/MINFILTER point or
//   linear (texel centres at half-integers; MINFILTER for a triangle that
//   covers more texels than pixels), 5-bit channels widened by
//   repeating their top bits. The rasterizer keeps a converted copy of each
//   texture, renewed after every Lock or Blt of its surface (and SetEntries of
//   its palette): write texels through Lock, not straight into `memory`.
// - ALPHATESTENABLE, ALPHAFUNC (all eight), ALPHAREF (0..255); ALPHABLENDENABLE
//   with SRCBLEND/DESTBLEND ZERO .. INVDESTCOLOR; render targets have no alpha
//   (DESTALPHA reads 1). All arithmetic in 8 bits per channel, then quantised.
// - DITHERENABLE: a 4x4 ordered dither on 16-bit targets (offsets centred on
//   zero; a blend then reads a 5-6-5 destination back at the middle of its
//   step, so what a blend leaves unchanged stays unchanged); DDTestSetDither(0)
//   switches it off everywhere, for tests that compare exact pixels.
// - Rounding: the rasterizer rounds to nearest whatever mode its caller runs in.
#pragma once

#include <cstdint>

#include "platform/display/ddraw.h"

struct DDDevice;   // the device object behind IDirect3DDevice3 (display/ddraw_objects.h)
struct DDSurface;  // a surface object

// Starts the device's workers (CreateDevice); stops them after drawing what
// is queued (the device's release).
void RasterOpenDevice(DDDevice* device);
void RasterCloseDevice(DDDevice* device);

// Queues `count` TL vertices as a triangle list (count / 3 triangles) or a
// line list (count / 2 lines) for the device's render target, with the
// device's current states, texture and viewport. The vertices are copied.
void RasterDraw(DDDevice* device, D3DPRIMITIVETYPE type, const D3DTLVERTEX* vertices, uint32_t count);

// Queues a clear of `count` rectangles (inside the target) of the colour
// (to the target-format `pixel`), the z-buffer (to `z`) or both, in order
// with the draws.
void RasterClear(DDDevice* device, const RECT* rects, uint32_t count, int32_t colour, uint32_t pixel, int32_t depth,
                 float z);

// Draws everything the device has queued.
void RasterFlush(DDDevice* device);
// Draws what is queued for `surface` (a target or z-buffer), if anything, so
// that its memory holds the picture; call before reading or writing it.
void RasterFinishSurface(DDSurface* surface);
// Draws the queues of every device.
void RasterFinishAll();
// Pixels written by the draws since the last call.
uint32_t RasterTakeWrittenPixels();

// 1: DITHERENABLE dithers 16-bit targets (the default); 0: never.
void RasterSetDither(int32_t enabled);
// 1: small triangles are shaded as packed lists of their pixels (the
// default); 0: every triangle row by row, so tests can run both ways.
void RasterSetLaneLists(int32_t enabled);
// Where the rasterizer's log lines go besides standard error (the game's log).
void RasterSetLogSink(void (*sink)(const char* line));
