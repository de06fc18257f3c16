// The software rasterizer behind the display layer's Direct3D device.
//
// Single-threaded and deterministic: the same vertices and states give the same
// pixels on every run and in every build, whatever rounding mode the caller runs in.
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

struct DDDevice;  // the device object behind IDirect3DDevice3 (display/ddraw_objects.h)

// Draws `count` TL vertices as a triangle list (count / 3 triangles) or a line
// list (count / 2 lines) into the device's render target, with the device's
// current states, texture and viewport. Returns the number of pixels written.
uint32_t RasterDraw(DDDevice* device, D3DPRIMITIVETYPE type, const D3DTLVERTEX* vertices, uint32_t count);

// 1: DITHERENABLE dithers 16-bit targets (the default); 0: never.
void RasterSetDither(int32_t enabled);
// 1: small triangles are shaded as packed lists of their pixels (the
// default); 0: every triangle row by row, so tests can run both ways.
void RasterSetLaneLists(int32_t enabled);
