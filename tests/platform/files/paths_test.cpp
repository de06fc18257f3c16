/*
 * Checks how game-style names are turned into real paths, using small files made under the current
 * folder. ResolveGamePath matches each part without regard to case; its third argument selects
 * writing, where the last part may be missing. DeleteGameFile takes the same kind of names.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files/paths.h"
#include "support/testing.h"

using testing_support::WriteFileBytes;

TEST(GamePaths, FindsNamesWhateverTheirCaseAndSlashes) {
  std::filesystem::create_directories("Levels/Sub");
  ASSERT_TRUE(WriteFileBytes("Levels/Sub/MIAMI_01.lev", {1, 2, 3}));
  std::string out;
  ASSERT_TRUE(ResolveGamePath("LEVELS\\sub\\miami_01.LEV", out));
  EXPECT_EQ(out, "Levels/Sub/MIAMI_01.lev");
  EXPECT_FALSE(ResolveGamePath("LEVELS\\missing.lev", out));
}

TEST(GamePaths, RefusesNamesThatLeaveTheFolder) {
  std::string out;
  // Writing mode tolerates a missing file, so these refusals come from the names themselves. Even
  // "a\..\b", which would end inside the folder, is refused.
  for (const char* name : {"..\\x", "a/../../x", "/etc/passwd", "\\x", "C:\\x", "", "a\\..\\b"}) {
    EXPECT_FALSE(ResolveGamePath(name, out, true)) << name;
  }
  EXPECT_FALSE(ResolveGamePath(nullptr, out, true));
}

TEST(GamePaths, WritingKeepsTheExistingCaseAndNeedsTheFolders) {
  ASSERT_TRUE(WriteFileBytes("Config.DAT", {7}));
  std::string out;
  ASSERT_TRUE(ResolveGamePath("config.dat", out, true));
  EXPECT_EQ(out, "Config.DAT");
  ASSERT_TRUE(ResolveGamePath("new.bin", out, true));
  EXPECT_EQ(out, "new.bin");
  EXPECT_FALSE(ResolveGamePath("NoFolder\\new.bin", out, true));
}

TEST(GamePaths, DeleteIgnoresMissingFiles) {
  ASSERT_TRUE(WriteFileBytes("Scratch.tmp", {1}));
  EXPECT_EQ(DeleteGameFile("SCRATCH.TMP"), 1);
  EXPECT_FALSE(testing_support::FileExists("Scratch.tmp"));
  EXPECT_EQ(DeleteGameFile("SCRATCH.TMP"), 1);
  EXPECT_EQ(DeleteGameFile("Missing\\Folder.tmp"), 1);
  EXPECT_EQ(DeleteGameFile("..\\escape.tmp"), 0);
}
