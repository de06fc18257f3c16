#include "engine/screen3d.h"

int32_t Screen3DWidth = 0;
int32_t Screen3DHeight = 0;
uint8_t Screen3DOpen = 0;

float ViewSize = 0.0f;
float TableViewSize = 0.0f;
float FocalLength = 0.0f;
float AmbientLight = 0.0f;
float MapCellScale = 0.0f;
float DrawDistance = 0.0f;
int32_t MaxProjectDepth = 0;
int32_t FrameCount3D = 0;
int32_t ViewportRefreshCount = 0;
float ViewportLeft = 0.0f, ViewportTop = 0.0f, ViewportRight = 0.0f, ViewportBottom = 0.0f;
float ScreenCentreX = 0.0f, ScreenCentreY = 0.0f;
float SnapCentreX = 0.0f, SnapCentreY = 0.0f;

// not built yet
int32_t CurrentTexturePage = -1;
int32_t CurrentColorCombine = -1;
uint8_t CurrentBlendMode = 0xFF;
int32_t AlphaTestState = -1;
int32_t CurrentPalette = 0;
int32_t DepthMaskState = 1;
uint8_t FogEnabled = 0;
uint8_t FogTable[64] = {};
uint8_t ClearColourEachFrame = 1;

// not built yet
int32_t Init3DHardware() { return 1; }

// not built yet
int32_t Allocate3DHardware(WindowHandle, int32_t, int32_t keepView) {
  if (keepView == 0) {
    ViewSize = 1.0f;
    FrameCount3D = 2504;
  }
  Screen3DOpen = 1;
  return 1;
}

// not built yet
void Release3DHardware() { Screen3DOpen = 0; }

// not built yet
void InitViewDefaults() {}

// not built yet
void SetViewport3D(int32_t, int32_t, int32_t) {}

// not built yet
void ShrinkViewport() {}

// not built yet
void EnlargeViewport() {}

// not built yet
void SetupFog() {}

// not built yet
void Begin3DFrame() {}

// not built yet
void End3DFrame() { FrameCount3D++; }

// not built yet
int32_t SetDepthMask(int32_t state) {
  int32_t previous = DepthMaskState;
  DepthMaskState = state;
  return previous;
}

// not built yet
int32_t SetTexturePalette(int32_t slot) {
  int32_t previous = CurrentPalette;
  CurrentPalette = slot;
  return previous;
}

// not built yet
void Draw2DLine(float, float, float, float, uint32_t) {}
