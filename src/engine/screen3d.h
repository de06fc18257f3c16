// The 3D screen and the frame layer: opening and closing the screen, the view
// parameters the whole renderer shares, frame begin and end, and the small
// render-state caches that let drawing code skip repeated state calls.
#pragma once

#include <cstdint>

#include "engine/glide.h"
#include "platform/window/window.h"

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
extern int32_t ViewportRefreshCount;  // coming frames whose end applies the viewport again
extern float ViewportLeft, ViewportTop, ViewportRight, ViewportBottom;
extern float ScreenCentreX, ScreenCentreY;  // view centre in screen pixels
extern float SnapCentreX, SnapCentreY;      // the centre plus 2^20, for 1/8-pixel snapping

// What a TableViewSize no view size takes: the next SetViewport3D rebuilds the table.
constexpr float TABLE_VIEW_SIZE_NONE = 54321.0f;
constexpr float SNAP_BIAS = 1048576.0f;  // 2^20: single precision keeps 3 fraction bits
constexpr float MIN_VIEW_SIZE = 0.2f;
constexpr float VIEW_SIZE_STEP = 0.05f;
constexpr int32_t FIRST_FRAME_COUNT = 2504;

// The state last sent through GlideTable; -1 (0xFF for the byte) forces a resend.
// Drawing code compares, sends the call only when the wanted state differs, and
// stores what it sent.
extern int32_t CurrentTexturePage;
extern int32_t CurrentColorCombine;  // COLOR_COMBINE_ITERATED or COLOR_COMBINE_TEXTURE
extern uint8_t CurrentBlendMode;     // 0 opaque, 1 darken by alpha, 2 darken by colour, 3 additive
// The alpha combine and test last set: ALPHA_STATE_* below (the fonts keep 0x80 for their own).
extern int32_t AlphaTestState;
extern int32_t CurrentPalette;       // palette slot last downloaded
extern int32_t DepthMaskState;       // last value given to SetDepthMask

enum : int32_t {
  COLOR_COMBINE_ITERATED = 0,  // LOCAL, ZERO, ITERATED, CONSTANT
  COLOR_COMBINE_TEXTURE = 4,   // SCALE_OTHER, LOCAL, ITERATED, TEXTURE
};
constexpr int32_t STATE_UNKNOWN = -1;
enum : int32_t {
  ALPHA_STATE_DEFAULT = 0,  // combine with a constant alpha, test always passes
  ALPHA_STATE_BLEND = 1,    // the map's blend pass: texture alpha, test greater
  ALPHA_STATE_SHADOW = 2,   // the map's shadow pass
};
constexpr uint8_t BLEND_MODE_UNKNOWN = 0xFF;

// Sends grColorCombine for COLOR_COMBINE_ITERATED or COLOR_COMBINE_TEXTURE
// when CurrentColorCombine differs, and keeps the cache; other values send nothing.
void SelectColorCombine(int32_t combine);

extern uint8_t FogEnabled;            // fog table on for this frame
extern uint8_t FogTable[GR_FOG_TABLE_SIZE];
extern uint8_t ClearColourEachFrame;  // 1: frames clear colour and depth; 0: depth only

// What Init3DHardware's hardware query filled; read by nothing else.
extern GrHwConfiguration GlideHardwareConfig;

// Starts the back end; 1 when the hardware query succeeds, else 0.
int32_t Init3DHardware();
// Sizes the window to the screen and opens the 3D screen on it; 1 or 0 (a
// full-screen width without a Glide resolution, or a window that does not open).
int32_t Allocate3DHardware(WindowHandle window, int32_t fullScreen, int32_t keepView);
// Closes the 3D screen and puts the floating-point mode back.
void Release3DHardware();
// Focal length, ambient light, draw distance, projection depth and the caches
// that follow them; the view size and the viewport are left alone.
void InitViewDefaults();
// ReciprocalTable (core/maths.h) = K / i with K the current ViewSize.
void BuildReciprocalTable();
// Places the view window; low byte of the clear mode: 0 none, 1 whole screen
// first, 2 the new window.
void SetViewport3D(int32_t offsetX, int32_t offsetY, int32_t clearMode);
// The zoom keys: the view shrinks or grows by a step while held.
void ShrinkViewport();
void EnlargeViewport();
// The fog colour and table: black on a dark night, else the grey of foggy days.
void SetupFog();
void Begin3DFrame();
void End3DFrame();
// Depth writes on (1) or off (0); sent every time. Returns the previous state.
int32_t SetDepthMask(int32_t state);
// Palette slot 0..49 or -1 (forget it); returns the previous CurrentPalette.
int32_t SetTexturePalette(int32_t slot);
