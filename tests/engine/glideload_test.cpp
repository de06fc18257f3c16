// The Glide library loader: export names, complete and incomplete libraries,
// in process and as a real shared library built by the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/backend3d.h"
#include "engine/d3d/d3dglide.h"
#include "engine/glide.h"
#include "engine/glideload.h"
#include "engine/glidewrap.h"
#include "platform/display/ddraw_testing.h"
#include "platform/glide/glidelib.h"
#include "support/engine_fakes.h"
#include "support/glide_recorder.h"
#include "support/testing.h"

using namespace engine_test;

namespace {

// Linear, case-sensitive match against a fixed list of 43 names, the calls a library must export
// to be accepted. The list is kept by hand beside the tests, so a change in the required calls has
// to be made here and in the expected count as well.
bool IsCalled(const std::string& name) {
  static const char* const kCalled[] = {
      "grAlphaBlendFunction", "grAlphaCombine", "grAlphaTestFunction", "grAlphaTestReferenceValue",
      "grBufferClear", "grBufferSwap", "grClipWindow", "grColorCombine", "grColorMask", "grConstantColorValue",
      "grCullMode", "grDepthBiasLevel", "grDepthBufferFunction", "grDepthBufferMode", "grDepthMask",
      "grDrawLine", "grDrawPolygonVertexList", "grDrawTriangle", "grFogColorValue", "grFogMode", "grFogTable",
      "grLfbConstantDepth", "grLfbLock", "grLfbUnlock", "grSstIdle", "grSstPerfStats", "grSstResetPerfStats",
      "grSstSelect", "grTexCombineFunction", "grTexDownloadMipMap", "grTexDownloadTable", "grTexFilterMode",
      "grTexMaxAddress", "grTexMinAddress", "grTexSource", "guDrawTriangleWithClip", "guFogGenerateExp",
      "grGlideInit", "grGlideShutdown", "grSstQueryHardware", "grSstWinOpen", "grSstWinClose", "grSstControl"};
  for (const char* c : kCalled)
    if (name == c) return true;
  return false;
}

// Every entry as it was in `idle`, the table a fresh process starts with.
void ExpectTableIs(const GlideCallTable& idle) {
  // Walks the table as an array of pointer-sized slots, which holds only while every member of
  // GlideCallTable is a single pointer. The copy through memcpy reads a slot without casting
  // between the different function pointer types.
  for (int i = 0; i < GLIDE_TABLE_SIZE; ++i) {
    void* wanted = nullptr;
    std::memcpy(&wanted, reinterpret_cast<const unsigned char*>(&idle) + i * sizeof(void*), sizeof wanted);
    EXPECT_EQ(TableEntry(i), wanted) << GlideCallName(i);
  }
}

}  // namespace

TEST(GlideLoader, BuildsDecoratedExportNames) {
  struct Row {
    int index;
    const char* name;
  };
  // The number after the @ is the size of the arguments in bytes, four for each on a 32-bit
  // system: grDrawTriangle takes three pointers, giving 12, and grSstWinOpen takes seven
  // arguments, giving 28.
  const Row rows[] = {{0, "_grAADrawLine@8"},          {11, "_grBufferNumPending@0"},
                      {34, "_grDrawTriangle@12"},       {46, "_grLfbLock@24"},
                      {102, "_guTexAllocateMemory@60"}, {105, "_guTexCreateColorMipMap@0"},
                      {116, "_grSstWinOpen@28"},        {118, "_grSstControl@4"}};
  for (const Row& r : rows) {
    char buffer[64];
    ASSERT_TRUE(GlideDecoratedName(r.index, buffer, sizeof buffer)) << r.index;
    EXPECT_STREQ(buffer, r.name);
  }
  char buffer[64];
  // Index 118 is the last one with a name, so 119 and -1 test both ends of the range.
  EXPECT_FALSE(GlideDecoratedName(119, buffer, sizeof buffer));
  EXPECT_FALSE(GlideDecoratedName(-1, buffer, sizeof buffer));
  // "_grDrawTriangle@12" needs 19 bytes with its terminator. A buffer of 8 must give a refusal,
  // because a shortened name would look up the wrong export.
  EXPECT_FALSE(GlideDecoratedName(34, buffer, 8));
}

