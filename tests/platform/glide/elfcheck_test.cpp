// The look at a Glide library file before the system's loader maps it: kit-made
// files, good and broken in each way the check reads.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "datakit/elf.h"
#include "platform/glide/elfcheck.h"

namespace {

// The two sizes are the bytes at hand and the length of the whole file. Here they are equal, as if
// the file had been read completely.
const char* Problem(const std::vector<uint8_t>& bytes) { return ElfLibraryProblem(bytes.data(), bytes.size(), bytes.size()); }

// Each row makes one kind of change to a library that would pass, so the message it expects can be
// traced to that change.
TEST(ElfCheck, AcceptsOnlyWholeSharedObjectsOfThisMachine) {
  struct Case {
    const char* what;
    std::function<void(datakit::ElfDescription&)> change;
    const char* problem;  // null: accepted
  };
  // The loadable segment ends at 0x300: a file of that size passes and one of 0x2FF is cut short.
  // The dynamic table row first shrinks segment 0, so that segment 1 is the one that overruns. In
  // the wrapping row, the offset 2^64 - 9 plus 0x100 comes to 0xF7 in 64 bits, which would look as
  // if it fits in 0x300; the check must therefore not trust that plain sum.
  const std::vector<Case> cases = {
      {"the minimal library", [](datakit::ElfDescription&) {}, nullptr},
      {"a segment ending exactly at the end of the file", [](datakit::ElfDescription& f) { f.file_size = 0x300; },
       nullptr},
      {"cut inside the loadable segment", [](datakit::ElfDescription& f) { f.file_size = 0x2FF; },
       "cut short: a segment reaches past the end of the file"},
      {"cut inside the dynamic table", [](datakit::ElfDescription& f) { f.segments[0].file_bytes = 0x100; f.file_size = 0x250; },
       "cut short: a segment reaches past the end of the file"},
      {"cut inside the program headers", [](datakit::ElfDescription& f) { f.file_size = 100; },
       "cut short in its program headers"},
      {"cut inside the file header", [](datakit::ElfDescription& f) { f.file_size = 40; },
       "cut short in its file header"},
      {"a segment offset that wraps around",
       [](datakit::ElfDescription& f) { f.segments[1] = {2, ~0ull - 8, 0x100, 0x100}; f.file_size = 0x300; },
       "cut short: a segment reaches past the end of the file"},
      {"a 32-bit library", [](datakit::ElfDescription& f) { f.elf_class = 1; }, "not built for this machine"},
      {"a big-endian library", [](datakit::ElfDescription& f) { f.byte_order = 2; }, "not built for this machine"},
      {"another machine", [](datakit::ElfDescription& f) { f.machine = 40; }, "not built for this machine"},
      {"a program", [](datakit::ElfDescription& f) { f.type = 2; }, "not a shared library"},
      {"an object file", [](datakit::ElfDescription& f) { f.type = 1; }, "not a shared library"},
      {"an unknown version", [](datakit::ElfDescription& f) { f.version = 2; }, "of an unknown ELF version"},
      {"program headers of another size", [](datakit::ElfDescription& f) { f.header_size = 32; },
       "without a usable program header table"},
      {"no program headers", [](datakit::ElfDescription& f) { f.header_count = 0; },
       "without a usable program header table"},
      {"more program headers than the file holds", [](datakit::ElfDescription& f) { f.header_count = 0xFFFE; },
       "cut short in its program headers"},
      {"a segment larger in the file than in memory",
       [](datakit::ElfDescription& f) { f.segments[0].memory_bytes = 0x100; },
       "with a segment larger in the file than in memory"},
      {"no loadable segment", [](datakit::ElfDescription& f) { f.segments[0].type = 4; }, "without a loadable segment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new description for each row keeps one row's change from leaking into the next.
    datakit::ElfDescription file = datakit::MinimalSharedObject();
    c.change(file);
    const char* problem = Problem(datakit::ElfFileBytes(file));
    if (c.problem == nullptr) {
      // The streamed text is evaluated only when the check fails, and then problem is not null.
      EXPECT_EQ(problem, nullptr) << problem;
    } else {
      ASSERT_NE(problem, nullptr);
      EXPECT_STREQ(problem, c.problem);
    }
  }
  // Both inputs are shorter than an ELF header, yet they are called "not an ELF file" and not "cut
  // short": the opening bytes are judged before the length.
  EXPECT_STREQ(Problem({'#', '!', '/', 'b', 'i', 'n'}), "not an ELF file");
  EXPECT_STREQ(Problem({}), "not an ELF file");
}

// Only the start of a file is read; what the check needs must be in it, and the
// segments are measured against the whole file.
TEST(ElfCheck, MeasuresSegmentsAgainstTheWholeFile) {
  datakit::ElfDescription file = datakit::MinimalSharedObject();
  // Both sizes grow together; raising file_bytes alone would trip the check for a segment larger
  // in the file than in memory.
  file.segments[0].file_bytes = file.segments[0].memory_bytes = 0x20000;
  const std::vector<uint8_t> bytes = datakit::ElfFileBytes(file);
  ASSERT_EQ(bytes.size(), 0x20000u);
  EXPECT_EQ(ElfLibraryProblem(bytes.data(), ELF_CHECK_HEAD_BYTES, bytes.size()), nullptr);
  // The bytes are the same as in the accepted call. Only the stated file length drops, by one, and
  // the segment no longer fits.
  EXPECT_STREQ(ElfLibraryProblem(bytes.data(), ELF_CHECK_HEAD_BYTES, 0x1FFFF),
               "cut short: a segment reaches past the end of the file");
  // More bytes at hand than the file is said to hold is a contradiction, and it is refused before
  // any finding about the contents.
  EXPECT_STREQ(ElfLibraryProblem(bytes.data(), 0x300, 0x200), "cannot be read");

  datakit::ElfDescription far = datakit::MinimalSharedObject();
  // This puts the program headers just past the part that is read. The segment is enlarged too, so
  // the file really reaches that far and the answer is about where the headers are, not about a
  // cut file.
  far.header_offset = ELF_CHECK_HEAD_BYTES;
  far.segments[0].file_bytes = far.segments[0].memory_bytes = ELF_CHECK_HEAD_BYTES + 0x100;
  const std::vector<uint8_t> far_bytes = datakit::ElfFileBytes(far);
  EXPECT_STREQ(ElfLibraryProblem(far_bytes.data(), ELF_CHECK_HEAD_BYTES, far_bytes.size()),
               "with its program headers far into the file");
}

}  // namespace
