// The software rasterizer behind the display layer's Direct3D device.
//
// Single-threaded and deterministic: the same vertices and states give the same
// pixels on every run and in every build, whatever rounding mode the caller runs in.
#pragma once

#include <cstdint>

#include "platform/display/ddraw.h"

// Draws `count` TL vertices as a triangle list (count / 3 triangles) or a line
// list (count / 2 lines) into the device's render target, with the device's
// current states, texture and viewport. Returns the number of pixels written.
uint32_t RasterDraw(IDirect3DDevice3* device, D3DPRIMITIVETYPE type, const D3DTLVERTEX* vertices, uint32_t count);

// 1: DITHERENABLE dithers 16-bit targets (the default); 0: never.
void RasterSetDither(int32_t enabled);
// 1: small triangles are shaded as packed lists of their pixels (the
// default); 0: every triangle row by row, so tests can run both ways.
void RasterSetLaneLists(int32_t enabled);
