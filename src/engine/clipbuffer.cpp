/*
 * Resetting rewinds the count and write pointer together; old records stay in place.
 */
#include "engine/clipbuffer.h"

ClipVertex ClipVertices[CLIP_VERTEX_CAPACITY] = {};
int32_t ClipVertexCount = 0;
ClipVertex* ClipVertexWrite = ClipVertices;

void ResetClipBuffer() {
  ClipVertexCount = 0;
  ClipVertexWrite = ClipVertices;
}
