// Fuzz target: the language and mission text files. Whatever the bytes, each
// of the 350 lines is the missing-line text or a string that ends inside the
// file's buffer and holds no line end (nor, in a file without zero bytes, a
// trailing control byte); nothing is
// left allocated after the free. A text without zero bytes, written again by
// the data kit from the lines loaded, loads to the same lines.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "datakit/langtext.h"
#include "driver/fuzz_support.h"

using fuzz_support::Check;

namespace {

// `plain`: the file holds no zero byte, so each string ends where its line was cut.
std::vector<std::string> CheckedLines(const char* const* lines, const char* buffer, size_t size, const char* missing,
                                      bool plain) {
  std::vector<std::string> texts;
  for (int32_t i = 0; i < TEXT_LINE_COUNT; ++i) {
    const char* line = lines[i];
    Check(line != nullptr);
    if (line != missing) {
      Check(buffer != nullptr && line >= buffer && line <= buffer + size);
      Check(std::memchr(line, 0, static_cast<size_t>(buffer + size + 1 - line)) != nullptr);
      const size_t length = std::strlen(line);
      Check(std::memchr(line, '\n', length) == nullptr);
      if (plain) Check(length == 0 || static_cast<uint8_t>(line[length - 1]) >= 32);
    }
    texts.emplace_back(line);
  }
  return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  fuzz_support::EnterScratchFolder();
  DebugLogEnabled = 0;
  ResetMemoryLog();
  // The two files are read alike; each input is one of them.
  const int32_t which = size % 2 == 0 ? 0 : 1;
  const char* name = which == 0 ? "LANG.ITA" : "MISSION.ITA";
  const char* const* lines = which == 0 ? LanguageLines : MissionLines;
  const char* missing = which == 0 ? LanguageMissingText : MissionMissingText;
  Check(fuzz_support::WriteScratchFile(name, data, size));
  Check(LoadTextLines(name, which) == TEXT_LINE_COUNT);
  const char* buffer = which == 0 ? LanguageTextBuffer : MissionTextBuffer;
  const bool plain = size == 0 || std::memchr(data, 0, size) == nullptr;
  const std::vector<std::string> texts = CheckedLines(lines, buffer, size, missing, plain);
  if (plain) {
    Check(datakit::WriteTextFile(name, texts));
    Check(LoadTextLines(name, which) == TEXT_LINE_COUNT);
    for (int32_t i = 0; i < TEXT_LINE_COUNT; ++i) Check(texts[static_cast<size_t>(i)] == lines[i]);
  }
  FreeLanguageText();
  for (const MemoryLogEntry& e : MemoryLog) Check(e.block == nullptr);
  return 0;
}

// Seeds: the demo's texts, the kit's numbered lines with CRLF ends, and the
// edge files of the tests (no final line end, a one-byte last line, control bytes).
extern "C" void TavrenFuzzSeeds(void (*add)(const uint8_t* data, size_t size)) {
  std::vector<std::vector<uint8_t>> seeds = {
      datakit::TextFileBytes(datakit::DemoLanguageLines()), datakit::TextFileBytes(datakit::DemoMissionLines()),
      datakit::TextFileBytes(datakit::NumberedLines(40), "\r\n"), datakit::TextFileBytes({"AB", "C D\t"}, "\r\n")};
  for (const std::string& edge : {std::string("AB\nCD"), std::string("AB\nC"), std::string("A\n\nB\n"),
                                  std::string("A\x01" "B\x01\x02\n", 6), std::string("\n"), std::string("Z")})
    seeds.emplace_back(edge.begin(), edge.end());
  for (const std::vector<uint8_t>& seed : seeds) add(seed.data(), seed.size());
}
