// Test hook of the file replacement: the system calls it makes, so that a test
// can fail any of them (a write that stops half-way, a sync or a rename that
// fails) and see what is left on the disk.
#pragma once

#include <cstddef>

struct FileSystemCalls {
  int (*open)(const char* path, int flags, unsigned mode);  // a descriptor, or -1
  long (*write)(int fd, const void* data, size_t size);     // bytes written, or -1
  int (*fsync)(int fd);                                     // 0, or -1
  int (*close)(int fd);                                     // 0, or -1
  int (*rename)(const char* from, const char* to);          // 0, or -1
  int (*unlink)(const char* path);                          // 0, or -1
};

// The system's own calls.
const FileSystemCalls& SystemFileCalls();
// Calls that stand in for the system's (null: the system's again).
void SetFileSystemCalls(const FileSystemCalls* calls);
