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
