#include "platform/files/replace.h"
#include "platform/files/replace_testing.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

int SystemOpen(const char* path, int flags, unsigned mode) { return ::open(path, flags, static_cast<mode_t>(mode)); }
long SystemWrite(int fd, const void* data, size_t size) { return static_cast<long>(::write(fd, data, size)); }
int SystemFsync(int fd) { return ::fsync(fd); }
int SystemClose(int fd) { return ::close(fd); }
int SystemRename(const char* from, const char* to) { return std::rename(from, to); }
int SystemUnlink(const char* path) { return ::unlink(path); }

const FileSystemCalls kSystemCalls = {SystemOpen, SystemWrite, SystemFsync, SystemClose, SystemRename, SystemUnlink};
const FileSystemCalls* g_calls = &kSystemCalls;

bool WriteAll(int fd, const void* data, size_t length) {
  const char* p = static_cast<const char*>(data);
  while (length > 0) {
    long n = g_calls->write(fd, p, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

// The folder that holds `path`: what is before its last slash, else ".".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

const FileSystemCalls& SystemFileCalls() { return kSystemCalls; }

void SetFileSystemCalls(const FileSystemCalls* calls) { g_calls = calls != nullptr ? calls : &kSystemCalls; }

int ReplaceFileDurably(const char* path, const void* data, size_t length) {
  if (path == nullptr || path[0] == '\0' || (data == nullptr && length > 0)) return 0;
  const std::string target = path;
  const std::string temp = target + ".tmp";
  const int fd = g_calls->open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return 0;
  // The data must be on the disk before the rename makes it the file: a
  // rename that lands before the data would leave an empty file after a power cut.
  bool whole = WriteAll(fd, data, length) && g_calls->fsync(fd) == 0;
  if (g_calls->close(fd) != 0) whole = false;
  if (!whole || g_calls->rename(temp.c_str(), target.c_str()) != 0) {
    g_calls->unlink(temp.c_str());
    return 0;
  }
  // The rename is a change of the folder, which needs its own flush.
  const int folder = g_calls->open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (folder < 0) return 0;
  const bool synced = g_calls->fsync(folder) == 0;
  g_calls->close(folder);
  return synced ? 1 : 0;
}
