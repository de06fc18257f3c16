// Fuzz target: the look at a Glide library file before the system's loader
// maps it. A file it lets through has, read again here on its own, the ELF
// header of a shared object of this machine and program headers and
// segments that all lie inside the file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "datakit/elf.h"
#include "driver/fuzz_support.h"
#include "platform/glide/elfcheck.h"

using fuzz_support::Check;

namespace {

uint64_t Little(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The file is `size` bytes; the check sees at most its head, as the loader reads it.
  const size_t head = size < ELF_CHECK_HEAD_BYTES ? size : ELF_CHECK_HEAD_BYTES;
  if (ElfLibraryProblem(data, head, size) != nullptr) return 0;
  Check(size >= 64 && std::memcmp(data, "\x7F" "ELF", 4) == 0 && data[4] == 2 && data[5] == 1);
  Check(Little(data + 16, 2) == 3 && Little(data + 18, 2) == datakit::kNativeElfMachine);
  const uint64_t table = Little(data + 32, 8);
  const uint64_t count = Little(data + 56, 2);
  Check(Little(data + 54, 2) == 56 && count > 0 && table <= head && count * 56 <= head - table);
  bool loadable = false;
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* p = data + table + i * 56;
    const uint64_t offset = Little(p + 8, 8), file_bytes = Little(p + 32, 8), memory_bytes = Little(p + 40, 8);
    if (file_bytes > 0) Check(offset <= size && file_bytes <= size - offset);
    if (Little(p, 4) == 1) {
      Check(file_bytes <= memory_bytes);
      loadable = true;
    }
  }
  Check(loadable);
  return 0;
}

// Seeds: the kit's minimal library, one with many segments, and cut copies.
extern "C" void TavrenFuzzSeeds(void (*add)(const uint8_t* data, size_t size)) {
  datakit::ElfDescription many = datakit::MinimalSharedObject();
  for (uint64_t i = 0; i < 6; ++i) many.segments.push_back({i % 2 == 0 ? 1u : 4u, 0x400 + i * 0x100, 0x80, 0x100});
  std::vector<std::vector<uint8_t>> seeds = {datakit::ElfFileBytes(datakit::MinimalSharedObject()),
                                             datakit::ElfFileBytes(many)};
  for (size_t cut : {size_t{0x2FF}, size_t{100}}) {
    datakit::ElfDescription d = datakit::MinimalSharedObject();
    d.file_size = cut;
    seeds.push_back(datakit::ElfFileBytes(d));
  }
  for (const std::vector<uint8_t>& s : seeds) add(s.data(), s.size());
}
