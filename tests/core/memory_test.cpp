/*
 * Checks the tracking allocator: zeroed blocks with guard bytes behind them, a log of fixed size
 * that notes where each block was requested, running byte totals, and leak reports shown as
 * message boxes. The fixture empties the log before each test and routes the boxes into g_boxes,
 * so that reports can be inspected. Tests call AllocMemory, FreeMemory and ReportMemoryLeaks and
 * then read the log and totals directly. Failures are staged by swapping MemorySystemAlloc, which
 * is put back after each test.
 */
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/memory.h"
#include "platform/window/window.h"
#include "platform/window/window_testing.h"

namespace {

struct Box {
  std::string caption, text;
  uint32_t flags;
};
std::vector<Box> g_boxes;

// Stores copies of both texts, so the record does not depend on how long the caller's buffers
// live.
void RecordBox(const char* caption, const char* text, uint32_t flags) { g_boxes.push_back({caption, text, flags}); }

// Hands out what the standard allocator gives, except for the calls marked to fail.
int g_alloc_calls = 0;
// Calls are numbered from 0, so -1 matches none of them.
int g_fail_call = -1;
void* FailingAlloc(size_t bytes) { return g_alloc_calls++ == g_fail_call ? nullptr : std::malloc(bytes); }

class MemoryLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMemoryLog();
    g_boxes.clear();
    SetMessageBoxListener(RecordBox);
  }
  void TearDown() override {
    // Both hooks are global and would otherwise carry over into the next test.
    SetMessageBoxListener(nullptr);
    MemorySystemAlloc = std::malloc;
  }
  // An entry counts as free when its block is null.
  static int LoggedEntries() {
    int n = 0;
    for (const MemoryLogEntry& e : MemoryLog) n += e.block != nullptr;
    return n;
  }
  // Points into the log itself, so what it shows changes once the block is freed.
  static const MemoryLogEntry* EntryOf(const void* block) {
    for (const MemoryLogEntry& e : MemoryLog)
      if (e.block == block) return &e;
    return nullptr;
  }
};

TEST_F(MemoryLogTest, BlocksAreZeroedGuardedAndLogged) {
  int32_t total = 0;
  // 0 is a valid request: it gives a real block that holds only its guard and has its own entry.
  for (int32_t size : {0, 1, 13, 4096}) {
    uint8_t* block = static_cast<uint8_t*>(AllocMemory(size, "x.cpp", 42));
    ASSERT_NE(block, nullptr) << size;
    for (int32_t i = 0; i < size; ++i) ASSERT_EQ(block[i], 0) << size << " at " << i;
    // The four guard bytes start right after the requested size and are not part of the logged
    // size.
    EXPECT_EQ(std::memcmp(block + size, "\x5A\x4B\x3C\x2D", 4), 0) << size;
    const MemoryLogEntry* entry = EntryOf(block);
    ASSERT_NE(entry, nullptr) << size;
    EXPECT_EQ(entry->size, size);
    ASSERT_NE(entry->note, nullptr);
    EXPECT_STREQ(entry->note, "File: x.cpp (Line: 42)");
    total += size;
  }
  EXPECT_EQ(MemoryAllocatedTotal, total);
  EXPECT_EQ(MemoryFreedTotal, 0);
  // Unused entries pass null to FreeMemory, which accepts it. Freeing clears entries where they
  // stand, so walking the log meanwhile skips none.
  for (MemoryLogEntry& e : MemoryLog) FreeMemory(e.block);
  EXPECT_EQ(MemoryFreedTotal, total);
  EXPECT_EQ(LoggedEntries(), 0);
}

TEST_F(MemoryLogTest, RefusedAndFailedAllocationsChangeNothing) {
  // Negative sizes are refused before the failing allocator is installed, so the totals checked
  // below cover both kinds of failure.
  EXPECT_EQ(AllocMemory(-1, "x.cpp", 1), nullptr);
  EXPECT_EQ(AllocMemory(INT32_MIN, "x.cpp", 2), nullptr);
  MemorySystemAlloc = FailingAlloc;
  g_fail_call = 0;
  EXPECT_EQ(AllocMemory(100, "x.cpp", 3), nullptr);
  EXPECT_EQ(MemoryAllocatedTotal, 0);
  EXPECT_EQ(LoggedEntries(), 0);
}

