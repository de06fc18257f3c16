// Fuzz target: UnpackModel, and the preparation the level loader runs on every
// model it accepts. A model it accepts must walk, relocate, classify and bound
// without leaving its own memory, and hold only what the checks allow.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/debuglog.h"
#include "datakit/model.h"
#include "engine/modelgeom.h"
#include "engine/modelprep.h"
#include "world/models.h"

static void Check(bool ok) {
  if (!ok) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // A refused model is logged: a fuzzer refuses millions.
  DebugLogEnabled = 0;
  const int32_t capacity = static_cast<int32_t>(size) * 4 + 4096;
  std::vector<uint64_t> out(static_cast<size_t>(capacity) / 8 + 1);
  uint8_t* bytes = reinterpret_cast<uint8_t*>(out.data());
  const int32_t written = UnpackModel(data, static_cast<int32_t>(size), bytes, capacity);
  if (written == 0) return 0;
  Check(written % 8 == 0 && written <= capacity);
  Model* model = reinterpret_cast<Model*>(bytes);
  Check(model->vertexCount <= MODEL_MAX_VERTICES && model->polygonCount <= MODEL_MAX_POLYGONS);
  Check(model->normalCount <= MODEL_MAX_NORMALS && model->indexBlock == 0);
  // Every polygon is of a type that occurs and indexes inside its model.
  uint64_t at = model->polygons;
  for (int32_t i = 0; i < model->polygonCount; i++) {
    const PolyRecord* p = reinterpret_cast<const PolyRecord*>(bytes + at);
    Check(IsValidPolyType(p->type));
    const PolyLayout l = PolyLayoutOf(p->type);
    for (int c = 0; c < l.corners; c++) Check(p->vertex[c] >= 0 && p->vertex[c] < model->vertexCount);
    at += static_cast<uint64_t>(PolyRecordSizes[p->type]);
  }
  Check(at <= static_cast<uint64_t>(written));
  if (model->sourceIndex != -1) {
    // Without a source in the table the relocation refuses and changes nothing.
    ModelTable = nullptr;
    ModelCount = 0;
    Check(RelocateModel(model) == 0 && !(model->shapeFlags & MODEL_RELOCATED));
    return 0;
  }
  Model* table[1] = {model};
  ModelTable = table;
  ModelCount = 1;
  Check(RelocateModel(model) == 1);
  ComputeModelRadius(model, 0);
  ComputeModelRadius(model, 1);
  ModelBoundsRecord bounds;
  GetModelBounds(&bounds, 0);
  ClassifyModelPlanes(model);
  FindSharedPlanes(model);
  const uint8_t* record = ModelPolygonList(model);
  for (int32_t i = 0; i < model->polygonCount; i++) {
    const PolyRecord* p = reinterpret_cast<const PolyRecord*>(record);
    Check(p->plane >= 0 && p->plane <= i && (p->flags & 0xF0) == 0 && (p->flags & POLY_AXIS_CLASS_MASK) <= 6);
    record += PolyRecordSizes[p->type];
  }
  UnrelocateModel(model);
  ModelTable = nullptr;
  ModelCount = 0;
  return 0;
}

// Seeds for the replay driver: the data kit's models.
extern "C" void TavrenFuzzSeeds(void (*add)(const uint8_t* data, size_t size)) {
  std::vector<datakit::PackedModel> seeds = {datakit::AxisBoxModel({-1, -2, -3}, {4, 5, 6}),
                                             datakit::SharedPlanesModel(), datakit::BorrowingSourceModel(),
                                             datakit::BorrowingUserModel(0)};
  for (uint8_t type = 0; type < 56; type++)
    if (IsValidPolyType(type)) seeds.push_back(datakit::OneTypeModel(type));
  for (const datakit::PackedModel& m : seeds) {
    const std::vector<uint8_t> bytes = datakit::PackedModelBytes(m);
    add(bytes.data(), bytes.size());
  }
}
