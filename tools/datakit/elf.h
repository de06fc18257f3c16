// Shared-library files in the ELF format, as far as the Glide library check
// reads them: the 64-bit file header and the program headers, little-endian.
//
//   file header (64 bytes): +0 "\x7F" "ELF", +4 class (2: 64-bit), +5 byte
//   order (1: little-endian), +6 version 1, +16 u16 type (3: shared object),
//   +18 u16 machine, +20 u32 version 1, +32 u64 program header offset,
//   +52 u16 header size 64, +54 u16 program header size 56, +56 u16 count
//   program header (56 bytes): +0 u32 type (1: loadable), +4 u32 flags,
//   +8 u64 file offset, +16 u64 address, +32 u64 bytes in the file,
//   +40 u64 bytes in memory, +48 u64 alignment
//
// Every field can be set, so that tests build each broken case as well as
// good files; nothing in such a file can be run.
#pragma once

#include <cstdint>
#include <vector>

namespace datakit {

#if defined(__x86_64__)
constexpr uint16_t kNativeElfMachine = 62;
#elif defined(__aarch64__)
constexpr uint16_t kNativeElfMachine = 183;
#elif defined(__riscv)
constexpr uint16_t kNativeElfMachine = 243;
#elif defined(__powerpc64__)
constexpr uint16_t kNativeElfMachine = 21;
#else
#error "the ELF machine number of this processor is not known here"
#endif

struct ElfSegment {
  uint32_t type = 1;  // 1 loadable, 2 the dynamic table, 4 notes
  uint64_t offset = 0;
  uint64_t file_bytes = 0;
  uint64_t memory_bytes = 0;
};

struct ElfDescription {
  uint8_t elf_class = 2;
  uint8_t byte_order = 1;
  uint8_t version = 1;
  uint16_t type = 3;
  uint16_t machine = kNativeElfMachine;
  uint64_t header_offset = 64;       // of the program headers
  uint16_t header_size = 56;         // of one program header
  int32_t header_count = -1;         // -1: the number of segments
  std::vector<ElfSegment> segments;  // written at header_offset
  uint64_t file_size = 0;            // 0: up to the end of the last header or segment
};

// A small good library: one loadable segment and a dynamic table inside it.
ElfDescription MinimalSharedObject();

// The file's bytes (a file size smaller than the headers cuts them).
std::vector<uint8_t> ElfFileBytes(const ElfDescription& file);

}  // namespace datakit
