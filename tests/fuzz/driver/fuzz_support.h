// What the fuzz targets share: a check that stops the run where a fuzzer sees
// it, a scratch game folder for readers that read files by name, and a lump
// reader fed a body from memory.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz_support {

// A broken promise of the reader: the fuzzer keeps the input that broke it.
inline void Check(bool ok) {
  if (!ok) std::abort();
}

// Where the scratch folder goes: TMPDIR when set, else memory (/dev/shm) when
// the system has it, for a fuzzer writes a file for every input.
inline std::string ScratchParent() {
  std::error_code error;
  if (std::getenv("TMPDIR") == nullptr && std::filesystem::is_directory("/dev/shm", error) &&
      ::access("/dev/shm", W_OK) == 0)
    return "/dev/shm";
  return std::filesystem::temp_directory_path(error).string();
}

// Makes a fresh temporary folder the working directory (the game folder) the
// first time it is called, and removes it when the process ends. Returns its path.
inline const std::string& EnterScratchFolder() {
  static const std::string folder = [] {
    std::string base = ScratchParent() + "/tavren-fuzz-XXXXXX";
    if (::mkdtemp(base.data()) == nullptr || ::chdir(base.c_str()) != 0) {
      std::perror("fuzz scratch folder");
      std::abort();
    }
    return base;
  }();
  static const bool removed_at_exit = [] {
    std::atexit([] {
      std::error_code error;
      if (::chdir("/") == 0) std::filesystem::remove_all(folder, error);
    });
    return true;
  }();
  (void)removed_at_exit;
  return folder;
}

// Writes the bytes to a file of the working directory; false when it cannot.
inline bool WriteScratchFile(const char* name, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(name, "wb");
  if (file == nullptr) return false;
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

// Hands `size` bytes to a lump reader as an open file (a memory stream cannot
// be empty: an empty body is a temporary file); -1 when no stream opens.
inline int32_t FeedLump(int32_t (*reader)(FILE*, int32_t), const uint8_t* data, size_t size) {
  FILE* file = size > 0 ? fmemopen(const_cast<uint8_t*>(data), size, "rb") : std::tmpfile();
  if (file == nullptr) return -1;
  const int32_t result = reader(file, static_cast<int32_t>(size));
  std::fclose(file);
  return result;
}

}  // namespace fuzz_support