TEST(GlideLoader, TheGameCallsFortyThreeLibraryCalls) {
  int called = 0;
  // Counts table names found in the list, so a misspelt name in the list lowers the total and
  // fails here instead of passing unnoticed.
  for (int i = 0; i < GLIDE_LIBRARY_CALLS; ++i) called += IsCalled(GlideCallName(i)) ? 1 : 0;
  EXPECT_EQ(called, 43);
}

TEST(GlideLoader, ACompleteLibraryFillsEveryLibraryEntryAndEmptiesTheVariants) {
  UseFakeGlideLibrary();
  // Non-null markers make both outcomes visible: the load that fails must leave them alone, and
  // the one that succeeds must clear them.
  GlideTable.DrawTriangleDepthVariant = &d3d::DrawTriangleDepthVariant;
  GlideTable.DrawLineDepthVariant = &d3d::DrawLineDepthVariant;
  EXPECT_EQ(LoadGlideFunctions(), 0);  // nothing loaded yet: the table stays
  EXPECT_EQ(GlideTable.DrawTriangleDepthVariant, &d3d::DrawTriangleDepthVariant);

  EXPECT_EQ(AddGlideDevice(), 1);
  EXPECT_EQ(GlideLibraryLoaded, 1);
  ASSERT_EQ(Device3DCount, 1);
  EXPECT_EQ(Device3DList[0].kind, DEVICE3D_GLIDE);
  EXPECT_STREQ(Device3DList[0].adapterName, "3Dfx");
  EXPECT_STREQ(Device3DList[0].deviceName, "Glide 2.x");
  EXPECT_EQ(Device3DList[0].eightBitTextures, 0);

  ASSERT_EQ(LoadGlideFunctions(), 1);
  // The expected address is looked up by the entry's own name, so two entries swapped in the
  // table's order would be caught.
  for (int i = 0; i < GLIDE_LIBRARY_CALLS; ++i) EXPECT_EQ(TableEntry(i), FakeGlideAddress(GlideCallName(i))) << i;
  for (int i = GLIDE_LIBRARY_CALLS; i < GLIDE_TABLE_SIZE; ++i) EXPECT_EQ(TableEntry(i), nullptr) << i;
  // Filling the table reuses the handle that AddGlideDevice opened, so the library is opened once
  // for both steps.
  EXPECT_EQ(FakeGlide().opens, 1);
}

TEST(GlideLoader, FindsDecoratedNamesWhenThePlainOnesAreMissing) {
  UseFakeGlideLibrary();
  FakeGlide().decorated = true;
  ASSERT_EQ(AddGlideDevice(), 1);
  ASSERT_EQ(LoadGlideFunctions(), 1);
  EXPECT_EQ(GlideTable.grDrawTriangle, FakeGlideAddress("_grDrawTriangle@12"));
  EXPECT_EQ(GlideTable.grSstWinOpen, FakeGlideAddress("_grSstWinOpen@28"));
  // The comparison above would also hold if both sides were null, so the entry is checked on its
  // own.
  EXPECT_NE(GlideTable.grSstWinOpen, nullptr);
}

TEST(GlideLoader, ALibraryMissingACallTheGameMakesIsNotOffered) {
  UseFakeGlideLibrary();
  // One absent name out of the required ones is enough to turn the whole library down.
  FakeGlide().missing = {"grTexSource"};
  EXPECT_EQ(AddGlideDevice(), 0);
  EXPECT_EQ(GlideLibraryLoaded, 0);
  EXPECT_EQ(GlideLibraryHandle, nullptr);
  EXPECT_EQ(Device3DCount, 0);
  // The library has to be opened before its exports can be checked, so a refusal must also close
  // it again.
  EXPECT_EQ(FakeGlide().closes, 1);
  EXPECT_EQ(LoadGlideFunctions(), 0);
}

TEST(GlideLoader, CallsTheGameNeverMakesMayBeMissing) {
  UseFakeGlideLibrary();
  // None of these three is in the list of required calls. Note guTexSource, which differs by one
  // letter from the required grTexSource.
  FakeGlide().missing = {"grAADrawLine", "guTexSource", "grSstQueryBoards"};
  ASSERT_EQ(AddGlideDevice(), 1);
  ASSERT_EQ(LoadGlideFunctions(), 1);
  EXPECT_EQ(GlideTable.grAADrawLine, nullptr);
  EXPECT_EQ(GlideTable.guTexSource, nullptr);
  EXPECT_EQ(GlideTable.grSstQueryBoards, nullptr);
  EXPECT_NE(GlideTable.grDrawTriangle, nullptr);
}

