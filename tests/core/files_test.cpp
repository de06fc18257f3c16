/*
 * Runs the file layer on real files in the working folder and on replaced hooks: a block reader
 * that records request sizes, an allocator that fails and a mount table written by the fixture.
 * Expected contents come from one byte pattern, so a wrong offset shows as a mismatch, and filler
 * bytes behind the buffers show an overrun. The counters, the log and the hooks are shared by the
 * whole process, so the reader and the allocator are put back after use.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/memory.h"
#include "support/testing.h"

using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

// Byte i is i * 7 + 3 modulo 256: 3, 10, 17 and so on. As 7 is odd, the values repeat only after
// 256 bytes, so shifted data does not compare equal by accident.
std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return bytes;
}

std::string DebugLog() {
  std::vector<uint8_t> bytes = ReadFileBytes("debug.log");
  return std::string(bytes.begin(), bytes.end());
}

// Every block read ReadFileProgress asks for, in bytes; the reads succeed
// without touching a real file.
std::vector<size_t> g_reads;
size_t RecordRead(void* dest, size_t size, size_t count, FILE*) {
  g_reads.push_back(size * count);
  // Fills as much as was asked for, so a request that is too large overwrites the 0xEE byte behind
  // the buffer.
  if (size * count > 0) std::memset(dest, 0x11, size * count);
  return count;
}

// Routes ReadFileBlock to RecordRead for one test and puts std::fread back afterwards; without
// that, later tests would get 0x11 bytes instead of file contents. The temporary file only
// supplies a valid handle, which RecordRead ignores.
class RecordedReads : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = std::tmpfile();
    ASSERT_NE(file_, nullptr);
    g_reads.clear();
    ReadFileBlock = RecordRead;
  }
  void TearDown() override {
    ReadFileBlock = std::fread;
    std::fclose(file_);
  }
  FILE* file_ = nullptr;
};

// The lowest free descriptor number: it moves when a call leaves a file open.
int LowestFreeDescriptor() {
  int fd = ::open(".", O_RDONLY);
  ::close(fd);
  // Already closed again, so the number is good for comparing before and after, not for use as a
  // descriptor.
  return fd;
}

}  // namespace

// --- ReadFileProgress ------------------------------------------------------------

TEST_F(RecordedReads, SingleElementReadsGoInPiecesOf65535) {
  struct Case {
    int32_t size;
    std::vector<size_t> reads;
  };
  // A read that ends on a piece boundary has no empty read after it: 196605 is 3 * 65535 and takes
  // three, while 196606 needs a fourth for its last byte. Size 0 still makes one request of zero
  // bytes.
  const std::vector<Case> cases = {
      {0, {0}},
      {1, {1}},
      {65535, {65535}},
      {65536, {65535, 1}},
      {196605, {65535, 65535, 65535}},
      {196606, {65535, 65535, 65535, 1}},
      {262140, {65535, 65535, 65535, 65535}},
      {262141, {65535, 65535, 65535, 65535, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    g_reads.clear();
    LoadingBytesRead = 0;
    // The extra byte is the guard behind the read, and it keeps the buffer from being empty at
    // size 0.
    std::vector<uint8_t> dest(static_cast<size_t>(c.size) + 1, 0xEE);
    EXPECT_TRUE(ReadFileProgress(dest.data(), c.size, 1, file_));
    EXPECT_EQ(g_reads, c.reads);
    EXPECT_EQ(LoadingBytesRead, c.size);
    EXPECT_EQ(LastReadFileProgressBytes, c.size);
    EXPECT_EQ(dest[static_cast<size_t>(c.size)], 0xEE) << "wrote past the read";
  }
  EXPECT_EQ(ReadFileProgressShortReads, 0);
}

// The split applies to a count of 1; here 4 * 100 goes out as a single request of 400 bytes.
// LoadingBytesRead is not reset in this test, so it has to be 0 at the start.
TEST_F(RecordedReads, SeveralElementsAreOneRead) {
  std::vector<uint8_t> dest(400);
  ReadFileProgress(dest.data(), 4, 100, file_);
  EXPECT_EQ(g_reads, std::vector<size_t>{400});
  EXPECT_EQ(LoadingBytesRead, 400);
}

TEST_F(RecordedReads, NegativeSizesReadNothing) {
  std::vector<uint8_t> dest(16, 0xEE);
  EXPECT_TRUE(ReadFileProgress(dest.data(), -1, 1, file_));
  EXPECT_TRUE(ReadFileProgress(dest.data(), 4, -4, file_));
  // The product is 2^32, which is 0 in 32 bits. Unlike size 0 with a count of 1, this must not
  // even make a request of zero bytes.
  EXPECT_TRUE(ReadFileProgress(dest.data(), 0x10000, 0x10000, file_));
  EXPECT_TRUE(g_reads.empty());
  EXPECT_EQ(LoadingBytesRead, 0);
  EXPECT_EQ(dest, std::vector<uint8_t>(16, 0xEE));
}

TEST(ReadFileProgress, ShortReadsZeroFillTheRestAndAreRecorded) {
  struct Case {
    const char* what;
    size_t file_size;
    int32_t size, count;
  };
  // The second case gets 65535 bytes from its first piece and 4465 from the next, where the file
  // ends. The third has 10 bytes for its second piece, so the zero fill has to cover the rest of
  // that piece and the whole third one.
  const Case cases[] = {
      {"one small element", 100, 200, 1},
      {"one element over several pieces", 70000, 140000, 1},
      {"a short piece in the middle", 65535 + 10, 3 * 65535, 1},
      {"several elements, the last one partial", 36, 8, 10},
      {"an empty file", 0, 64, 1},
  };
  int32_t shorts = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> content = Pattern(c.file_size);
    ASSERT_TRUE(WriteFileBytes("data.bin", content));
    FILE* file = std::fopen("data.bin", "rb");
    ASSERT_NE(file, nullptr);
    const size_t wanted = static_cast<size_t>(c.size) * static_cast<size_t>(c.count);
    std::vector<uint8_t> dest(wanted + 8, 0xAA);
    LoadingBytesRead = 0;
    EXPECT_TRUE(ReadFileProgress(dest.data(), c.size, c.count, file));
    std::fclose(file);

    // One element counts by bytes, several count by whole elements. The 36-byte file read as
    // elements of 8 gives 36 / 8 * 8 = 32, so the 4 bytes of the partial fifth element must come
    // out as zeros.
    size_t whole = c.count == 1 ? c.file_size : (c.file_size / c.size) * c.size;
    EXPECT_EQ(LastReadFileProgressBytes, static_cast<int32_t>(whole));
    EXPECT_TRUE(std::equal(content.begin(), content.begin() + static_cast<long>(whole), dest.begin()));
    for (size_t i = whole; i < wanted; ++i) ASSERT_EQ(dest[i], 0) << "byte " << i;
    for (size_t i = wanted; i < dest.size(); ++i) ASSERT_EQ(dest[i], 0xAA) << "wrote past the read";
    // The bar still counts what was asked for.
    EXPECT_EQ(LoadingBytesRead, static_cast<int32_t>(wanted));
    // The count runs on across the cases and grows by one per call, even when the call was split
    // into pieces.
    EXPECT_EQ(ReadFileProgressShortReads, ++shorts);
  }
  EXPECT_NE(DebugLog().find("ReadFileProgress: short read"), std::string::npos);
}

// --- whole files ------------------------------------------------------------------

TEST(GetFileLength, GivesTheLengthAndRewinds) {
  ASSERT_TRUE(WriteFileBytes("five.bin", Pattern(5)));
  FILE* file = std::fopen("five.bin", "rb");
  ASSERT_NE(file, nullptr);
  // Moves the position off the start, so that the 0 found below proves a rewind.
  std::fgetc(file);
  EXPECT_EQ(GetFileLength(file), 5);
  EXPECT_EQ(std::ftell(file), 0);
  std::fclose(file);
  EXPECT_EQ(GetFileLength(nullptr), 0);
}

TEST(LoadFileToNewBuffer, HoldsTheFileAndAZeroAfterIt) {
  std::filesystem::create_directories("levels");
  std::vector<uint8_t> content = Pattern(1000);
  ASSERT_TRUE(WriteFileBytes("levels/miami.d3d", content));
  int fds = LowestFreeDescriptor();

  // No load gives -1, so a length that was never written is noticed.
  int32_t length = -1;
  // The file on disk has a lower-case name and a folder separator of the other kind; the lookup
  // has to bridge both.
  uint8_t* block = static_cast<uint8_t*>(LoadFileToNewBufferSized("LEVELS\\MIAMI.D3D", &length));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(length, 1000);
  EXPECT_TRUE(std::equal(content.begin(), content.end(), block));
  EXPECT_EQ(block[1000], 0);
  // The caller owns the block and has to hand it to FreeMemory.
  FreeMemory(block);

  block = static_cast<uint8_t*>(LoadFileToNewBuffer("levels\\miami.d3d"));
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(std::equal(content.begin(), content.end(), block));
  FreeMemory(block);
  EXPECT_EQ(LowestFreeDescriptor(), fds);
}

namespace {
void* FailAlloc(size_t) { return nullptr; }
}  // namespace

// An empty file gives the same answer as a missing one: no block and length 0. The descriptor
// check at the end covers all these early exits, including the one where the file was found but
// memory ran out.
TEST(LoadFileToNewBuffer, MissingEmptyAndOutOfMemoryGiveNullAndLengthZero) {
  ASSERT_TRUE(WriteFileBytes("empty.bin", {}));
  ASSERT_TRUE(WriteFileBytes("full.bin", Pattern(64)));
  int fds = LowestFreeDescriptor();
  int32_t length = -1;
  EXPECT_EQ(LoadFileToNewBufferSized("missing.bin", &length), nullptr);
  EXPECT_EQ(length, 0);
  length = -1;
  EXPECT_EQ(LoadFileToNewBufferSized("empty.bin", &length), nullptr);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(LoadFileToNewBuffer("empty.bin"), nullptr);
  // The parent step must not be dropped from the name, as that would find the full.bin of this
  // folder.
  EXPECT_EQ(LoadFileToNewBuffer("..\\full.bin"), nullptr);

  void* (*saved)(size_t) = MemorySystemAlloc;
  MemorySystemAlloc = FailAlloc;
  length = -1;
  void* block = LoadFileToNewBufferSized("full.bin", &length);
  // Put back before the checks, so that only the load meets the failing allocator.
  MemorySystemAlloc = saved;
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(length, 0);  // never a length without its buffer
  EXPECT_EQ(LowestFreeDescriptor(), fds);
}

TEST(LoadFileToBuffer, NeverWritesPastItsCapacity) {
  std::vector<uint8_t> content = Pattern(300);
  ASSERT_TRUE(WriteFileBytes("table.dat", content));
  ASSERT_TRUE(WriteFileBytes("empty.dat", {}));
  struct Case {
    const char* name;
    int32_t capacity;
    int32_t result;
  };
  const Case cases[] = {
      {"table.dat", 300, 300},   // exactly the file
      {"table.dat", 512, 300},   // room to spare
      {"table.dat", 100, 100},   // an oversized file: only what fits
      {"table.dat", 0, 0},
      {"table.dat", -5, 0},
      {"empty.dat", 512, 0},
      {"missing.dat", 512, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " into " + std::to_string(c.capacity));
    // Larger than the largest capacity, 512, so an overrun lands in memory the test owns and can
    // inspect.
    std::vector<uint8_t> buffer(600, 0xAA);
    EXPECT_EQ(LoadFileToBuffer(c.name, buffer.data(), c.capacity), c.result);
    EXPECT_TRUE(std::equal(content.begin(), content.begin() + c.result, buffer.begin()));
    // Only bytes from the capacity on must be untouched. With 300 bytes loaded into 512, nothing
    // is asserted about bytes 300 to 511. A capacity of 0 or less protects the whole buffer.
    size_t untouched_from = c.capacity > 0 ? static_cast<size_t>(c.capacity) : 0;
    for (size_t i = untouched_from; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xAA) << "byte " << i;
  }
  EXPECT_NE(DebugLog().find("LoadFileToBuffer: table.dat holds 300 bytes, the buffer 100"), std::string::npos);
  // Cutting a file to the capacity is not a short read, since no more than fits is asked for.
  EXPECT_EQ(ReadFileProgressShortReads, 0);
}

TEST(SaveBufferToFile, WritesTheBytes) {
  std::vector<uint8_t> content = Pattern(77);
  EXPECT_EQ(SaveBufferToFile("out.bin", content.data(), 77), 1);
  EXPECT_EQ(ReadFileBytes("out.bin"), content);
  // The shorter save must leave 10 bytes, not 10 new ones followed by the old tail.
  EXPECT_EQ(SaveBufferToFile("out.bin", content.data(), 10), 1);
  EXPECT_EQ(ReadFileBytes("out.bin").size(), 10u);
  EXPECT_EQ(SaveBufferToFile("no_such_folder\\out.bin", content.data(), 77), 0);
  EXPECT_EQ(SaveBufferToFile("out.bin", content.data(), -1), 0);
}

TEST(ReplaceFileWithBuffer, ReplacesTheFileWhateverItsCaseAndLeavesNoOther) {
  ASSERT_TRUE(WriteFileBytes("SETTINGS.DAT", Pattern(10)));
  std::vector<uint8_t> content = Pattern(50);
  EXPECT_EQ(ReplaceFileWithBuffer("settings.dat", content.data(), 50), 1);
  EXPECT_EQ(ReadFileBytes("SETTINGS.DAT"), content);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    std::string name = entry.path().filename().string();
    // Leaves out the log and the .child_ entries. Any other name, such as a leftover temporary or
    // a second file spelled settings.dat, fails the comparison.
    if (name.rfind(".child_", 0) != 0 && name != "debug.log") names.push_back(name);
  }
  EXPECT_EQ(names, std::vector<std::string>{"SETTINGS.DAT"});

  // A new file takes the name as given.
  EXPECT_EQ(ReplaceFileWithBuffer("fresh.dat", content.data(), 50), 1);
  EXPECT_EQ(ReadFileBytes("fresh.dat"), content);
  EXPECT_EQ(ReplaceFileWithBuffer("missing_folder\\x.dat", content.data(), 50), 0);
}

// --- the CD-ROM search -------------------------------------------------------------

namespace {

// A mount table of our own in the system's format, with CD file systems and
// others mixed.
class CdDrives : public ::testing::Test {
 protected:
  // The table lists two CD file systems, iso9660 and udf, with an ext4 disk between them. The
  // extra folder is not in it and can be reached only through TAVREN_CD_PATH, which is cleared
  // first so that a value from the user's environment adds nothing.
  void SetUp() override {
    unsetenv("TAVREN_CD_PATH");
    base_ = testing_support::GameFolder();
    for (const char* d : {"cd1", "disk", "cd2", "extra"}) testing_support::MakeSubFolder(d);
    std::string table = "/dev/sr0 " + base_ + "/cd1 iso9660 ro 0 0\n" +
                        "/dev/sda1 " + base_ + "/disk ext4 rw 0 0\n" +
                        "/dev/sr1 " + base_ + "/cd2 udf ro 0 0\n";
    ASSERT_TRUE(WriteFileBytes("mounts.txt", std::vector<uint8_t>(table.begin(), table.end())));
    table_path_ = base_ + "/mounts.txt";
    // Only a pointer is stored here, so the string is a member and outlives the searches of the
    // test.
    CdMountTablePath = table_path_.c_str();
  }
  void TearDown() override { unsetenv("TAVREN_CD_PATH"); }
  // The root FindFileOnCD reports for the name, "" when none holds it.
  std::string Found(const char* name) {
    std::string root;
    return FindFileOnCD(name, root) ? root : "";
  }
  void Put(const std::string& folder, const std::string& name) {
    std::filesystem::create_directories(std::filesystem::path(base_ + "/" + folder + "/" + name).parent_path());
    ASSERT_TRUE(WriteFileBytes(base_ + "/" + folder + "/" + name, Pattern(8)));
  }
  std::string base_, table_path_;
};

}  // namespace

TEST_F(CdDrives, OnlyCdFileSystemsAreSearchedAndTheFirstThatHoldsTheFileWins) {
  std::string root = "unchanged";
  Put("disk", "fmvdata/render01.mpg");
  EXPECT_EQ(FindFileOnCD("FMVDATA\\RENDER01.MPG", root), 0);
  EXPECT_EQ(root, "unchanged");

  // The later drive gets its copy first. When cd1 then takes over, that shows the order of the
  // table decides, not which copy is older.
  Put("cd2", "fmvdata/render01.mpg");
  EXPECT_EQ(Found("FMVDATA\\RENDER01.MPG"), base_ + "/cd2");
  Put("cd1", "FMVDATA/Render01.mpg");
  EXPECT_EQ(Found("FMVDATA\\RENDER01.MPG"), base_ + "/cd1");
  // The file's own path comes too, in the letter case it has on the disc.
  std::string path = "unchanged";
  EXPECT_EQ(FindFileOnCD("FMVDATA\\RENDER01.MPG", root, &path), 1);
  EXPECT_EQ(path, base_ + "/cd1/FMVDATA/Render01.mpg");
  // A failed search leaves the path of the earlier success in place.
  EXPECT_EQ(FindFileOnCD("FMVDATA\\RENDER09.MPG", root, &path), 0);
  EXPECT_EQ(path, base_ + "/cd1/FMVDATA/Render01.mpg");
}

TEST_F(CdDrives, ExtraDataFoldersComeAfterTheDrives) {
  Put("extra", "FMVDATA/RENDER02.MPG");
  // Folders are separated by colons; the empty items and the folder that does not exist must not
  // stop the search before it reaches the last one.
  setenv("TAVREN_CD_PATH", (":" + base_ + "/nowhere::" + base_ + "/extra").c_str(), 1);
  EXPECT_EQ(Found("fmvdata\\render02.mpg"), base_ + "/extra");
  Put("cd2", "fmvdata/render02.mpg");
  EXPECT_EQ(Found("fmvdata\\render02.mpg"), base_ + "/cd2");
}

TEST_F(CdDrives, NamesStayUnderTheRootAndFoldersDoNotCount) {
  Put("disk", "secret.mpg");
  EXPECT_EQ(Found("..\\disk\\secret.mpg"), "");
  EXPECT_EQ(Found((base_ + "/disk/secret.mpg").c_str()), "");
  // A folder with the film's name must not pass for the film.
  std::filesystem::create_directories(base_ + "/cd1/FMVDATA/RENDER03.MPG");
  EXPECT_EQ(Found("FMVDATA\\RENDER03.MPG"), "");
  EXPECT_EQ(Found("nothing.mpg"), "");
}

TEST_F(CdDrives, NoMountTableStillSearchesTheExtraFolders) {
  std::string missing = base_ + "/no_such_table";
  CdMountTablePath = missing.c_str();
  Put("extra", "a.mpg");
  // The file is there, but with no drives and no extra folders set nothing leads to it.
  EXPECT_EQ(Found("a.mpg"), "");
  setenv("TAVREN_CD_PATH", (base_ + "/extra").c_str(), 1);
  EXPECT_EQ(Found("a.mpg"), base_ + "/extra");
}

TEST_F(CdDrives, AFilmIsLookedForInTheGameFolderFirst) {
  std::string path;
  Put("cd1", "FMVDATA/RENDER04.MPG");
  EXPECT_EQ(FindFileInGameOrCD("FMVDATA\\RENDER04.MPG", path), 1);
  EXPECT_EQ(path, base_ + "/cd1/FMVDATA/RENDER04.MPG");

  std::filesystem::create_directories("fmvdata");
  ASSERT_TRUE(WriteFileBytes("fmvdata/render04.mpg", Pattern(4)));
  EXPECT_EQ(FindFileInGameOrCD("FMVDATA\\RENDER04.MPG", path), 1);
  // A hit in the game folder gives a relative path in the case used on disk, while a hit on a
  // drive starts with that drive's root.
  EXPECT_EQ(path, "fmvdata/render04.mpg");
  EXPECT_EQ(FindFileInGameOrCD("FMVDATA\\RENDER05.MPG", path), 0);
}
