/*
 * Confirms that a test's working directory is the folder GameFolder() reports.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include "support/testing.h"

TEST(Smoke, RunsInItsOwnGameFolder) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(testing_support::GameFolder(), std::string(cwd));
}
