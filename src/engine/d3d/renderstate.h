// The Glide render-state calls on the Direct3D back end: blend, alpha, combine,
// depth, cull, clip window and filter states, the clear, the swap and the
// frame-buffer lock. The calls themselves are in d3dglide.h.
//
// Most state calls remember the last value they acted on and do nothing when
// called again with it; a call that acts flushes the triangle batches first, so
// that triangles already batched are drawn with the state they were made under.
#pragma once

#include <cstdint>

#include "platform/display/ddraw.h"

// Last-value records: -1 is "nothing sent yet" (the next call always acts).
extern int32_t LastBlendPair[2];         // rgb source and destination factor
extern int32_t LastAlphaCombinePair[2];  // local and other argument
extern int32_t LastAlphaTestFunction;
extern int32_t LastDepthFunction;
extern int32_t LastDepthMode;
extern int32_t LastColourCombineOther;

extern uint32_t AlphaFuncValue;      // the device compare grAlphaTestFunction chose (D3DCMP_*)
extern int32_t BlendAlphaOverride;   // 1 while the darkening blend replaced ALPHAFUNC and COLORARG1
extern int32_t ConstantAlphaOverride;  // 1 while the translucent blend takes its alpha from the texture factor
extern int32_t ColourWritesOff;      // 1 after grColorMask switched colour writes off
extern int32_t DepthWritesOff;       // 1 after grDepthMask switched depth writes off
extern int32_t FrameBufferLocked;    // 1 while grLfbLock holds a real lock

// The source alpha of the translucent blend: the 3D screen's constant alpha
// (0xBB) scaled by the translucent font's vertex alpha (128), as Glide combines them.
constexpr uint32_t TRANSLUCENT_SOURCE_ALPHA = 94;

// Fills the clip rectangle of `surface` with 0xRRGGBB (in the surface's own
// pixel layout); 1.
int32_t ClearColourRect(IDirectDrawSurface4* surface, uint32_t colour);
// Clears the depth of the clip rectangle to `depth`; 1, or 0 for a null viewport.
int32_t ClearDepthRect(IDirect3DViewport3* viewport, float depth);

// The last-value records and the Glide-side switches back to "nothing sent
// yet": a new window's device starts from the default states, so every state
// the game asks for must reach it again.
void ResetRenderStateRecords();
