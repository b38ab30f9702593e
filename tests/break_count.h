// How often a piece of work looks in for a break: each break taken up
// records the next at once, so that every place where the work looks in
// counts one.
#ifndef BIASCHK_TESTS_BREAK_COUNT_H_
#define BIASCHK_TESTS_BREAK_COUNT_H_

#include <signal.h>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "text/textio.h"

inline long gBreaksTaken = 0;

// Takes up the break and records the next one at once.
inline void CountAndBreakAgain() {
  ClearBreak();
  ++gBreaksTaken;
  raise(SIGINT);
}

// The breaks taken up while work runs; quiet: the console's.
template <typename Work>
long BreaksWhile(Work work, bool quiet = false) {
  EXPECT_TRUE(InstallBreakHandler());
  gBreaksTaken = 0;
  StartConsole(quiet, CountAndBreakAgain);
  raise(SIGINT);
  work();
  StartConsole(false, nullptr);
  ClearBreak();
  signal(SIGINT, SIG_DFL);
  return gBreaksTaken;
}

#endif  // BIASCHK_TESTS_BREAK_COUNT_H_
