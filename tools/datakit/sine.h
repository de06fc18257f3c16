// The sine table "FSIN.DAT": 4096 little-endian IEEE-754 single floats,
// entry i = sin(2 pi i / 4096), computed in double and rounded to the nearest
// float.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

constexpr int kSineFileEntries = 4096;
constexpr int kSineFileSize = 4 * kSineFileEntries;

// Entry i of the table as the file holds it.
float SineFileEntry(int i);

// The file's 16384 bytes.
std::vector<uint8_t> SineTableBytes();

// Writes the file at `path`; true when written whole.
bool WriteSineTable(const std::string& path);

}  // namespace datakit
