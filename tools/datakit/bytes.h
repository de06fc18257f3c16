// Little helpers every writer of the kit shares: little-endian fields at fixed
// offsets, and whole files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

// Stores a 32-bit value little-endian at `offset` (the vector must be long enough).
void SetU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);
// The same for an IEEE-754 single float, by its bit pattern.
void SetF32(std::vector<uint8_t>& bytes, size_t offset, float value);

// Appends little-endian fields.
void AppendU8(std::vector<uint8_t>& bytes, uint8_t value);
void AppendU16(std::vector<uint8_t>& bytes, uint16_t value);
void AppendU32(std::vector<uint8_t>& bytes, uint32_t value);
void AppendI32(std::vector<uint8_t>& bytes, int32_t value);
void AppendF32(std::vector<uint8_t>& bytes, float value);

// Writes the bytes to `path`; true when written whole. They go to a temporary
// name beside it ("path.tmp") that is renamed over `path` once whole, so a full
// disk never leaves a part of a file under the real name: a failure removes
// what it wrote and leaves any earlier file at `path` as it was.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace datakit
