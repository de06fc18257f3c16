// The shine-triangle queue: car-body highlights drawn after the traffic cars.
#pragma once

#include <cstdint>

struct GrVertex;

// 0 draw only, 1 draw and queue the shine, 2 queue only.
extern uint8_t ShinePassMode;
extern int32_t ShineTriangleCount;

void ResetShineTriangles();
void AddShineTriangle(const GrVertex* a, const GrVertex* b, const GrVertex* c, int32_t clip);
void DrawShineTriangles();
