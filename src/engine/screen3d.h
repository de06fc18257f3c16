// The 3D screen and the frame layer: opening and closing the screen, the view
// parameters the whole renderer shares, frame begin and end, and the small
// render-state caches that let drawing code skip repeated state calls.
#pragma once

#include <cstdint>

#include "platform/window.h"

extern int32_t Screen3DWidth;   // pixels
extern int32_t Screen3DHeight;  // pixels
extern uint8_t Screen3DOpen;    // 1 between Allocate3DHardware and Release3DHardware

extern float ViewSize;          // fraction of the screen the view covers, 0.2..1.0
extern float TableViewSize;     // the ViewSize ReciprocalTable was last built for
extern float FocalLength;       // in 640-wide screen units
extern float AmbientLight;
extern float MapCellScale;      // 1/3000
extern float DrawDistance;      // far plane of the main view, world units
extern int32_t MaxProjectDepth; // deepest camera-space z projected through ReciprocalTable
extern int32_t FrameCount3D;
extern int32_t ViewportRefreshCount;
extern float ViewportLeft, ViewportTop, ViewportRight, ViewportBottom;
extern float ScreenCentreX, ScreenCentreY;  // view centre in screen pixels
extern float SnapCentreX, SnapCentreY;      // the centre plus 2^20, for 1/8-pixel snapping

// The state last sent through GlideTable; -1 (0xFF for the byte) forces a resend.
extern int32_t CurrentTexturePage;
extern int32_t CurrentColorCombine;  // 0 iterated colour, 4 texture times iterated colour
extern uint8_t CurrentBlendMode;     // 0 opaque, 1 darken by alpha, 2 darken by colour, 3 additive
extern int32_t AlphaTestState;
extern int32_t CurrentPalette;
extern int32_t DepthMaskState;

extern uint8_t FogEnabled;            // fog table on for this frame
extern uint8_t FogTable[64];
extern uint8_t ClearColourEachFrame;  // 1: frames clear colour and depth; 0: depth only

// Starts the back end; 1 or 0.
int32_t Init3DHardware();
// Opens the 3D screen on the window; 1 or 0.
int32_t Allocate3DHardware(WindowHandle window, int32_t fullScreen, int32_t keepView);
// Closes the 3D screen; harmless when it is not open.
void Release3DHardware();
void InitViewDefaults();
// Places the view window; clear mode 0 none, 1 whole screen, 2 the new window.
void SetViewport3D(int32_t offsetX, int32_t offsetY, int32_t clearMode);
// The zoom keys: the view shrinks or grows by a step while held.
void ShrinkViewport();
void EnlargeViewport();
void SetupFog();
void Begin3DFrame();
void End3DFrame();
// Returns the previous state.
int32_t SetDepthMask(int32_t state);
// Palette slot 0..49 or -1; returns the previous CurrentPalette.
int32_t SetTexturePalette(int32_t slot);
// A line in 640 x 480 virtual coordinates, colour 0xRRGGBB.
void Draw2DLine(float x0, float y0, float x1, float y1, uint32_t colour);
