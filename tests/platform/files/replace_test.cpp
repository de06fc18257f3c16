// The durable file replacement, over a file layer that fails where a test
// asks: the old file survives every failure byte for byte, and a whole save
// syncs the data before the rename and the folder after it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/replace.h"
#include "platform/files/replace_testing.h"
#include "support/testing.h"

namespace {

using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// The system's calls, with a record of each and the failure a test asks for.
struct FaultyFiles {
  std::vector<std::string> calls;
  std::string fail;  // "write-half", "write", "fsync-file", "close", "rename", "open-temp", "fsync-folder"
  int temp_fd = -1;
  int writes = 0;
};
FaultyFiles g_faults;

int Open(const char* path, int flags, unsigned mode) {
  const bool folder = (flags & O_DIRECTORY) != 0;
  g_faults.calls.push_back(folder ? "open folder" : "open " + std::string(path));
  if (!folder && g_faults.fail == "open-temp") return errno = EACCES, -1;
  int fd = SystemFileCalls().open(path, flags, mode);
  if (!folder) g_faults.temp_fd = fd;
  return fd;
}
long Write(int fd, const void* data, size_t size) {
  g_faults.calls.push_back("write");
  // A disk that fills up: the first write gets half of it on the disk, the next fails.
  if (g_faults.fail == "write-half" && g_faults.writes++ > 0) return errno = ENOSPC, -1;
  if (g_faults.fail == "write-half") return SystemFileCalls().write(fd, data, size / 2);
  if (g_faults.fail == "write") return errno = EIO, -1;
  return SystemFileCalls().write(fd, data, size);
}
int Fsync(int fd) {
  const bool file = fd == g_faults.temp_fd;
  g_faults.calls.push_back(file ? "fsync file" : "fsync folder");
  if ((file && g_faults.fail == "fsync-file") || (!file && g_faults.fail == "fsync-folder")) return errno = EIO, -1;
  return SystemFileCalls().fsync(fd);
}
int Close(int fd) {
  g_faults.calls.push_back("close");
  const int r = SystemFileCalls().close(fd);
  const bool file = fd == g_faults.temp_fd;
  if (file) g_faults.temp_fd = -1;  // the number may come back for the folder
  if (file && g_faults.fail == "close") return errno = EIO, -1;
  return r;
}
int Rename(const char* from, const char* to) {
  g_faults.calls.push_back(std::string("rename ") + from + " " + to);
  if (g_faults.fail == "rename") return errno = EXDEV, -1;
  return SystemFileCalls().rename(from, to);
}
int Unlink(const char* path) {
  g_faults.calls.push_back(std::string("unlink ") + path);
  return SystemFileCalls().unlink(path);
}
const FileSystemCalls kFaulty = {Open, Write, Fsync, Close, Rename, Unlink};

class ReplaceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_faults = FaultyFiles{};
    SetFileSystemCalls(&kFaulty);
    ASSERT_TRUE(WriteFileBytes("save.dat", old_bytes));
  }
  void TearDown() override { SetFileSystemCalls(nullptr); }

  const std::vector<uint8_t> old_bytes = std::vector<uint8_t>(300, 0xAA);
  const std::vector<uint8_t> new_bytes = std::vector<uint8_t>(5000, 0x55);
};

TEST_F(ReplaceFileTest, AWholeSaveSyncsTheDataThenTheRename) {
  EXPECT_EQ(ReplaceFileDurably("save.dat", new_bytes.data(), new_bytes.size()), 1);
  EXPECT_EQ(ReadFileBytes("save.dat"), new_bytes);
  EXPECT_FALSE(FileExists("save.dat.tmp"));
  EXPECT_EQ(g_faults.calls, (std::vector<std::string>{"open save.dat.tmp", "write", "fsync file", "close",
                                                      "rename save.dat.tmp save.dat", "open folder", "fsync folder",
                                                      "close"}));
}

TEST_F(ReplaceFileTest, EveryFailureBeforeTheRenameLeavesTheOldFileAndNoOther) {
  for (const char* fault : {"write-half", "write", "fsync-file", "close", "rename", "open-temp"}) {
    SCOPED_TRACE(fault);
    g_faults = FaultyFiles{};
    g_faults.fail = fault;
    EXPECT_EQ(ReplaceFileDurably("save.dat", new_bytes.data(), new_bytes.size()), 0);
    EXPECT_EQ(ReadFileBytes("save.dat"), old_bytes);
    EXPECT_FALSE(FileExists("save.dat.tmp"));
    // Nothing reached the old file: no rename, or only the one that failed.
    int renames = 0;
    for (const std::string& call : g_faults.calls) renames += call.rfind("rename", 0) == 0 ? 1 : 0;
    EXPECT_EQ(renames, g_faults.fail == "rename" ? 1 : 0);
  }
}

// The folder's flush comes last: the new file is whole and in place, but the
// save says it may not outlive a power cut.
TEST_F(ReplaceFileTest, AFailedFolderSyncIsReported) {
  g_faults.fail = "fsync-folder";
  EXPECT_EQ(ReplaceFileDurably("save.dat", new_bytes.data(), new_bytes.size()), 0);
  EXPECT_EQ(ReadFileBytes("save.dat"), new_bytes);
  EXPECT_FALSE(FileExists("save.dat.tmp"));
}

TEST_F(ReplaceFileTest, AFileInAFolderSyncsThatFolderAndAnEmptySaveIsASave) {
  std::filesystem::create_directories("Saves");
  EXPECT_EQ(ReplaceFileDurably("Saves/slot.dat", nullptr, 0), 1);
  EXPECT_TRUE(FileExists("Saves/slot.dat"));
  EXPECT_TRUE(ReadFileBytes("Saves/slot.dat").empty());
  EXPECT_EQ(ReplaceFileDurably("", nullptr, 0), 0);
  EXPECT_EQ(ReplaceFileDurably("x.dat", nullptr, 4), 0);
  EXPECT_FALSE(FileExists("x.dat"));
}

}  // namespace
