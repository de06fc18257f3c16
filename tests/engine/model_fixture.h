// Models for the engine tests: a data-kit description packed, then unpacked
// into aligned memory of its own, and optionally prepared as the level loader
// prepares it.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "datakit/model.h"
#include "engine/modelgeom.h"
#include "engine/modelprep.h"

namespace engine_test {

struct UnpackedModel {
  std::vector<uint64_t> storage;  // 8-byte aligned
  int32_t size = 0;               // what UnpackModel returned
  Model* model() { return reinterpret_cast<Model*>(storage.data()); }
  uint8_t* bytes() { return reinterpret_cast<uint8_t*>(storage.data()); }
};

// Unpacks the packed bytes into a buffer of `capacity` bytes.
inline UnpackedModel UnpackBytes(const std::vector<uint8_t>& packed, int32_t capacity = 1 << 20) {
  UnpackedModel u;
  u.storage.assign(static_cast<size_t>(capacity + 7) / 8, 0xCDCDCDCDCDCDCDCDull);
  u.size = UnpackModel(packed.data(), static_cast<int32_t>(packed.size()), u.bytes(), capacity);
  return u;
}

inline UnpackedModel Unpack(const datakit::PackedModel& description, int32_t capacity = 1 << 20) {
  return UnpackBytes(datakit::PackedModelBytes(description), capacity);
}

// Unpacked, relocated, radii, plane classes and shared planes: ready to draw.
inline UnpackedModel Prepare(const datakit::PackedModel& description) {
  UnpackedModel u = Unpack(description);
  if (u.size == 0) return u;
  RelocateModel(u.model());
  ComputeModelRadius(u.model(), 0);
  ComputeModelRadius(u.model(), 1);
  ClassifyModelPlanes(u.model());
  FindSharedPlanes(u.model());
  return u;
}

template <typename T>
T ReadAt(const uint8_t* bytes, size_t offset) {
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

}  // namespace engine_test
