// Inside the Glide service: the look at a library file before the system's
// loader maps it. The loader trusts the file's program headers, and a segment
// that reaches past the end of a file cut short is a mapping past its end: the
// first touch of it kills the process (SIGBUS) before the loader can fail.
#pragma once

#include <cstddef>
#include <cstdint>

// How much of the start of a file the check reads: the program headers must
// lie inside it (a linker puts them right after the 64-byte file header).
constexpr size_t ELF_CHECK_HEAD_BYTES = 64 * 1024;

// Null when `head` (the first `head_size` bytes of a file of `file_size`
// bytes) is an ELF shared object of this machine (class, byte order, machine)
// whose program headers lie inside `head` and whose segments lie inside the
// file; else why it is not, in a few words.
const char* ElfLibraryProblem(const uint8_t* head, size_t head_size, uint64_t file_size);
