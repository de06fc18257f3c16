/*
 * Judges from a file's first bytes and its total size whether it is a shared library built for the
 * running process's own kind of machine. The constants chosen at compile time describe that
 * machine. The checks run from the identification bytes to the file header and then the program
 * headers, each establishing what the next one reads, so their order matters. The result is null
 * when no problem is found, else a phrase for the first one.
 */
#include "platform/glide/elfcheck.h"

#include <elf.h>

#include <cstring>

namespace {

#if UINTPTR_MAX > 0xFFFFFFFFu
using FileHeader = Elf64_Ehdr;
using ProgramHeader = Elf64_Phdr;
constexpr unsigned char NATIVE_CLASS = ELFCLASS64;
#else
using FileHeader = Elf32_Ehdr;
using ProgramHeader = Elf32_Phdr;
constexpr unsigned char NATIVE_CLASS = ELFCLASS32;
#endif

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char NATIVE_DATA = ELFDATA2LSB;
#else
constexpr unsigned char NATIVE_DATA = ELFDATA2MSB;
#endif

#if defined(__x86_64__)
constexpr uint16_t NATIVE_MACHINE = EM_X86_64;
#elif defined(__i386__)
constexpr uint16_t NATIVE_MACHINE = EM_386;
#elif defined(__aarch64__)
constexpr uint16_t NATIVE_MACHINE = EM_AARCH64;
#elif defined(__arm__)
constexpr uint16_t NATIVE_MACHINE = EM_ARM;
#elif defined(__riscv)
constexpr uint16_t NATIVE_MACHINE = EM_RISCV;
#elif defined(__powerpc64__)
constexpr uint16_t NATIVE_MACHINE = EM_PPC64;
#else
#error "the ELF machine number of this processor is not known here"
#endif

// [offset, offset + size) inside [0, limit), without overflow.
bool Inside(uint64_t offset, uint64_t size, uint64_t limit) { return offset <= limit && size <= limit - offset; }

}  // namespace

const char* ElfLibraryProblem(const uint8_t* head, size_t head_size, uint64_t file_size) {
  if (head_size < EI_NIDENT) return "not an ELF file";
  if (head == nullptr || head_size > file_size) return "cannot be read";
  if (std::memcmp(head, ELFMAG, SELFMAG) != 0) return "not an ELF file";
  // Class and byte order come before the header is copied, because they decide the size of its
  // fields and how their bytes are read.
  if (head[EI_CLASS] != NATIVE_CLASS || head[EI_DATA] != NATIVE_DATA) return "not built for this machine";
  if (head_size < sizeof(FileHeader)) return "cut short in its file header";
  FileHeader header;
  std::memcpy(&header, head, sizeof header);
  if (header.e_machine != NATIVE_MACHINE) return "not built for this machine";
  if (header.e_version != EV_CURRENT || head[EI_VERSION] != EV_CURRENT) return "of an unknown ELF version";
  if (header.e_type != ET_DYN) return "not a shared library";
  // The entry size must match because the loop below steps by sizeof(ProgramHeader). PN_XNUM is no
  // count: it marks that the real number is stored elsewhere.
  if (header.e_phentsize != sizeof(ProgramHeader) || header.e_phnum == 0 || header.e_phnum == PN_XNUM)
    return "without a usable program header table";
  const uint64_t table_size = static_cast<uint64_t>(header.e_phnum) * sizeof(ProgramHeader);
  // A table of 560 bytes at offset 1000 in a 1200-byte file fails, as only 200 bytes remain. The
  // next check holds the same range against the bytes in hand, so a complete file can still be
  // refused when its table lies beyond them.
  if (!Inside(header.e_phoff, table_size, file_size)) return "cut short in its program headers";
  if (!Inside(header.e_phoff, table_size, head_size)) return "with its program headers far into the file";
  int loads = 0;
  for (uint32_t i = 0; i < header.e_phnum; ++i) {
    ProgramHeader segment;
    // Copying avoids any demand on the alignment of head or e_phoff.
    std::memcpy(&segment, head + header.e_phoff + i * sizeof segment, sizeof segment);
    // Every segment's file bytes (the loaded ones, and the ones the loader
    // reads: the dynamic table, the notes) must be in the file.
    if (segment.p_filesz > 0 && !Inside(segment.p_offset, segment.p_filesz, file_size))
      return "cut short: a segment reaches past the end of the file";
    if (segment.p_type == PT_LOAD) {
      // Memory may exceed the file bytes, the rest being zero-filled, but not the reverse.
      if (segment.p_filesz > segment.p_memsz) return "with a segment larger in the file than in memory";
      ++loads;
    }
  }
  if (loads == 0) return "without a loadable segment";
  return nullptr;
}
