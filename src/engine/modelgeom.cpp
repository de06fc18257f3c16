/*
 * Switches a model's section fields in place between offsets from the model's own start and
 * absolute addresses, and measures or scales the geometry behind them. A model with sourceIndex -1
 * owns its vertices, planes and collision list; any other takes these three from one source in
 * ModelTable and owns only the rest. MODEL_RELOCATED records which form the fields are in, which
 * makes a repeated call in either direction harmless. Polygon records vary in length, so they are
 * walked with the size table.
 */
#include "engine/modelgeom.h"

#include <cmath>

#include "engine/modelprep.h"
#include "core/debuglog.h"
#include "core/maths.h"
#include "world/models.h"
#include "world/textures.h"

TextureArea* SeaTextureArea = nullptr;

// Adds or subtracts base in each section the model owns: offset 0x40 in a model at 0x1000 becomes
// 0x1040, and back. With geometry false, the three fields that belong to a source model are left
// alone.
static void MoveOwnSections(Model* m, uintptr_t base, bool geometry, bool back) {
  auto move = [&](ModelSection& field) { field = back ? field - base : field + base; };
  move(m->aux);
  move(m->normals);
  move(m->polygons);
  if (!geometry) return;
  move(m->vertices);
  move(m->planes);
  // Zero means no collision list in both forms; adding the base would turn it into a pointer to
  // the model's own header.
  if (m->collision != 0) move(m->collision);
}

static void RelocateOwnGeometry(Model* model) {
  model->shapeFlags |= MODEL_RELOCATED;
  MoveOwnSections(model, reinterpret_cast<uintptr_t>(model), true, false);
}

static int32_t RefuseSource(const Model* model, const char* why) {
  WriteDebugLogF("RelocateModel: source model %d %s.", model->sourceIndex, why);
  return 0;
}

int32_t RelocateModel(Model* model) {
  if (model->shapeFlags & MODEL_RELOCATED) return 1;
  if (model->sourceIndex == -1) {
    RelocateOwnGeometry(model);
    return 1;
  }
  const int32_t index = model->sourceIndex;
  // These checks all come before the flag or a section is changed, so a refused model is still
  // entirely in offset form.
  if (ModelTable == nullptr || index < 0 || index >= ModelCount || ModelTable[index] == nullptr)
    return RefuseSource(model, "does not exist");
  Model* source = ModelTable[index];
  if (source == model) return RefuseSource(model, "is the model itself");
  // Borrowing goes one level deep only, so the source's own sections are certain to hold the
  // geometry.
  if (source->sourceIndex != -1) return RefuseSource(model, "borrows its geometry in turn");
  // The model's polygons index the source's vertices and its planes are read one per polygon, so
  // the source must have at least as many of both.
  if (source->vertexCount < model->vertexCount || source->polygonCount < model->polygonCount)
    return RefuseSource(model, "has fewer vertices or planes than the model uses");

  model->shapeFlags |= MODEL_RELOCATED;
  MoveOwnSections(model, reinterpret_cast<uintptr_t>(model), false, false);
  // A source that is not relocated yet is relocated for the moment and then
  // put back, so that it is relocated again in its own turn.
  const bool sourceWasRelocated = source->shapeFlags & MODEL_RELOCATED;
  if (!sourceWasRelocated) RelocateOwnGeometry(source);
  // The copied values are absolute addresses inside the source's block. They stay good after the
  // source is put back into offset form, but only as long as its block stays where it is.
  model->vertices = source->vertices;
  model->planes = source->planes;
  model->collision = source->collision;
  if (!sourceWasRelocated) UnrelocateModel(source);
  return 1;
}

void UnrelocateModel(Model* model) {
  if (!(model->shapeFlags & MODEL_RELOCATED)) return;
  // The model's present address is subtracted next, so the block must not have moved since it was
  // relocated.
  model->shapeFlags &= static_cast<uint16_t>(~MODEL_RELOCATED);
  // A borrowing model keeps its source's pointers.
  MoveOwnSections(model, reinterpret_cast<uintptr_t>(model), model->sourceIndex == -1, true);
}

