// The Glide render-state calls on the Direct3D back end: blend, alpha, combine,
// depth, cull, clip window and filter states, the clear, the swap and the
// frame-buffer lock. The calls themselves are in d3dglide.h.
#pragma once

#include <cstdint>

#include "platform/ddraw.h"

extern int32_t FrameBufferLocked;  // 1 while grLfbLock holds a real lock

// Fills the clip rectangle of `surface` with 0xRRGGBB; 1.
int32_t ClearColourRect(IDirectDrawSurface4* surface, uint32_t colour);
// Clears the depth of the clip rectangle to `depth`; 1, or 0 for a null viewport.
int32_t ClearDepthRect(IDirect3DViewport3* viewport, float depth);

// The last-value records of the state calls back to "nothing sent yet": a new
// window's device starts from the default states.
void ResetRenderStateRecords();
