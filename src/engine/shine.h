// The shine-triangle queue: the additive glint of car bodies, queued by the
// lit textured gouraud routines during the car pass and drawn once after the
// traffic cars with one colour combine, one page ("CARSHINE") and one blend.
#pragma once

#include <cstdint>

#include "engine/glide.h"

struct ShineTriangle {
  int32_t clip;           // 1: drawn with the clipping triangle call
  GrVertex vertices[3];   // shine colour, shine texel coordinates times oow
};

constexpr int32_t SHINE_TRIANGLE_CAPACITY = 2048;

extern ShineTriangle ShineTriangles[SHINE_TRIANGLE_CAPACITY];
extern int32_t ShineTriangleCount;
extern ShineTriangle* ShineTriangleWrite;  // the next free record
// 0 draw only, 1 draw and queue the shine, 2 queue only (lit textured gouraud kinds).
extern uint8_t ShinePassMode;

// Empties the queue.
void ResetShineTriangles();
// Appends a copy of the three vertices; a full queue drops the triangle.
void AddShineTriangle(const GrVertex* a, const GrVertex* b, const GrVertex* c, int32_t clip);
// Draws the queue oldest first (nothing, and no state call, when it is empty
// or the level has no usable "CARSHINE" area); leaves the count as it was and
// the write position after the last record drawn.
void DrawShineTriangles();
// 1 when "CARSHINE" exists and is at least 2 texels each way.
int32_t IsCarShineAreaUsable();
