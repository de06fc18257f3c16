#include "engine/shine.h"

// not built yet
uint8_t ShinePassMode = 1;
int32_t ShineTriangleCount = 0;

// not built yet
void ResetShineTriangles() { ShineTriangleCount = 0; }

// not built yet
void AddShineTriangle(const GrVertex*, const GrVertex*, const GrVertex*, int32_t) {}

// not built yet
void DrawShineTriangles() {}
