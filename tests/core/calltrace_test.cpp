/*
 * Checks that the tracing macros run the wrapped call whether or not recording is on, and add just
 * the function's name to a shared list while it is. That list outlives a test, so each one clears
 * it before counting.
 */
#include <gtest/gtest.h>

#include "core/calltrace.h"

static int g_hits = 0;
static void Bump(int n) { g_hits += n; }

TEST(CallTrace, RecordsNamesOnlyWhileEnabledAndAlwaysCalls) {
  CallTraceEnabled = false;
  ClearCallTrace();
  g_hits = 0;
  TRACE_CALL(Bump(1));
  EXPECT_TRUE(RecordedCalls().empty());
  CallTraceEnabled = true;
  TRACE_CALL(Bump(2));
  // The space before the parenthesis must not end up in the recorded name.
  TRACE_CALL(Bump (3));
  CallTraceEnabled = false;
  EXPECT_EQ(g_hits, 6);
  ASSERT_EQ(RecordedCalls().size(), 2u);
  EXPECT_EQ(RecordedCalls()[0], "Bump");
  EXPECT_EQ(RecordedCalls()[1], "Bump");
}

static int Twice(int n) { return 2 * n; }

TEST(CallTrace, ResultFormGivesTheResultAndRecordsTheName) {
  ClearCallTrace();
  CallTraceEnabled = true;
  int r = TRACE_RESULT(Twice(21));
  CallTraceEnabled = false;
  int s = TRACE_RESULT(Twice(2));
  EXPECT_EQ(r, 42);
  EXPECT_EQ(s, 4);
  ASSERT_EQ(RecordedCalls().size(), 1u);
  EXPECT_EQ(RecordedCalls()[0], "Twice");
}