TEST(GlideLoader, NoLibraryNoEntry) {
  UseFakeGlideLibrary();
  FakeGlide().present = false;
  EXPECT_EQ(AddGlideDevice(), 0);
  EXPECT_EQ(Device3DCount, 0);
  // The failed attempt counts as an open, which shows that the library was looked for.
  EXPECT_EQ(FakeGlide().opens, 1);
}

TEST(GlideLoader, WithFourEntriesListedNothingIsLoaded) {
  UseFakeGlideLibrary();
  // Only the count is raised, with no real entries behind it. The full list must be noticed before
  // the library is opened, hence no opens below.
  Device3DCount = MAX_3D_DEVICES;
  EXPECT_EQ(AddGlideDevice(), 0);
  EXPECT_EQ(FakeGlide().opens, 0);
  EXPECT_EQ(Device3DCount, MAX_3D_DEVICES);
  // The count is a global, so it is put back before anything else can read entries that were never
  // filled in.
  Device3DCount = 0;
}

TEST(GlideLoader, FreeingTwiceUnloadsOnce) {
  UseFakeGlideLibrary();
  ASSERT_EQ(AddGlideDevice(), 1);
  FreeGlideLibrary();
  EXPECT_EQ(GlideLibraryHandle, nullptr);
  // The flag stays at 1 after the library is freed. It is the null handle that tells the second
  // call there is nothing left to unload.
  EXPECT_EQ(GlideLibraryLoaded, 1);
  FreeGlideLibrary();
  EXPECT_EQ(FakeGlide().closes, 1);
  // Nothing to fill the table from any more.
  EXPECT_EQ(LoadGlideFunctions(), 0);
}

// Nothing may call into a library once it is unloaded: its addresses leave the table.
TEST(GlideLoader, UnloadingPutsTheIdleTableBack) {
  // Copied by value before anything is loaded, since the global table is overwritten in place.
  const GlideCallTable idle = GlideTable;
  UseFakeGlideLibrary();
  // With no display adapters there are no Direct3D devices, so entry 0 can only be the Glide one.
  DDTestSetAdapters({});
  ASSERT_EQ(Select3DDevice(0, 0, 0), 1);
  ASSERT_EQ(GlideTable.grDrawTriangle, FakeGlideAddress("grDrawTriangle"));
  Free3DDevices();
  EXPECT_EQ(FakeGlide().closes, 1);
  ExpectTableIs(idle);
  GrVertex v[3] = {};
  // Idle entries must be callable, not null: drawing does nothing and opening a window reports
  // failure. The empty recorder then shows that neither call reached the fake library.
  GlideTable.grDrawTriangle(&v[0], &v[1], &v[2]);
  EXPECT_EQ(GlideTable.grSstWinOpen(TestWindow(), GR_RESOLUTION_640x480, 0, 0, 0, 2, 1), FXFALSE);
  EXPECT_TRUE(glide_recorder::CallNames().empty());
}

// --- a real shared library ---------------------------------------------------------------

namespace {

// The names form the outer loop, so a c++ in the last folder of PATH wins over a g++ in the first.
// An unset PATH gives no folders and an empty result.
std::string FindCompiler() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  std::string dir;
  std::vector<std::string> folders;
  while (std::getline(dirs, dir, ':')) folders.push_back(dir);
  for (const char* name : {"c++", "g++", "clang++"})
    for (const std::string& d : folders) {
      std::string candidate = d + "/" + name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
  return "";
}

// Writes and builds a library exporting every Glide call but `left_out`;
// returns its absolute path, or "" when no compiler could build it.
std::string BuildLibrary(const std::string& file, const std::string& left_out) {
  // The source goes to a relative path and the compiler is handed the same relative name, so both
  // must run with the same working directory.
  std::ofstream src(file + ".cpp");
  // Each generated function appends its name to one string, which FakeGlideCalls hands back as the
  // call trace. The extern "C" linkage keeps the exported names unmangled, so they can be found by
  // their plain names.
  src << "#include <string>\n"
         "static std::string calls;\n"
         "extern \"C\" const char* FakeGlideCalls() { return calls.c_str(); }\n"
         "extern \"C\" void grGlideInit() { calls += \"grGlideInit;\"; }\n"
         "extern \"C\" int grSstQueryHardware(int* config) {\n"
         "  calls += \"grSstQueryHardware;\"; if (config) *config = 1; return 1; }\n"
         "extern \"C\" unsigned grTexMaxAddress(int) { calls += \"grTexMaxAddress;\"; return 0x3FFFF8; }\n";
  // These three have bodies of their own above because the tests use their results. The loop must
  // skip them, as a second definition would not compile.
  const std::string written[] = {"grGlideInit", "grSstQueryHardware", "grTexMaxAddress"};
  for (int i = 0; i < GLIDE_LIBRARY_CALLS; ++i) {
    const std::string name = GlideCallName(i);
    if (name == left_out || std::find(std::begin(written), std::end(written), name) != std::end(written)) continue;
    src << "extern \"C\" void " << name << "() { calls += \"" << name << ";\"; }\n";
  }
  // Closing flushes the source to disk before the compiler reads it.
  src.close();
  const std::string compiler = FindCompiler();
  if (compiler.empty()) return "";
  const std::string library = testing_support::GameFolder() + "/" + file + ".so";
  testing_support::ProcessResult r = testing_support::RunProgram(
      compiler, {"-shared", "-fPIC", "-O0", "-o", library, file + ".cpp"}, testing_support::GameFolder(), {});
  // A compiler that fails marks the test as failed, while a missing compiler only leads the caller
  // to skip. Both return an empty path.
  if (r.exit_status != 0) {
    ADD_FAILURE() << "building the test library failed: " << r.err;
    return "";
  }
  return library;
}

}  // namespace

