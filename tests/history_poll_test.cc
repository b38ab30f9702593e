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
#include "tests/break_count.h"
#include "tests/scratch.h"
#include "text/textio.h"

namespace {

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
  EXPECT_GT(BreaksWhile(
                [&] {
                  read = ReadTestTable("lots.csv", fd, &lots, kDefaultLabelColumn,
                                       kDefaultSupplierColumn);
                },
                true),
            static_cast<long>(table.size() / 4096 / 2));
  CloseInputFile(fd);
  std::remove(path.c_str());
  ASSERT_TRUE(read);
  ASSERT_EQ(static_cast<std::size_t>(kRows), lots.tests.size());
  EXPECT_GT(BreaksWhile([&] { RunHistories("lots.csv", lots.tests, nullptr); }, true),
            kRows / 4096 / 2);
}

}  // namespace
