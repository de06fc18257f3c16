/*
 * Lays out a 64-bit ELF image in a zeroed buffer. The buffer is sized first, from the header table
 * and the segment ends, then the fields are stored at fixed offsets; segment contents are left as
 * zeros.
 */
#include "datakit/elf.h"

#include "datakit/bytes.h"

namespace datakit {

namespace {

void PutU16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
  // Low byte first, so 0x1234 becomes 34 12; at() throws instead of writing past the end.
  for (int i = 0; i < 2; i++) bytes.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}

void PutU64(std::vector<uint8_t>& bytes, size_t offset, uint64_t value) {
  for (int i = 0; i < 8; i++) bytes.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

ElfDescription MinimalSharedObject() {
  ElfDescription file;
  // The second segment covers 0x200 to 0x300, the tail of the first, so the file is 0x300 bytes
  // long.
  file.segments = {{1, 0, 0x300, 0x400}, {2, 0x200, 0x100, 0x100}};
  return file;
}

std::vector<uint8_t> ElfFileBytes(const ElfDescription& file) {
  constexpr size_t kHeaderBytes = 64;
  const uint64_t table_end = file.header_offset + uint64_t{file.header_size} * file.segments.size();
  // At least 64 bytes, so that the file header fits whatever header_offset says.
  uint64_t end = table_end > kHeaderBytes ? table_end : kHeaderBytes;
  for (const ElfSegment& s : file.segments)
    if (s.offset + s.file_bytes > end) end = s.offset + s.file_bytes;
  std::vector<uint8_t> bytes(static_cast<size_t>(end));
  bytes[0] = 0x7F;
  bytes[1] = 'E';
  bytes[2] = 'L';
  bytes[3] = 'F';
  bytes[4] = file.elf_class;
  bytes[5] = file.byte_order;
  bytes[6] = file.version;
  PutU16(bytes, 16, file.type);
  PutU16(bytes, 18, file.machine);
  SetU32(bytes, 20, 1);
  PutU64(bytes, 32, file.header_offset);
  PutU16(bytes, 52, kHeaderBytes);
  PutU16(bytes, 54, file.header_size);
  // A count of 0 or more is stored as given, even if it disagrees with the table.
  PutU16(bytes, 56, static_cast<uint16_t>(file.header_count >= 0 ? file.header_count : file.segments.size()));
  for (size_t i = 0; i < file.segments.size(); ++i) {
    const ElfSegment& s = file.segments[i];
    const size_t at = static_cast<size_t>(file.header_offset + i * file.header_size);
    // With a header_size below 56 the last header may not fit; it is then left out.
    if (at + 56 > bytes.size()) break;
    SetU32(bytes, at + 0, s.type);
    SetU32(bytes, at + 4, 5);  // readable, executable
    PutU64(bytes, at + 8, s.offset);
    PutU64(bytes, at + 16, s.offset);
    PutU64(bytes, at + 32, s.file_bytes);
    PutU64(bytes, at + 40, s.memory_bytes);
    PutU64(bytes, at + 48, 0x1000);
  }
  // Done last, so the size can cut fields already written or add zeros.
  if (file.file_size != 0) bytes.resize(static_cast<size_t>(file.file_size));
  return bytes;
}

}  // namespace datakit
