// The text layer's part in a break or an end signal while files are written:
// a page that a break or signal ends before it is written whole is left
// empty, and every record, piece of the page and poll is a place where a
// pending break is taken up, with the record itself already had.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/scratch.h"
#include "text/textio.h"

namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

class Interruption : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeScratchFolder("bint");
    ASSERT_FALSE(folder_.empty());
    page_ = folder_ + "/page.html";
    records_ = folder_ + "/records.csv";
    side_ = folder_ + "/side.csv";
  }
  void TearDown() override {
    FinishOutputs();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  bool OpenAll() {
    OutFile* outfile = nullptr;
    const char* failed = nullptr;
    const char* why = nullptr;
    return OpenNamedOutputs(nullptr, nullptr, &outfile, records_.c_str(), &failed, &why,
                            side_.c_str(), page_.c_str());
  }
  std::string folder_, page_, records_, side_;
};

// A page of a few megabytes, of the kind a page is, written in pieces.
std::string PagePiece(int i) {
  return "<section id=\"test-" + std::to_string(i) + "\">" + std::string(3000, 'x') +
         "</section>\n";
}

TEST_F(Interruption, APageNotWrittenWholeIsLeftEmpty) {
  ASSERT_TRUE(OpenAll());
  for (int i = 0; i < 1000; ++i) {
    const std::string piece = PagePiece(i);
    PageBytes(piece.data(), piece.size());
  }
  RecordLine("a,b", 3);
  DropPage();
  EXPECT_FALSE(PageOpen());
  FinishOutputs();
  EXPECT_EQ("", ReadWhole(page_));
  EXPECT_EQ("a,b\r\n", ReadWhole(records_));  // the records are not the page's
  EXPECT_FALSE(RecordsIncomplete());
}

TEST_F(Interruption, APageWrittenWholeStaysWhole) {
  ASSERT_TRUE(OpenAll());
  std::string whole;
  for (int i = 0; i < 100; ++i) {
    const std::string piece = PagePiece(i);
    PageBytes(piece.data(), piece.size());
    whole += piece;
  }
  ClosePage();
  DropPage();
  FinishOutputs();
  EXPECT_TRUE(ReadWhole(page_) == whole);
}

#ifndef _WIN32
// What the records files held each time a break was taken up.
std::vector<std::string> gRecordsAtBreak;
std::string gRecordsPath, gSidePath;

void NoteRecords() {
  ClearBreak();
  FlushOutputs();
  gRecordsAtBreak.push_back(ReadWhole(gRecordsPath) + "|" + ReadWhole(gSidePath));
}

// Each is a place where a break that came is taken up; a record is had
// whole first, so that an end there keeps it.
TEST_F(Interruption, EveryRecordPieceOfThePageAndPollTakesUpABreak) {
  ASSERT_TRUE(InstallBreakHandler());
  StartConsole(false, NoteRecords);
  ASSERT_TRUE(OpenAll());
  gRecordsPath = records_;
  gSidePath = side_;
  gRecordsAtBreak.clear();
  struct Place {
    const char* name;
    void (*write)();
    const char* heldThen;
  };
  const Place kPlaces[] = {
      {"a record", [] { RecordLine("1,2", 3); }, "1,2\r\n|"},
      {"a side record", [] { SideRecordLine("3,4", 3); }, "1,2\r\n1,2\r\n|3,4\r\n"},
      {"a piece of the page", [] { PageBytes("<p>", 3); }, "1,2\r\n1,2\r\n|3,4\r\n3,4\r\n"},
      {"a poll", [] { PollInterruption(); }, "1,2\r\n1,2\r\n|3,4\r\n3,4\r\n"},
  };
  for (const Place& place : kPlaces) {
    SCOPED_TRACE(place.name);
    const std::size_t before = gRecordsAtBreak.size();
    raise(SIGINT);
    place.write();
    ASSERT_EQ(before + 1, gRecordsAtBreak.size()) << "the break was not taken up";
    EXPECT_EQ(place.heldThen, gRecordsAtBreak.back());
    place.write();  // with none pending, nothing is taken up
    EXPECT_EQ(before + 1, gRecordsAtBreak.size());
  }
  StartConsole(false, nullptr);
  ClearBreak();
  signal(SIGINT, SIG_DFL);
}
#endif

}  // namespace
