#include "shell/draw2d.h"

// not built yet
void DrawFlatRect(float, float, float, float, uint32_t) {}

// not built yet
void DrawAdditiveRect(float, float, float, float, uint32_t) {}

// not built yet
void DrawShadedRect(float, float, float, float, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t,
                    uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t) {}

// not built yet
void DrawShadedRectScaled(float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t) {}

// not built yet
void ScaleToScreen(float*, float*) {}

// not built yet
void DrawSpriteRect(float, float, float, float, const TextureArea*, uint8_t, uint8_t, uint8_t, int32_t) {}

// not built yet
void SaveScreenshot() {}

// not built yet
void ReadBackBufferRGB(uint8_t*) {}