TEST(GlideLoader, LoadsARealSharedLibrary) {
  const GlideCallTable idle = GlideTable;
  const std::string library = BuildLibrary("fakeglide", "");
  if (library.empty()) GTEST_SKIP() << "no C++ compiler to build the test library";
  // The variable must be set before a device is selected, because selecting is what loads the
  // library.
  ASSERT_EQ(::setenv("TAVREN_GLIDE_LIBRARY", library.c_str(), 1), 0);
  EXPECT_EQ(std::string(GlideLibraryName()), library);
  DDTestSetAdapters({});
  ASSERT_EQ(Select3DDevice(0, 0, 0), 1);
  EXPECT_EQ(IsDirect3DActive(), 0);
  ASSERT_EQ(Device3DCount, 1);
  EXPECT_STREQ(Device3DList[0].deviceName, "Glide 2.x");
  for (int i = 0; i < GLIDE_LIBRARY_CALLS; ++i) EXPECT_NE(TableEntry(i), nullptr) << GlideCallName(i);
  for (int i = GLIDE_LIBRARY_CALLS; i < GLIDE_TABLE_SIZE; ++i) EXPECT_EQ(TableEntry(i), nullptr);

  StartGlide();
  GrHwConfiguration config{};
  EXPECT_EQ(QueryGlideHardware(&config), 1);
  EXPECT_EQ(config.num_sst, 1);
  EXPECT_EQ(GlideTable.grTexMaxAddress(0), 0x3FFFF8u);
  // FakeGlideCalls is no Glide call and has no table entry, so it is fetched from the handle
  // directly. The pointer is good only until Free3DDevices unloads the library.
  auto calls = reinterpret_cast<const char* (*)()>(FindGlideExport(GlideLibraryHandle, "FakeGlideCalls"));
  ASSERT_NE(calls, nullptr);
  // The exact string checks the order too, and shows that loading and filling the table called
  // nothing in the library.
  EXPECT_STREQ(calls(), "grGlideInit;grSstQueryHardware;grTexMaxAddress;");
  Free3DDevices();
  EXPECT_EQ(GlideLibraryHandle, nullptr);
  ExpectTableIs(idle);
  EXPECT_EQ(GlideTable.grTexMaxAddress(0), 0u);  // the idle entry, not the unloaded library
}

TEST(GlideLoader, RefusesARealLibraryWithoutACalledExport) {
  // grSstWinOpen is a required call, and with no adapters listed there is no other device to fall
  // back on, so selecting fails outright.
  const std::string library = BuildLibrary("partglide", "grSstWinOpen");
  if (library.empty()) GTEST_SKIP() << "no C++ compiler to build the test library";
  ASSERT_EQ(::setenv("TAVREN_GLIDE_LIBRARY", library.c_str(), 1), 0);
  DDTestSetAdapters({});
  EXPECT_EQ(Select3DDevice(0, 0, 0), 0);
  EXPECT_EQ(Device3DCount, 0);
  EXPECT_EQ(GlideLibraryHandle, nullptr);
}