TEST_F(MemoryLogTest, FreeingReleasesTheEntryForTheNextBlock) {
  FreeMemory(nullptr);
  void* a = AllocMemory(10, "a.cpp", 1);
  void* b = AllocMemory(20, "b.cpp", 2);
  void* c = AllocMemory(30, "c.cpp", 3);
  // Entries are filled from the lowest index, so b has entry 1 and freeing it opens a gap between
  // a and c.
  ASSERT_EQ(MemoryLog[1].block, b);
  FreeMemory(b);
  EXPECT_EQ(MemoryFreedTotal, 20);
  EXPECT_EQ(MemoryLog[1].block, nullptr);
  EXPECT_EQ(MemoryLog[1].note, nullptr);
  void* d = AllocMemory(40, "d.cpp", 4);  // takes the lowest free entry
  EXPECT_EQ(MemoryLog[1].block, d);
  EXPECT_STREQ(MemoryLog[1].note, "File: d.cpp (Line: 4)");
  void* empty = AllocMemory(0, "e.cpp", 5);
  for (void* p : {a, c, d}) FreeMemory(p);
  // Balanced totals report nothing, even with a 0-byte block still logged.
  EXPECT_EQ(MemoryAllocatedTotal, MemoryFreedTotal);
  // The report goes by the totals first: 10 + 20 + 30 + 40 bytes were both allocated and freed, so
  // it does not look for the 0-byte block.
  ReportMemoryLeaks(nullptr);
  EXPECT_TRUE(g_boxes.empty());
  EXPECT_NE(EntryOf(empty), nullptr);
  FreeMemory(empty);
}

// A pointer the log does not know is released (the leak checker would say so
// otherwise) and nothing else changes.
TEST_F(MemoryLogTest, UnknownPointerIsReleasedWithoutTouchingTheLog) {
  void* kept = AllocMemory(8, "k.cpp", 1);
  // This block comes straight from malloc and has no entry, so its size is unknown and the freed
  // total stays 0.
  FreeMemory(std::malloc(16));
  EXPECT_EQ(MemoryFreedTotal, 0);
  EXPECT_EQ(EntryOf(kept)->size, 8);
  FreeMemory(kept);
}

TEST_F(MemoryLogTest, BlocksPastAFullLogAreHandedOutButNeverReported) {
  std::vector<void*> logged;
  for (int i = 0; i < MEMORY_LOG_SIZE; ++i) logged.push_back(AllocMemory(1, "full.cpp", i));
  EXPECT_EQ(LoggedEntries(), MEMORY_LOG_SIZE);
  uint8_t* extra = static_cast<uint8_t*>(AllocMemory(5, "extra.cpp", 7));
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(EntryOf(extra), nullptr);
  EXPECT_EQ(std::memcmp(extra + 5, "\x5A\x4B\x3C\x2D", 4), 0);
  // The 5 bytes are counted as allocated even though the full log has no room for the block.
  EXPECT_EQ(MemoryAllocatedTotal, MEMORY_LOG_SIZE + 5);
  for (void* p : logged) FreeMemory(p);
  ReportMemoryLeaks(nullptr);  // the totals differ by the unlogged block, the log is empty
  EXPECT_TRUE(g_boxes.empty());
  FreeMemory(extra);
  // The size to count as freed comes from the log, so freeing the extra block adds nothing and the
  // totals stay 5 apart.
  EXPECT_EQ(MemoryFreedTotal, MEMORY_LOG_SIZE);
}

