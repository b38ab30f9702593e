// The table reader of -t, called directly on files of a scratch folder: how
// the header settles the separator and the columns, which rows it takes and
// what it says of each fault, at the bounds of each rule; the compact store
// of the tests read; the output name a table gives. The whole-program tests
// show the runs these lead to.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "dialogue/table.h"
#include "tests/captured_streams.h"
#include "tests/scratch.h"
#include "text/textio.h"

namespace {

struct Read {
  bool ok;
  std::string tests;  // "ns/nc/ds/dc label;" for each test read
  std::string errors;
};

// Writes bytes to a scratch file and reads it as the table "t.csv".
Read ReadTable(const std::string& bytes) {
  Read read = {false, "", ""};
  const std::string path = MakeScratchFile("btt");
  EXPECT_FALSE(path.empty());
  {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
  const int fd = OpenInputFile(path.c_str());
  EXPECT_GE(fd, 0);
  TestTable table;
  CapturedStreams streams;
  EXPECT_TRUE(streams.Start());
  read.ok = ReadTestTable("t.csv", fd, &table);
  streams.Stop();
  CloseInputFile(fd);
  std::remove(path.c_str());
  read.errors = streams.err;
  EXPECT_EQ("", streams.out);
  for (const TableTest test : table.tests) {
    const ParameterSettings& s = test.settings;
    read.tests += std::to_string(s.ns) + "/" + std::to_string(s.nc) + "/" + std::to_string(s.ds) +
                  "/" + std::to_string(s.dc) + " " +
                  std::string(table.labels.c_str() + test.label) + ";";
  }
  return read;
}

struct Case {
  const char* label;
  std::string bytes;
  const char* tests;  // what is read when the table passes
  const char* errors;  // each line after "biaschk: t.csv:"; "" when it passes
};

// Tables that pass: the separator is the one by which the header names the
// most counts, the first of comma, semicolon and tab on a tie; the names in
// any letter case and order, blanks around them, among other columns.
const Case kPassing[] = {
    {"commas", "ns,nc,ds,dc\n120,10,0,2\n", "120/10/0/2 ;", ""},
    {"semicolons, a decimal comma elsewhere", "ns;nc;ds;dc;x\n1;2;0;1;3,5\n", "1/2/0/1 ;", ""},
    {"tabs", "ns\tnc\tds\tdc\n5\t5\t5\t5\n", "5/5/5/5 ;", ""},
    {"a comma header with semicolons in a name", "ns,nc,ds,dc,a;b\n1,1,0,0,x\n", "1/1/0/0 ;", ""},
    {"letter case, order, blanks and other columns",
     "Lot, DC ,x,Ns,nC,dS ,LABEL\n7,3,y,300,30,1,first\n", "300/30/1/3 first;", ""},
    {"the label column optional, empty labels", "ns,nc,ds,dc,label\n1,1,0,0,\n2,2,0,0,b\n",
     "1/1/0/0 ;2/2/0/0 b;", ""},
    {"empty lines before the header, between and after rows",
     "\n,,\n\nns,nc,ds,dc\n\n1,1,0,0\n,,,\n\n2,1,1,1\n\n", "1/1/0/0 ;2/1/1/1 ;", ""},
    {"CR LF and a lone CR end records", "ns,nc,ds,dc\r\n1,1,0,0\r2,2,0,0\r\n", "1/1/0/0 ;2/2/0/0 ;",
     ""},
    {"no line end at the end", "ns,nc,ds,dc\n3,3,0,0", "3/3/0/0 ;", ""},
    {"a UTF-8 byte-order mark before the header", "\xEF\xBB\xBFns,nc,ds,dc\n4,4,0,0\n", "4/4/0/0 ;",
     ""},
    {"blanks around a count", "ns,nc,ds,dc\n 12 ,\t3\t,0 , 1\n", "12/3/0/1 ;", ""},
    {"quoted counts and labels, a doubled quote and a line end inside",
     "ns,nc,ds,dc,label\n\"12\",\"3\",0,1,\"Lot \"\"7\"\", a\nb\"\n", "12/3/0/1 Lot \"7\", a\nb;",
     ""},
    {"a row short of columns past the last with a role", "ns,nc,ds,dc,x,y\n1,1,0,0\n", "1/1/0/0 ;",
     ""},
    {"the bounds of the counts",
     "ns,nc,ds,dc\n2000000000,2000000000,2000000000,2000000000\n1,1,0,0\n1,1,1,1\n",
     "2000000000/2000000000/2000000000/2000000000 ;1/1/0/0 ;1/1/1/1 ;", ""},
    {"leading zeros", "ns,nc,ds,dc\n0012,007,000,0\n", "12/7/0/0 ;", ""},
    {"a label of 1024 bytes", "ns,nc,ds,dc,label\n1,1,0,0," + std::string(1024, 'x') + "\n",
     nullptr, ""},
};

TEST(ReadTestTable, TablesThatPass) {
  for (const Case& c : kPassing) {
    SCOPED_TRACE(c.label);
    const Read read = ReadTable(c.bytes);
    EXPECT_TRUE(read.ok);
    EXPECT_EQ("", read.errors);
    if (c.tests != nullptr) {
      EXPECT_EQ(c.tests, read.tests);
    }
  }
  EXPECT_EQ("1/1/0/0 " + std::string(1024, 'x') + ";", ReadTable(kPassing[15].bytes).tests);
}

// Faults, each with its line; a table with one runs nothing.
const Case kFaults[] = {
    // The file and its header.
    {"an empty file", "", "", "1: no header row: the file holds no row at all\n"},
    {"empty lines only", "\n\r\n,,\n", "", "1: no header row: the file holds no row at all\n"},
    {"a header and no row", "ns,nc,ds,dc\n\n", "",
     "1: no test: the header is followed by no data row\n"},
    {"the header after empty lines, and no row", "\n\nns,nc,ds,dc\n", "",
     "3: no test: the header is followed by no data row\n"},
    {"a count missing from the header", "ns,nc,ds\n1,1,0\n", "",
     "1: column dc: missing from the header (ns,nc,ds)\n"},
    {"a name that only begins like a count", "ns,nc,ds,dcx\n1,1,0,0\n", "",
     "1: column dc: missing from the header (ns,nc,ds,dcx)\n"},
    {"all counts missing: read by commas, the first on a tie", "a;b\tc\n1;2\n", "",
     "1: column ns: missing from the header (a;b\\tc)\n"
     "1: column nc: missing from the header (a;b\\tc)\n"
     "1: column ds: missing from the header (a;b\\tc)\n"
     "1: column dc: missing from the header (a;b\\tc)\n"},
    {"a column named twice", "ns,nc,ds,dc,NS\n1,1,0,0,1\n", "",
     "1: column ns: named twice in the header (NS)\n"},
    {"a label named twice", "label,ns,nc,ds,dc,Label\n", "",
     "1: column label: named twice in the header (Label)\n"},
    {"UTF-16 with its mark", std::string("\xFF\xFEn\0s\0", 6), "",
     "1: UTF-16 text: save the table as UTF-8\n"},
    {"UTF-16 without a mark", std::string("n\0s\0,\0", 6), "",
     "1: UTF-16 text: save the table as UTF-8\n"},
    {"a NUL byte in a row", std::string("ns,nc,ds,dc\n1,1,0,0\n2,2\0,0,0\n", 29), "",
     "3: a NUL byte: not a text file\n"},
    // A row's fields.
    {"a row short of a count", "ns,nc,ds,dc\n1,1,0\n", "",
     "2: column dc: missing: the row has 3 fields, the header 4\n"},
    {"a row of one field", "ns,nc,ds,dc\n7\n", "",
     "2: column nc: missing: the row has 1 field, the header 4\n"},
    {"a field past the header's columns", "ns,nc,ds,dc\n1,1,0,0,extra\n", "",
     "2: column 5: a field beyond the header's 4 columns (extra)\n"},
    // Counts.
    {"an empty count", "ns,nc,ds,dc\n1,,0,0\n", "", "2: column nc: empty: a count is needed ()\n"},
    {"blanks only", "ns,nc,ds,dc\n1,1, ,0\n", "", "2: column ds: empty: a count is needed ( )\n"},
    {"a sign", "ns,nc,ds,dc\n+1,1,0,-0\n", "",
     "2: column ns: a count takes no sign (+1)\n2: column dc: a count takes no sign (-0)\n"},
    {"not whole numbers", "ns,nc,ds,dc\n1.5,1e3,0x1,1 0\n", "",
     "2: column ns: not a whole number (1.5)\n"
     "2: column nc: not a whole number (1e3)\n"
     "2: column ds: not a whole number (0x1)\n"
     "2: column dc: not a whole number (1 0)\n"},
    {"sample sizes below 1", "ns,nc,ds,dc\n0,0,0,0\n", "",
     "2: column ns: below 1 (0)\n2: column nc: below 1 (0)\n"},
    {"sample sizes one past the largest", "ns,nc,ds,dc\n2000000001,99999999999999999999,0,0\n", "",
     "2: column ns: above 2000000000 (2000000001)\n"
     "2: column nc: above 2000000000 (99999999999999999999)\n"},
    {"nonconformances one past their sample", "ns,nc,ds,dc\n10,5,11,6\n", "",
     "2: column ds: above ns = 10 (11)\n2: column dc: above nc = 5 (6)\n"},
    {"nonconformances of a sample size at fault are not held against it", "ns,nc,ds,dc\n0,x,7,9\n",
     "", "2: column ns: below 1 (0)\n2: column nc: not a whole number (x)\n"},
    {"the faults of every row, by their lines",
     "ns,nc,ds,dc\n1,1,0,0\n\n1,1,2,0\n1,1,0,0\n1,0,0,0\n", "",
     "4: column ds: above ns = 1 (2)\n6: column nc: below 1 (0)\n"},
    // Quotes and labels.
    {"text after a closing quote", "ns,nc,ds,dc\n\"1\"2,1,0,0\n", "",
     "2: column ns: text after the closing quote (\"1\"2)\n"},
    {"a quote inside a field", "ns,nc,ds,dc,label\n1,1,0,0,Lot \"7\"\n", "",
     "2: column label: a quote inside a field that does not begin with one (Lot \")\n"},
    {"a quoted field not closed", "ns,nc,ds,dc,label\n1,1,0,0,ok\n1,1,0,0,\"Lot 7\n\n", "",
     "3: column label: a quoted field not closed by the end of the file\n"},
    {"a label of 1025 bytes", "ns,nc,ds,dc,label\n1,1,0,0," + std::string(1025, 'y') + "\n", "",
     nullptr},
};

void ExpectFault(const Case& c) {
  SCOPED_TRACE(c.label);
  const Read read = ReadTable(c.bytes);
  EXPECT_FALSE(read.ok);
  if (c.errors == nullptr) return;
  std::string expected;
  for (std::string lines = c.errors; !lines.empty();) {
    const std::size_t end = lines.find('\n') + 1;
    expected += "biaschk: t.csv:" + lines.substr(0, end);
    lines.erase(0, end);
  }
  EXPECT_EQ(expected, read.errors);
}

TEST(ReadTestTable, FaultsAndTheirLines) {
  for (const Case& c : kFaults) ExpectFault(c);
  // The long label is shown cut short.
  const Read read = ReadTable(kFaults[sizeof kFaults / sizeof kFaults[0] - 1].bytes);
  EXPECT_EQ(0u, read.errors.rfind("biaschk: t.csv:2: column label: longer than 1024 bytes (yyy", 0))
      << read.errors;
  EXPECT_GT(300u, read.errors.size()) << read.errors;
}

// An empty field at the end of a row is told at its own line, not at the
// line after it, whose line end closes the field.
const Case kEmptyLastFields[] = {
    {"an empty count at the end of its row", "ns,nc,ds,dc\n1,1,0,\n2,2,0,0\n", "",
     "2: column dc: empty: a count is needed ()\n"},
    {"an empty field past the header's columns", "ns,nc,ds,dc\n1,1,0,0,\n", "",
     "2: column 5: a field beyond the header's 4 columns ()\n"},
};

TEST(ReadTestTable, EmptyLastFieldToldAtItsOwnLine) {
  for (const Case& c : kEmptyLastFields) ExpectFault(c);
}

// A header that names more counts by a later separator takes it; rows are
// then read by that one alone.
TEST(ReadTestTable, SeparatorByTheMostCountsNamed) {
  const Read semicolons = ReadTable("ns,x;nc;ds;dc\n5;1;0;0\n");
  EXPECT_FALSE(semicolons.ok);  // "ns,x" is no column of a count
  EXPECT_EQ("biaschk: t.csv:1: column ns: missing from the header (ns,x;nc;ds;dc)\n",
            semicolons.errors);

  const Read tabs = ReadTable("ns\tnc\tds\tdc,label\n5\t1\t0\t0,a\n");
  EXPECT_FALSE(tabs.ok);
  EXPECT_EQ("biaschk: t.csv:1: column dc: missing from the header (ns\\tnc\\tds\\tdc,label)\n",
            tabs.errors);

  const Read rowByOne = ReadTable("ns;nc;ds;dc\n5,1,0,0\n");
  EXPECT_FALSE(rowByOne.ok);
  EXPECT_EQ("biaschk: t.csv:2: column nc: missing: the row has 1 field, the header 4\n",
            rowByOne.errors);
}

// The store keeps every count and label of every test, in file order.
TEST(TableTests, KeepsEveryTestInOrder) {
  const ParameterSettings kSettings[] = {
      {1, 1, 0, 0},
      {127, 128, 16383, 16384},
      {2000000000, 2000000000, 2000000000, 2000000000},
      {50, 5, 0, 1},
  };
  const std::size_t kLabels[] = {0, 1, 127, 128};
  TableTests tests;
  EXPECT_TRUE(tests.empty());
  for (int i = 0; i < 4; ++i) tests.Add(kSettings[i], kLabels[i]);
  EXPECT_EQ(4u, tests.size());
  int i = 0;
  std::size_t label = 0;
  for (const TableTest test : tests) {
    ASSERT_LT(i, 4);
    EXPECT_EQ(kSettings[i].ns, test.settings.ns) << i;
    EXPECT_EQ(kSettings[i].nc, test.settings.nc) << i;
    EXPECT_EQ(kSettings[i].ds, test.settings.ds) << i;
    EXPECT_EQ(kSettings[i].dc, test.settings.dc) << i;
    EXPECT_EQ(label, test.label) << i;  // each label is followed by its NUL
    label += kLabels[i] + 1;
    ++i;
  }
  EXPECT_EQ(4, i);
  tests.clear();
  EXPECT_TRUE(tests.empty());
  EXPECT_FALSE(tests.begin() != tests.end());
}

TEST(TableOutputName, TheTablesNameWithOut) {
  struct NameCase {
    const char* path;
    const char* name;
  };
  const NameCase kCases[] = {
      {"lots.csv", "lots.out"}, {"lots", "lots.out"},          {"lots.2024.csv", "lots.2024.out"},
      {".lots", ".lots.out"},   {"data/lots.csv", "lots.out"}, {"/tmp/a.b/lots", "lots.out"},
      {"lots.", "lots.out"},
  };
  for (const NameCase& c : kCases) {
    EXPECT_EQ(c.name, TableOutputName(c.path)) << c.path;
  }
}

}  // namespace
