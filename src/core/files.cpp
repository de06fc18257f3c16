/*
 * Reads game files into caller-supplied or newly allocated buffers, writes buffers back out, and
 * finds files on disc roots. The loaders open a file, measure it, then hand the read to
 * ReadFileProgress, which keeps the running byte count, blanks whatever did not arrive and calls
 * the progress hook. Its return value carries no news of a short read, so callers look at
 * LastReadFileProgressBytes, which the next read overwrites. Saving either writes the target
 * directly or goes through the durable replace helper, and the disc search tries its roots in
 * order until one yields a file that opens.
 */
#include "core/files.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/debuglog.h"
#include "core/memory.h"
#include "platform/env/switches.h"
#include "platform/files/drives.h"
#include "platform/files/paths.h"
#include "platform/files/replace.h"

int32_t LoadingBytesRead = 0;
void (*ReadProgressHook)() = nullptr;

int32_t LastReadFileProgressBytes = 0;
int32_t ReadFileProgressShortReads = 0;

size_t (*ReadFileBlock)(void* dest, size_t size, size_t count, FILE* file) = std::fread;

const char* CdMountTablePath = DefaultMountTablePath();

// --- reads -------------------------------------------------------------------

bool ReadFileProgress(void* dest, int32_t size, int32_t count, FILE* file) {
  LastReadFileProgressBytes = 0;
  // The product is taken in 64 bits because 65536 x 65536 would wrap in 32. A refused request
  // returns before the byte count and the hook, so the progress stays where it was.
  if (size < 0 || count < 0 || static_cast<int64_t>(size) * count > INT32_MAX) {
    WriteDebugLogF("ReadFileProgress: refused a read of %d x %d bytes", size, count);
    return true;
  }
  const int32_t wanted = size * count;
  if (wanted > 0 && dest == nullptr) {
    WriteDebugLogF("ReadFileProgress: refused a read of %d bytes into no buffer", wanted);
    return true;
  }
  uint8_t* bytes = static_cast<uint8_t*>(dest);
  int64_t got = 0;
  if (count == 1) {
    // Large single reads go in pieces so that the bar keeps moving. Once a piece
    // comes back short the file has nothing more for us: the rest only counts.
    int32_t left = size;
    // Cleared by the first incomplete piece, after which the loop only advances the count. A read
    // of 150000 bytes goes as 65535, 65535 and a final 18930; a null file delivers nothing but is
    // still counted in full.
    bool more = true;
    uint8_t* p = bytes;
    while (left > READ_FILE_PIECE_SIZE) {
      if (more) {
        size_t n = file != nullptr ? ReadFileBlock(p, 1, READ_FILE_PIECE_SIZE, file) : 0;
        got += static_cast<int64_t>(n);
        more = n == static_cast<size_t>(READ_FILE_PIECE_SIZE);
      }
      p += READ_FILE_PIECE_SIZE;
      LoadingBytesRead += READ_FILE_PIECE_SIZE;
      left -= READ_FILE_PIECE_SIZE;
    }
    if (more && file != nullptr) got += static_cast<int64_t>(ReadFileBlock(p, 1, static_cast<size_t>(left), file));
    LoadingBytesRead += left;
  } else {
    if (file != nullptr && wanted > 0) {
      size_t n = ReadFileBlock(bytes, static_cast<size_t>(size), static_cast<size_t>(count), file);
      // Only whole elements count: with size 4 and count 10, a file holding 30 bytes gives n = 7
      // and got = 28, so bytes 28 to 39 are zeroed below, including the two of the partial
      // element.
      got = static_cast<int64_t>(n) * size;
    }
    LoadingBytesRead += wanted;
  }
  // ReadFileBlock can be replaced, so its result is capped before it is used as an offset into the
  // buffer.
  if (got > wanted) got = wanted;
  LastReadFileProgressBytes = static_cast<int32_t>(got);
  if (got < wanted) {
    // Stale or uninitialised bytes would pass for data and for trusted counts.
    std::memset(bytes + got, 0, static_cast<size_t>(wanted - got));
    ++ReadFileProgressShortReads;
    WriteDebugLog("ReadFileProgress: short read");
  }
  if (ReadProgressHook != nullptr) ReadProgressHook();
  return true;
}

int32_t GetFileLength(FILE* file) {
  if (file == nullptr) return 0;
  long length = -1;
  // A failed seek or tell leaves length negative, which comes out as 0, the same answer as for an
  // empty file.
  if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  if (length > INT32_MAX) {
    WriteDebugLog("GetFileLength: file too large");
    return 0;
  }
  return length < 0 ? 0 : static_cast<int32_t>(length);
}

// --- whole files ---------------------------------------------------------------

int32_t LoadFileToBuffer(const char* path, void* buffer, int32_t capacity) {
  FILE* file = OpenGameFile(path, "rb");
  if (file == nullptr) return 0;
  // With capacity 0 the read below asks for no bytes, which ReadFileProgress accepts even with a
  // null buffer.
  if (buffer == nullptr || capacity < 0) capacity = 0;
  int32_t length = GetFileLength(file);
  if (length > capacity) {
    WriteDebugLogF("LoadFileToBuffer: %s holds %d bytes, the buffer %d", path, length, capacity);
    length = capacity;
  }
  ReadFileProgress(buffer, length, 1, file);
  std::fclose(file);
  return LastReadFileProgressBytes;
}

