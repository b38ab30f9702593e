// A history's run before its first supplier: the table read from a file on
// disk and its lots grouped by supplier, each of which takes seconds for
// millions of rows. Both look in for a break or an end signal all along, so
// that one that comes meanwhile is taken up at once.
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "dialogue/history_run.h"
#include "dialogue/table.h"
#include "platform/platform.h"
#include "tests/scratch.h"
#include "text/textio.h"

namespace {

long gBreaksTaken = 0;

// Takes up the break and records the next one at once: every place where
// the run looks in then counts one.
void CountAndBreakAgain() {
  ClearBreak();
  ++gBreaksTaken;
  raise(SIGINT);
}

// The breaks taken up while work runs, the console quiet.
template <typename Work>
long BreaksWhile(Work work) {
  EXPECT_TRUE(InstallBreakHandler());
  gBreaksTaken = 0;
  StartConsole(true, CountAndBreakAgain);
  raise(SIGINT);
  work();
  StartConsole(false, nullptr);
  ClearBreak();
  signal(SIGINT, SIG_DFL);
  return gBreaksTaken;
}

TEST(HistoryPoll, TheTableReadAndTheGroupingLookIn) {
  // A million lots of one supplier, none with a defect: the pooled test
  // has nothing to compute and its block is a few texts, so what looks in
  // is the read and the grouping.
  const long kRows = 1000000;
  std::string table = "ns,nc,ds,dc,supplier\n";
  for (long i = 0; i < kRows; ++i) table += "1,1,0,0,Acme\n";
  const std::string path = MakeScratchFile("bhp");
  ASSERT_FALSE(path.empty());
  {
    std::ofstream out(path, std::ios::binary);
    out << table;
  }
  const int fd = OpenInputFile(path.c_str());
  ASSERT_GE(fd, 0);
  static TestTable lots;
  bool read = false;
  // The file read in pieces of 4 KiB, each looked in on.
  EXPECT_GT(BreaksWhile([&] {
              read =
                  ReadTestTable("lots.csv", fd, &lots, kDefaultLabelColumn, kDefaultSupplierColumn);
            }),
            static_cast<long>(table.size() / 4096 / 2));
  CloseInputFile(fd);
  std::remove(path.c_str());
  ASSERT_TRUE(read);
  ASSERT_EQ(static_cast<std::size_t>(kRows), lots.tests.size());
  EXPECT_GT(BreaksWhile([&] { RunHistories("lots.csv", lots.tests, nullptr); }), kRows / 4096 / 2);
}

}  // namespace