// A copy of the library cut short: before it is handed to the system's loader
// (which would die on it) it is refused, with a log line, and the Direct3D
// devices stay as they were.
TEST(GlideLoader, ALibraryCutShortIsRefusedWithALogLine) {
  const std::string library = BuildLibrary("cutglide", "");
  if (library.empty()) GTEST_SKIP() << "no C++ compiler to build the test library";
  std::vector<uint8_t> bytes = testing_support::ReadFileBytes(library);
  // Half of more than 4096 bytes still holds the file's header, so the refusal comes from the
  // segment check and not from an unreadable start.
  ASSERT_GT(bytes.size(), 4096u);
  const std::string cut = testing_support::GameFolder() + "/cut.so";
  bytes.resize(bytes.size() / 2);
  ASSERT_TRUE(testing_support::WriteFileBytes(cut, bytes));
  ASSERT_EQ(::setenv("TAVREN_GLIDE_LIBRARY", cut.c_str(), 1), 0);
  // One Direct3D device is listed this time, so selecting still succeeds and entry 0 shows which
  // kind is left.
  DDTestSetAdapters({AdapterWith({DeviceNumbered(0)})});
  EXPECT_EQ(Select3DDevice(0, 0, 0), 1);
  ASSERT_EQ(Device3DCount, 1);
  EXPECT_EQ(Device3DList[0].kind, DEVICE3D_DIRECT3D);
  EXPECT_EQ(GlideLibraryHandle, nullptr);
  const std::vector<uint8_t> log = testing_support::ReadFileBytes("debug.log");
  EXPECT_NE(std::string(log.begin(), log.end())
                .find("Glide library refused: " + cut + " is cut short: a segment reaches past the end of the file"),
            std::string::npos)
      << std::string(log.begin(), log.end());
}

// The default name is searched for as the system would, and the file found is
// checked before it is loaded: a cut one on the library path is refused, a
// whole one loads.
TEST(GlideLoader, TheDefaultLibraryOnTheLibraryPathIsCheckedToo) {
  const std::string library = BuildLibrary("pathglide", "");
  if (library.empty()) GTEST_SKIP() << "no C++ compiler to build the test library";
  ASSERT_EQ(::unsetenv("TAVREN_GLIDE_LIBRARY"), 0);
  const std::string folder = testing_support::MakeSubFolder("libs");
  // The search has to get past a folder that does not exist and an empty entry before it reaches
  // the one holding the file.
  ASSERT_EQ(::setenv("LD_LIBRARY_PATH", ("/no-such-folder::" + folder).c_str(), 1), 0);
  std::vector<uint8_t> bytes = testing_support::ReadFileBytes(library);
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
  ASSERT_TRUE(testing_support::WriteFileBytes(folder + "/libglide2x.so", cut));
  EXPECT_EQ(LoadGlideLibrary(), 0);
  const std::vector<uint8_t> log = testing_support::ReadFileBytes("debug.log");
  EXPECT_NE(std::string(log.begin(), log.end()).find("Glide library refused: " + folder + "/libglide2x.so is cut short"),
            std::string::npos);

  const std::string whole = testing_support::MakeSubFolder("whole");
  // Replaces the path instead of adding to it, so the cut copy in the first folder cannot be found
  // before the whole one.
  ASSERT_EQ(::setenv("LD_LIBRARY_PATH", whole.c_str(), 1), 0);
  ASSERT_TRUE(testing_support::WriteFileBytes(whole + "/libglide2x.so", bytes));
  ASSERT_EQ(LoadGlideLibrary(), 1);
  ASSERT_NE(GlideLibraryHandle, nullptr);
  EXPECT_NE(FindGlideExport(GlideLibraryHandle, "FakeGlideCalls"), nullptr);
  // LoadGlideLibrary was called directly, without adding a device, so the test closes the handle
  // itself and clears it to keep a later free from closing it twice.
  CloseGlideLibrary(GlideLibraryHandle);
  GlideLibraryHandle = nullptr;
}

TEST(GlideLoader, AMissingLibraryIsNoEntry) {
  // A bare file name with no folder, unlike the absolute paths used above. Failing to find it must
  // be an ordinary 0 from both calls, with no device added.
  ASSERT_EQ(::setenv("TAVREN_GLIDE_LIBRARY", "libno-such-glide-library.so", 1), 0);
  EXPECT_EQ(LoadGlideLibrary(), 0);
  EXPECT_EQ(AddGlideDevice(), 0);
  EXPECT_EQ(Device3DCount, 0);
}
