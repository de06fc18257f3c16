// Model geometry helpers: relocation of an unpacked model (offsets become
// pointers, borrowed geometry is linked to its source model), the radii, the
// bounding box of the used vertices, scaling, and the water's texture area.
#pragma once

#include <cstdint>

struct Model;
struct PolyRecord;
struct TextureArea;

// One model's extent over the vertices its polygons use; 32 bytes.
struct ModelBoundsRecord {
  float minX, minY, minZ;
  float maxX, maxY, maxZ;
  float height;            // maxY - minY
  int32_t heightTruncated; // height toward zero
};
static_assert(sizeof(ModelBoundsRecord) == 32);

// The level's "SEA" texture area, or null.
extern TextureArea* SeaTextureArea;

// Turns the section offsets into pointers and sets MODEL_RELOCATED; a model
// with a source model takes the source's vertices, planes and collision list
// (relocating the source for the moment when it is not yet). Returns 1, also
// when the model was relocated already, or 0 (nothing changed, a log line) for
// a source index outside ModelTable, the model itself, a source that borrows
// in turn, or a source with fewer vertices or planes than the model needs.
int32_t RelocateModel(Model* model);
// The inverse of RelocateModel; nothing when the model is not relocated.
void UnrelocateModel(Model* model);
// One pointer per polygon, in order, into `table` (polygonCount entries).
void BuildPolygonPointerTable(const Model* model, PolyRecord** table);
// horizontal 0: the radius; otherwise the flat radius (ignoring y).
void ComputeModelRadius(Model* model, int32_t horizontal);
// The extent of ModelTable[index] over the vertices its polygons use (a model
// without polygons: min 1e6 and max -1e6 on every axis).
ModelBoundsRecord* GetModelBounds(ModelBoundsRecord* out, int32_t index);
// Scales the vertices (a borrowing model scales its source's); the radii stay.
void ScaleModelVertices(Model* model, float sx, float sy, float sz);
// Scales the plane distances (a uniform scale keeps the normals).
void ScaleModelPlanes(Model* model, float s);
// SeaTextureArea = the "SEA" area; also returned.
TextureArea* FindSeaTextureArea();
