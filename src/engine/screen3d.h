// The 3D screen and the view parameters the whole renderer shares.
#pragma once

#include <cstdint>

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