TEST_F(MemoryLogTest, LeaksAreReportedOneBoxEachInEntryOrderThenReleased) {
  void* freed = AllocMemory(3, "gone.cpp", 1);
  void* first = AllocMemory(24, "x.cpp", 42);
  // This 0-byte block gets a box here because the 24 leaked bytes already make the totals differ,
  // and then every block still logged is reported.
  void* second = AllocMemory(0, "y.cpp", 7);
  // Leaves entry 0 empty, so the report has to step over a gap before the first leak.
  FreeMemory(freed);
  const int32_t allocated = MemoryAllocatedTotal, released = MemoryFreedTotal;
  char address[32];
  // The message shows the address in lower-case hex without a prefix, which this format
  // reproduces.
  std::snprintf(address, sizeof address, "%" PRIxPTR, reinterpret_cast<uintptr_t>(first));

  ReportMemoryLeaks(nullptr);
  ASSERT_EQ(g_boxes.size(), 2u);
  EXPECT_EQ(g_boxes[0].caption, "MEMORY FAULT");
  EXPECT_EQ(g_boxes[0].flags, MB_OK | MB_ICONWARNING);
  EXPECT_EQ(g_boxes[0].text, std::string("24 bytes of memory were not released from address $") + address +
                                 "!\nThis is due to poor use of malloc / free - resolve immediately!\n"
                                 "Memory Log: File: x.cpp (Line: 42)");
  EXPECT_NE(g_boxes[1].text.find("0 bytes of memory"), std::string::npos);
  EXPECT_NE(g_boxes[1].text.find("Memory Log: File: y.cpp (Line: 7)"), std::string::npos);
  EXPECT_EQ(LoggedEntries(), 0);  // released (the leak checker checks the blocks)
  // Releasing the leaks does not count as freeing: both totals keep their values from before the
  // report.
  EXPECT_EQ(MemoryAllocatedTotal, allocated);
  EXPECT_EQ(MemoryFreedTotal, released);
  (void)second;
}

TEST_F(MemoryLogTest, HeadlessLeakBoxGoesToStandardError) {
  SetMessageBoxListener(nullptr);
  AllocMemory(12, "leak.cpp", 9);
  ::testing::internal::CaptureStderr();
  ReportMemoryLeaks(nullptr);
  const std::string err = ::testing::internal::GetCapturedStderr();
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(err.rfind("MEMORY FAULT: 12 bytes of memory were not released", 0), 0u) << err;
  EXPECT_NE(err.find("Memory Log: File: leak.cpp (Line: 9)"), std::string::npos) << err;
}

TEST_F(MemoryLogTest, BlockWhoseNoteWasLostIsReportedWithoutIt) {
  MemorySystemAlloc = FailingAlloc;
  g_fail_call = 1;  // the block succeeds, its note's copy does not
  void* block = AllocMemory(6, "x.cpp", 5);
  ASSERT_NE(block, nullptr);
  // Losing the note does not undo the allocation: the block stays logged, and its report just
  // leaves out the note.
  EXPECT_EQ(EntryOf(block)->note, nullptr);
  ReportMemoryLeaks(nullptr);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].text.find("Memory Log"), std::string::npos);
  EXPECT_NE(g_boxes[0].text.find("resolve immediately!"), std::string::npos);
}

// Long source names are cut, never written past the note or the message.
TEST_F(MemoryLogTest, LongSourceNamesAreCutToTheBuffers) {
  // 300 characters are more than either buffer holds. The note is cut to 127 characters and the
  // whole message to 255, each with a terminator after it.
  const std::string name(300, 'n');
  AllocMemory(1, name.c_str(), 1);
  ASSERT_NE(MemoryLog[0].note, nullptr);
  EXPECT_EQ(std::strlen(MemoryLog[0].note), 127u);
  EXPECT_EQ(std::string(MemoryLog[0].note).rfind("File: nnn", 0), 0u);
  ReportMemoryLeaks(nullptr);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].text.size(), 255u);
}

TEST_F(MemoryLogTest, TotalsWrapAroundAt32Bits) {
  MemoryAllocatedTotal = INT32_MAX - 1;
  void* block = AllocMemory(10, "x.cpp", 1);
  // From INT32_MAX - 1 the first byte reaches INT32_MAX, the second wraps to INT32_MIN and the
  // other 8 give INT32_MIN + 8.
  EXPECT_EQ(MemoryAllocatedTotal, INT32_MIN + 8);
  FreeMemory(block);
}

}  // namespace