void BuildPolygonPointerTable(const Model* model, PolyRecord** table) {
  uint8_t* record = ModelPolygonList(model);
  for (int32_t i = 0; i < model->polygonCount; i++) {
    table[i] = reinterpret_cast<PolyRecord*>(record);
    // The step depends on the record just entered, which is why a polygon cannot be reached by
    // index without such a table.
    record += PolyRecordSizes[table[i]->type];
  }
}

// Finds the vertex farthest from the model's origin, not from its middle, over the whole vertex
// list whether polygons use it or not. A vertex (3, 12, 4) gives 13, or 5 when y is ignored.
void ComputeModelRadius(Model* model, int32_t horizontal) {
  const FloatVector* v = ModelVertexList(model);
  float r = 0.0f;
  for (int32_t i = 0; i < model->vertexCount; i++) {
    const float square = horizontal ? v[i].x * v[i].x + v[i].z * v[i].z
                                    : v[i].x * v[i].x + v[i].y * v[i].y + v[i].z * v[i].z;
    const float q = std::sqrt(square);
    if (r < q) r = q;
  }
  if (horizontal)
    model->flatRadius = r;
  else
    model->radius = r;
}

ModelBoundsRecord* GetModelBounds(ModelBoundsRecord* out, int32_t index) {
  constexpr float FAR_AWAY = 1000000.0f;
  // The box starts inside out so that the first corner replaces both ends. With no model or no
  // polygons it stays so, and the height comes out as -2000000.
  ModelBoundsRecord b = {FAR_AWAY, FAR_AWAY, FAR_AWAY, -FAR_AWAY, -FAR_AWAY, -FAR_AWAY, 0.0f, 0};
  const Model* model = ModelTable != nullptr && index >= 0 && index < ModelCount ? ModelTable[index] : nullptr;
  if (model == nullptr) WriteDebugLogF("GetModelBounds: no model %d.", index);
  if (model != nullptr) {
    const FloatVector* v = ModelVertexList(model);
    const uint8_t* record = ModelPolygonList(model);
    for (int32_t i = 0; i < model->polygonCount; i++) {
      const PolyRecord* polygon = reinterpret_cast<const PolyRecord*>(record);
      const int corners = polygon->type & POLY_QUAD ? 4 : 3;
      for (int c = 0; c < corners; c++) {
        const FloatVector& p = v[polygon->vertex[c]];
        if (p.x < b.minX) b.minX = p.x;
        if (p.x > b.maxX) b.maxX = p.x;
        if (p.y < b.minY) b.minY = p.y;
        if (p.y > b.maxY) b.maxY = p.y;
        if (p.z < b.minZ) b.minZ = p.z;
        if (p.z > b.maxZ) b.maxZ = p.z;
      }
      record += PolyRecordSizes[polygon->type];
    }
  }
  b.height = b.maxY - b.minY;
  b.heightTruncated = TruncateFloatToInt(b.height);
  *out = b;
  return out;
}

// The plane distances are not touched here; after a uniform scale ScaleModelPlanes must follow
// with the same factor.
void ScaleModelVertices(Model* model, float sx, float sy, float sz) {
  FloatVector* v = ModelVertexList(model);
  for (int32_t i = 0; i < model->vertexCount; i++) {
    v[i].x *= sx;
    v[i].y *= sy;
    v[i].z *= sz;
  }
}

void ScaleModelPlanes(Model* model, float s) {
  ModelPlane* planes = ModelPlaneList(model);
  // There is one plane per polygon, hence the polygon count. Doubling all vertices moves a plane
  // at distance 50 to 100.
  for (int32_t i = 0; i < model->polygonCount; i++) planes[i].distance *= s;
}

TextureArea* FindSeaTextureArea() {
  // Overwrites the previous result even when nothing is found, so no pointer from an earlier
  // search lingers.
  SeaTextureArea = FindTextureArea("SEA");
  return SeaTextureArea;
}