// The first `length` bytes of the open file in a new tracked block one byte
// longer (AllocMemory zero-fills it, so the block always ends in a terminator
// that text parsers may write to as well); closes the file.
static void* ReadFileStartAndClose(FILE* file, int32_t length, int32_t* out_length) {
  // The upper bound keeps length + 1 from overflowing. An empty file gets no block, so callers see
  // null just as for a missing one.
  void* block = length > 0 && length < INT32_MAX ? ALLOC_MEMORY(length + 1) : nullptr;
  if (block != nullptr) ReadFileProgress(block, length, 1, file);
  std::fclose(file);
  // This is the length asked for, even if the read came back short; the missing tail is then
  // zeros.
  if (block != nullptr && out_length != nullptr) *out_length = length;
  return block;
}

void* LoadFileToNewBufferSized(const char* path, int32_t* out_length) {
  if (out_length != nullptr) *out_length = 0;
  FILE* file = OpenGameFile(path, "rb");
  if (file == nullptr) return nullptr;
  return ReadFileStartAndClose(file, GetFileLength(file), out_length);
}

void* LoadFilePrefixToNewBuffer(const char* path, int32_t limit, int32_t* out_length, int64_t* out_file_length) {
  if (out_length != nullptr) *out_length = 0;
  if (out_file_length != nullptr) *out_file_length = 0;
  FILE* file = OpenGameFile(path, "rb");
  if (file == nullptr) return nullptr;
  // Measured here and not with GetFileLength, which answers 0 for files past INT32_MAX, whereas a
  // prefix of such a file can still be loaded. With limit 100, a 5000-byte file gives a 101-byte
  // block, *out_length 100 and *out_file_length 5000.
  long whole = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) whole = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  if (whole < 0) whole = 0;
  if (out_file_length != nullptr) *out_file_length = whole;
  if (limit < 0) limit = 0;
  return ReadFileStartAndClose(file, whole > limit ? limit : static_cast<int32_t>(whole), out_length);
}

void* LoadFileToNewBuffer(const char* path) { return LoadFileToNewBufferSized(path, nullptr); }

static int32_t WriteAndClose(FILE* file, const void* data, int32_t length) {
  bool ok = length == 0 || std::fwrite(data, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length);
  // Buffered data may reach the disk only at the close, so a full disk can show up here after
  // fwrite reported success.
  if (std::fclose(file) != 0) ok = false;
  return ok ? 1 : 0;
}

int32_t SaveBufferToFile(const char* path, const void* data, int32_t length) {
  if (length < 0 || (data == nullptr && length > 0)) return 0;
  // Opening for writing empties an existing file first, so a failure after this point loses the
  // old contents; ReplaceFileWithBuffer is the one that keeps them.
  FILE* file = OpenGameFile(path, "wb");
  if (file == nullptr) return 0;
  return WriteAndClose(file, data, length);
}

int32_t ReplaceFileWithBuffer(const char* path, const void* data, int32_t length) {
  if (length < 0 || (data == nullptr && length > 0)) return 0;
  std::string target;
  if (!ResolveGamePath(path, target, true)) return 0;
  return ReplaceFileDurably(target.c_str(), data, static_cast<size_t>(length));
}

// --- CD-ROM drives ---------------------------------------------------------------

static bool IsRegularFile(const std::string& path) {
  std::error_code error;
  // The error_code overload reports a missing or unreadable path as false instead of throwing.
  return std::filesystem::is_regular_file(path, error);
}

// The CD roots in search order: the mounted optical file systems, then the
// extra data folders.
static std::vector<std::string> ListCdRoots() {
  std::vector<std::string> roots = ListOpticalDriveRoots(CdMountTablePath);
  for (const std::string& folder : SplitFolderList(SwitchText("TAVREN_CD_PATH"))) roots.push_back(folder);
  return roots;
}

int32_t FindFileOnCD(const char* name, std::string& root, std::string* found_path) {
  for (const std::string& candidate : ListCdRoots()) {
    std::string path;
    if (!ResolvePathUnder(candidate, name, path, false) || !IsRegularFile(path)) continue;
    // A trial open: a file that exists but cannot be read is passed over in favour of the next
    // root. The outputs are assigned only after it succeeds.
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) continue;
    std::fclose(file);
    root = candidate;
    if (found_path != nullptr) *found_path = path;
    return 1;
  }
  return 0;
}

int32_t FindFileInGameOrCD(const char* name, std::string& path) {
  // The resolver works directly on the caller's string, so path is not to be relied on when the
  // result is 0.
  if (ResolveGamePath(name, path, false) && IsRegularFile(path)) return 1;
  std::string root;
  return FindFileOnCD(name, root, &path);
}
