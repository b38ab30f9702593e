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

// A double in digits enough to tell it from every other.
std::string Digits(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// Writes bytes to a scratch file and reads it as the table "t.csv" of
// tests, or (plans given) of plans, into it.
Read ReadTable(const std::string& bytes, const char* labelColumn = "label",
               PlanTable* plans = nullptr) {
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
  read.ok = plans != nullptr ? ReadPlanTable("t.csv", fd, plans, labelColumn)
                             : ReadTestTable("t.csv", fd, &table, labelColumn);
  streams.Stop();
  CloseInputFile(fd);
  std::remove(path.c_str());
  read.errors = streams.err;
  EXPECT_EQ("", streams.out);
  for (const TableTest test : table.tests) {
    const ParameterSettings& s = test.settings;
    read.tests += std::to_string(s.ns) + "/" + std::to_string(s.nc) + "/" + std::to_string(s.ds) +
                  "/" + std::to_string(s.dc) + " " + std::string(test.label) + ";";
  }
  if (plans != nullptr) {
    for (const TablePlan plan : plans->plans) {
      const PlanSettings& s = plan.settings;
      read.tests += std::to_string(s.ns) + "/" + std::to_string(s.ds) +
                    (s.byRatio ? " ratio " + Digits(s.ratio) : " rate " + Digits(s.rate)) +
                    " power " + Digits(s.power) + " max_nc " + std::to_string(s.maxNc) + " " +
                    plan.label + ";";
    }
  }
  return read;
}

// A table of plans read as ReadTable reads one of tests.
Read ReadPlans(const std::string& bytes, const char* labelColumn = "label") {
  PlanTable plans;
  return ReadTable(bytes, labelColumn, &plans);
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

// The error lines of a Case: each line after "biaschk: t.csv:".
std::string ErrorLines(const std::string& lines) {
  std::string expected;
  for (std::string rest = lines; !rest.empty();) {
    const std::size_t end = rest.find('\n') + 1;
    expected += "biaschk: t.csv:" + rest.substr(0, end);
    rest.erase(0, end);
  }
  return expected;
}

// A read that passes (with tests) or fails (tests "": a table that passes
// holds one at least) as its case has it.
struct ReadCase {
  const char* label;
  std::string bytes;
  std::string tests;
  std::string errors;  // each line after "biaschk: t.csv:"
};

void ExpectRead(const ReadCase& c, const Read& read) {
  SCOPED_TRACE(c.label);
  EXPECT_EQ(!c.tests.empty(), read.ok);
  if (!c.tests.empty()) {
    EXPECT_EQ(c.tests, read.tests);
  }
  EXPECT_EQ(ErrorLines(c.errors), read.errors);
}

std::string Repeated(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

const char kWindows1252Warning[] = "warning: not UTF-8: the table is read as Windows-1252";

// A table that is not UTF-8 is read as Windows-1252 from its first byte
// that is not, each byte its character in UTF-8 (the undefined five
// U+FFFD), with one warning at that byte's line; UTF-8 stays as it is. The
// characters expected are those of Python's cp1252 codec.
TEST(ReadTestTable, Windows1252ReadAsUtf8) {
  const std::string head = "ns,nc,ds,dc,label\n";
  const std::string warn = std::string(": ") + kWindows1252Warning;
  const ReadCase kCases[] = {
      {"a spreadsheet's name", head + "1,1,0,0,M\xFCller\n", "1/1/0/0 M\xC3\xBCller;",
       "2" + warn + " (\\xFC)\n"},
      {"0x80 to 0x9F, the defined ones",
       head + "1,1,0,0,\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E\x91\x92\x93\x94\x95"
              "\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F\n",
       "1/1/0/0 \xE2\x82\xAC\xE2\x80\x9A\xC6\x92\xE2\x80\x9E\xE2\x80\xA6\xE2\x80\xA0\xE2\x80\xA1"
       "\xCB\x86\xE2\x80\xB0\xC5\xA0\xE2\x80\xB9\xC5\x92\xC5\xBD\xE2\x80\x98\xE2\x80\x99\xE2\x80"
       "\x9C\xE2\x80\x9D\xE2\x80\xA2\xE2\x80\x93\xE2\x80\x94\xCB\x9C\xE2\x84\xA2\xC5\xA1\xE2\x80"
       "\xBA\xC5\x93\xC5\xBE\xC5\xB8;",
       "2" + warn + " (\\x80)\n"},
      {"the five undefined bytes: U+FFFD, no C1 control", head + "1,1,0,0,a\x81\x8D\x8F\x90\x9D\n",
       "1/1/0/0 a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD;",
       "2" + warn + " (\\x81)\n"},
      {"0xA0 to 0xFF",
       head + "1,1,0,0,\xA0\xA1\xA2\xA3\xA4\xA5\xA6\xA7\xA8\xA9\xAA\xAB\xAC\xAD\xAE\xAF\xB0\xB1"
              "\xB2\xB3\xB4\xB5\xB6\xB7\xB8\xB9\xBA\xBB\xBC\xBD\xBE\xBF\xC0\xC1\xC2\xC3\xC4\xC5"
              "\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7\xD8\xD9"
              "\xDA\xDB\xDC\xDD\xDE\xDF\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED"
              "\xEE\xEF\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF\n",
       "1/1/0/0 \xC2\xA0\xC2\xA1\xC2\xA2\xC2\xA3\xC2\xA4\xC2\xA5\xC2\xA6\xC2\xA7\xC2\xA8\xC2\xA9"
       "\xC2\xAA\xC2\xAB\xC2\xAC\xC2\xAD\xC2\xAE\xC2\xAF\xC2\xB0\xC2\xB1\xC2\xB2\xC2\xB3\xC2\xB4"
       "\xC2\xB5\xC2\xB6\xC2\xB7\xC2\xB8\xC2\xB9\xC2\xBA\xC2\xBB\xC2\xBC\xC2\xBD\xC2\xBE\xC2\xBF"
       "\xC3\x80\xC3\x81\xC3\x82\xC3\x83\xC3\x84\xC3\x85\xC3\x86\xC3\x87\xC3\x88\xC3\x89\xC3\x8A"
       "\xC3\x8B\xC3\x8C\xC3\x8D\xC3\x8E\xC3\x8F\xC3\x90\xC3\x91\xC3\x92\xC3\x93\xC3\x94\xC3\x95"
       "\xC3\x96\xC3\x97\xC3\x98\xC3\x99\xC3\x9A\xC3\x9B\xC3\x9C\xC3\x9D\xC3\x9E\xC3\x9F\xC3\xA0"
       "\xC3\xA1\xC3\xA2\xC3\xA3\xC3\xA4\xC3\xA5\xC3\xA6\xC3\xA7\xC3\xA8\xC3\xA9\xC3\xAA\xC3\xAB"
       "\xC3\xAC\xC3\xAD\xC3\xAE\xC3\xAF\xC3\xB0\xC3\xB1\xC3\xB2\xC3\xB3\xC3\xB4\xC3\xB5\xC3\xB6"
       "\xC3\xB7\xC3\xB8\xC3\xB9\xC3\xBA\xC3\xBB\xC3\xBC\xC3\xBD\xC3\xBE\xC3\xBF;",
       "2" + warn + " (\\xA0)\n"},
      {"UTF-8 before the first byte that is not, Windows-1252 from it on",
       head + "1,1,0,0,\xC3\xA9\n2,2,0,0,\xE9\n3,3,0,0,\xC3\xA9\n",
       "1/1/0/0 \xC3\xA9;2/2/0/0 \xC3\xA9;3/3/0/0 \xC3\x83\xC2\xA9;", "3" + warn + " (\\xE9)\n"},
      {"an overlong form", head + "1,1,0,0,\xC0\xAF\n", "1/1/0/0 \xC3\x80\xC2\xAF;",
       "2" + warn + " (\\xC0)\n"},
      {"a surrogate", head + "1,1,0,0,\xED\xA0\x80\n", "1/1/0/0 \xC3\xAD\xC2\xA0\xE2\x82\xAC;",
       "2" + warn + " (\\xED)\n"},
      {"past U+10FFFF", head + "1,1,0,0,\xF4\x90\x80\x80\n",
       "1/1/0/0 \xC3\xB4\xEF\xBF\xBD\xE2\x82\xAC\xE2\x82\xAC;", "2" + warn + " (\\xF4)\n"},
      {"a character cut short by the separator", "label,ns,nc,ds,dc\n\xE2\x82,1,1,0,0\n",
       "1/1/0/0 \xC3\xA2\xE2\x80\x9A;", "2" + warn + " (\\xE2)\n"},
      {"a character cut short by the end of the file", head + "1,1,0,0,\xE2\x82",
       "1/1/0/0 \xC3\xA2\xE2\x80\x9A;", "2" + warn + " (\\xE2)\n"},
      {"the line counted over quoted line ends and CR-only ends",
       "ns,nc,ds,dc,label\r1,1,0,0,\"a\r\nb\"\r2,2,0,0,\xFC\r", "1/1/0/0 a\r\nb;2/2/0/0 \xC3\xBC;",
       "4" + warn + " (\\xFC)\n"},
      {"in a header read by each separator: one warning", "ns;nc;ds;dc;L\xE4nge\n1;1;0;0;x\n",
       "1/1/0/0 ;", "1" + warn + " (\\xE4)\n"},
      {"many such lines: one warning", head + "1,1,0,0,\xFC\n2,2,0,0,\xFC\n",
       "1/1/0/0 \xC3\xBC;2/2/0/0 \xC3\xBC;", "2" + warn + " (\\xFC)\n"},
      {"UTF-8 with its mark, of two, three and four bytes: unchanged",
       "\xEF\xBB\xBFns,nc,ds,dc,label\n1,1,0,0,"
       "\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\n",
       "1/1/0/0 \xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF;", ""},
      {"a label of 512 such bytes: 1024 in UTF-8",
       head + "1,1,0,0," + std::string(512, '\xFC') + "\n",
       "1/1/0/0 " + Repeated("\xC3\xBC", 512) + ";", "2" + warn + " (\\xFC)\n"},
      {"a label of 513 such bytes: too long in UTF-8",
       head + "1,1,0,0," + std::string(513, '\xFC') + "\n", "",
       "2" + warn + " (\\xFC)\n2: column label: longer than 1024 bytes (" +
           Repeated("\xC3\xBC", 40) + "...)\n"},
      {"a NUL byte after: still no text", head + std::string("1,1,0,0,\xFC\n\0\n", 12), "",
       "2" + warn + " (\\xFC)\n3: a NUL byte: not a text file\n"},
  };
  for (const ReadCase& c : kCases) ExpectRead(c, ReadTable(c.bytes));
}

const char kThousands[] = "a count with a thousands separator: write its digits alone";

// A count with a thousands separator is refused as one: one to three
// digits, then groups of three after the same separator (a comma, a point,
// a blank, an apostrophe, a no-break, narrow no-break or thin space or a
// right single quote). Anything else is no whole number, as before.
TEST(ReadTestTable, ThousandsSeparatorsTold) {
  const std::string thousands = std::string(": column ns: ") + kThousands;
  const std::string notWhole = ": column ns: not a whole number";
  const ReadCase kCases[] = {
      {"a quoted comma", "ns,nc,ds,dc\n\"5,000\",1,0,0\n", "", "2" + thousands + " (5,000)\n"},
      {"a point and a blank, by semicolons", "ns;nc;ds;dc\n5.000;1 000;0;0\n", "",
       "2" + thousands + " (5.000)\n2: column nc: " + kThousands + " (1 000)\n"},
      {"an apostrophe, blanks around", "ns,nc,ds,dc\n  5'000  ,1,0,0\n", "",
       "2" + thousands + " (  5'000  )\n"},
      {"groups of millions", "ns;nc;ds;dc\n1.234.567;12,345,678;0;0\n", "",
       "2" + thousands + " (1.234.567)\n2: column nc: " + kThousands + " (12,345,678)\n"},
      {"a no-break space",
       "ns,nc,ds,dc\n5\xC2\xA0"
       "000,1,0,0\n",
       "",
       "2" + thousands +
           " (5\xC2\xA0"
           "000)\n"},
      {"a narrow no-break space, a thin space",
       "ns,nc,ds,dc\n5\xE2\x80\xAF"
       "000,5\xE2\x80\x89"
       "000,0,0\n",
       "",
       "2" + thousands +
           " (5\xE2\x80\xAF"
           "000)\n2: column nc: " +
           kThousands +
           " (5\xE2\x80\x89"
           "000)\n"},
      {"a right single quote",
       "ns,nc,ds,dc\n5\xE2\x80\x99"
       "000,1,0,0\n",
       "",
       "2" + thousands +
           " (5\xE2\x80\x99"
           "000)\n"},
      {"in a nonconformance count", "ns,nc,ds,dc\n9000,1,\"1,000\",0\n", "",
       "2: column ds: " + std::string(kThousands) + " (1,000)\n"},
      {"Windows-1252's no-break space",
       "ns,nc,ds,dc\n5\xA0"
       "000,1,0,0\n",
       "",
       std::string("2: ") + kWindows1252Warning + " (\\xA0)\n2" + thousands +
           " (5\xC2\xA0"
           "000)\n"},
      {"a decimal comma", "ns;nc;ds;dc\n1,5;1;0;0\n", "", "2" + notWhole + " (1,5)\n"},
      {"a group of four", "ns;nc;ds;dc\n5,0000;1;0;0\n", "", "2" + notWhole + " (5,0000)\n"},
      {"a group of two", "ns;nc;ds;dc\n5.00;1;0;0\n", "", "2" + notWhole + " (5.00)\n"},
      {"four digits before the first group", "ns;nc;ds;dc\n1234,567;1;0;0\n", "",
       "2" + notWhole + " (1234,567)\n"},
      {"two separators mixed", "ns;nc;ds;dc\n1.234,567;1;0;0\n", "",
       "2" + notWhole + " (1.234,567)\n"},
      {"a group and a decimal", "ns;nc;ds;dc\n5,000.5;1;0;0\n", "",
       "2" + notWhole + " (5,000.5)\n"},
      {"no digit before the first group", "ns;nc;ds;dc\n,500;1;0;0\n", "",
       "2" + notWhole + " (,500)\n"},
      {"a separator at the end", "ns;nc;ds;dc\n5.000.;1;0;0\n", "", "2" + notWhole + " (5.000.)\n"},
  };
  for (const ReadCase& c : kCases) ExpectRead(c, ReadTable(c.bytes));
}

// Excel's first line "sep=X" gives the separator of the rest: the header is
// then read by it alone. Any other first line is the header, as before.
TEST(ReadTestTable, SeparatorLine) {
  const std::string sepFault = "1: sep=: not one character to separate the fields";
  const ReadCase kCases[] = {
      {"semicolons", "sep=;\nns;nc;ds;dc\n1;2;0;1\n", "1/2/0/1 ;", ""},
      {"in any letter case, CR LF", "SEP=;\r\nns;nc;ds;dc\r\n1;2;0;1\r\n", "1/2/0/1 ;", ""},
      {"after a byte-order mark", "\xEF\xBB\xBFsep=;\nns;nc;ds;dc\n1;2;0;1\n", "1/2/0/1 ;", ""},
      {"a separator of no guess: a bar", "sep=|\nns|nc|ds|dc|label\n1|2|0|1|a,b;c\n",
       "1/2/0/1 a,b;c;", ""},
      {"a tab", "sep=\t\nns\tnc\tds\tdc\n1\t2\t0\t1\n", "1/2/0/1 ;", ""},
      {"empty lines before the header", "sep=;\n\n;;\nns;nc;ds;dc\n1;2;0;1\n", "1/2/0/1 ;", ""},
      {"the header read by it even where commas name more", "sep=;\nns,nc,ds,dc\n1,2,0,1\n", "",
       "2: column ns: missing from the header (ns,nc,ds,dc)\n"
       "2: column nc: missing from the header (ns,nc,ds,dc)\n"
       "2: column ds: missing from the header (ns,nc,ds,dc)\n"
       "2: column dc: missing from the header (ns,nc,ds,dc)\n"},
      {"the lines counted from the sep line", "sep=,\nns,nc,ds,dc\n1,x,0,1\n", "",
       "3: column nc: not a whole number (x)\n"},
      {"not the first line: the header", "\nsep=;\nns;nc;ds;dc\n1;2;0;1\n", "",
       "2: column ns: missing from the header (sep=;)\n"
       "2: column nc: missing from the header (sep=;)\n"
       "2: column ds: missing from the header (sep=;)\n"
       "2: column dc: missing from the header (sep=;)\n"},
      {"only the sep line", "sep=;\n", "", "1: no header row: the file holds no row at all\n"},
      {"no character", "sep=\nns,nc,ds,dc\n1,2,0,1\n", "", sepFault + " (sep=)\n"},
      {"no character, the end of the file", "sep=", "", sepFault + " (sep=)\n"},
      {"two characters", "sep=;;\nns;nc;ds;dc\n1;2;0;1\n", "", sepFault + " (sep=;;)\n"},
      {"a letter", "sep=x\nnsxncxdsxdc\n1x2x0x1\n", "", sepFault + " (sep=x)\n"},
      {"a quote", "sep=\"\nns\"nc\"ds\"dc\n", "", sepFault + " (sep=\")\n"},
  };
  for (const ReadCase& c : kCases) ExpectRead(c, ReadTable(c.bytes));
}

// The header's separator is the one by which it names the most counts, the
// first of comma, semicolon and tab when two or three name as many: here
// the last would read the header, and its row, otherwise.
TEST(ReadTestTable, SeparatorTieTakenByTheFirst) {
  const ReadCase kCases[] = {
      {"commas and semicolons each naming all four", "ns,nc,ds,dc,a;ns;nc;ds;dc\n1,2,0,1,z\n",
       "1/2/0/1 ;", ""},
      {"commas and semicolons each naming one", "ns,a;nc\n1\n", "",
       "1: column nc: missing from the header (ns,a;nc)\n"
       "1: column ds: missing from the header (ns,a;nc)\n"
       "1: column dc: missing from the header (ns,a;nc)\n"},
      {"all three naming one", "ns,a;nc;b\tds\n1\n", "",
       "1: column nc: missing from the header (ns,a;nc;b\\tds)\n"
       "1: column ds: missing from the header (ns,a;nc;b\\tds)\n"
       "1: column dc: missing from the header (ns,a;nc;b\\tds)\n"},
      {"semicolons and tabs each naming one", "ns;a\tnc\n1\n", "",
       "1: column nc: missing from the header (ns;a\\tnc)\n"
       "1: column ds: missing from the header (ns;a\\tnc)\n"
       "1: column dc: missing from the header (ns;a\\tnc)\n"},
      {"semicolons and tabs each naming all four", "ns;nc;ds;dc;a\tns\tnc\tds\tdc\n1;2;0;1;z\n",
       "1/2/0/1 ;", ""},
  };
  for (const ReadCase& c : kCases) ExpectRead(c, ReadTable(c.bytes));
  // A table of plans, by the columns it needs.
  ExpectRead({"plans: commas and semicolons each naming ns, ds and ratio",
              "ns,ds,ratio,x;ns;ds;ratio\n5000,10,3,y\n",
              "5000/10 ratio 3 power 0.80000000000000004 max_nc 1000000 ;", ""},
             ReadPlans("ns,ds,ratio,x;ns;ds;ratio\n5000,10,3,y\n"));
}

// --label NAME: the column of that name labels the rows, matched as the
// other names are (letters A to Z in any case, blanks around it); it is
// named so in the error lines. A name of a column of the table's own is
// refused.
TEST(ReadTestTable, LabelColumnNamed) {
  struct LabelCase {
    ReadCase read;
    const char* column;
  };
  const LabelCase kCases[] = {
      {{"Lot", "Lot,ns,nc,ds,dc,label\nA 7,1,1,0,0,B\n", "1/1/0/0 A 7;", ""}, "Lot"},
      {{"in another case, blanks around", " LOT ,ns,nc,ds,dc\nA,1,1,0,0\n", "1/1/0/0 A;", ""},
       " lot\t"},
      {{"letters past Z as they are",
        "GR\xC3\xB6\xC3\x9F"
        "E,ns,nc,ds,dc\nA,1,1,0,0\n",
        "1/1/0/0 A;", ""},
       "gr\xC3\xB6\xC3\x9F"
       "e"},
      {{"a name that only begins like it", "Lots,ns,nc,ds,dc\nA,1,1,0,0\n", "1/1/0/0 ;", ""},
       "Lot"},
      {{"not in the header: no labels", "ns,nc,ds,dc,label\n1,1,0,0,B\n", "1/1/0/0 ;", ""}, "Lot"},
      {{"an ignored name of a plan's", "ratio,ns,nc,ds,dc\n3,1,1,0,0\n", "1/1/0/0 3;", ""},
       "ratio"},
      {{"named twice", "lot,ns,nc,ds,dc,LOT\n", "",
        "1: column Lot: named twice in the header (LOT)\n"},
       "Lot"},
      {{"too long", "ns,nc,ds,dc,Lot\n1,1,0,0," + std::string(1025, 'y') + "\n", "",
        "2: column Lot: longer than 1024 bytes (" + std::string(40, 'y') + "...)\n"},
       "Lot"},
      {{"missing from a row", "ns,nc,ds,dc,Lot,x\n1,1,0,0\n", "",
        "2: column Lot: missing: the row has 4 fields, the header 6\n"},
       "Lot"},
  };
  for (const LabelCase& c : kCases) ExpectRead(c.read, ReadTable(c.read.bytes, c.column));

  struct OwnCase {
    const char* column;
    bool plans;
    const char* shown;
  };
  const OwnCase kOwn[] = {
      {"ns", false, "ns"},      {"DC", false, "DC"},        {" nc ", false, "nc"},
      {"Ratio", true, "Ratio"}, {"max_nc", true, "max_nc"}, {"ds", true, "ds"},
  };
  for (const OwnCase& c : kOwn) {
    SCOPED_TRACE(c.column);
    const std::string table = c.plans ? "ns,ds,ratio\n5000,10,3\n" : "ns,nc,ds,dc\n1,1,0,0\n";
    const Read read = c.plans ? ReadPlans(table, c.column) : ReadTable(table, c.column);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(std::string("biaschk: --label: a column of its own (") + c.shown + ")\n",
              read.errors);
  }
  // In a table of plans the labels are read by it too.
  const Read plans = ReadPlans("Lot,ns,ds,rate\nA,5000,0,0.1\n", "lot");
  EXPECT_EQ("5000/0 rate 0.10000000000000001 power 0.80000000000000004 max_nc 1000000 A;",
            plans.tests);
}

// A table of plans: its real numbers read as the command line's are, and in
// a table of semicolons with a decimal comma too (ratio, rate, power; the
// counts stay whole numbers); each plan kept as read.
TEST(ReadPlanTable, DecimalCommaAndRealNumbers) {
  const std::string dflt = " power 0.80000000000000004 max_nc 1000000 ";
  const ReadCase kCases[] = {
      {"decimal commas", "ns;ds;ratio;power\n5000;10;2,5;0,9\n",
       "5000/10 ratio 2.5 power 0.90000000000000002 max_nc 1000000 ;", ""},
      {"a rate, blanks around", "ns;ds;rate\n5000;0; 0,005 \n",
       "5000/0 rate 0.0050000000000000001" + dflt + ";", ""},
      {"after sep=;", "sep=;\nns;ds;ratio\n5000;10;1,5e1\n", "5000/10 ratio 15" + dflt + ";", ""},
      {"points too", "ns;ds;ratio;power\n5000;10;2.5;.9\n",
       "5000/10 ratio 2.5 power 0.90000000000000002 max_nc 1000000 ;", ""},
      {"the digits of a double to the last",
       "ns;ds;rate\n5000;0;0,1000000000000000055511151231257827\n1;0;4,9406564584124654e-324\n",
       "5000/0 rate 0.10000000000000001" + dflt + ";1/0 rate 4.9406564584124654e-324" + dflt + ";",
       ""},
      {"power and max_nc given and left empty",
       "ns;ds;ratio;power;max_nc;label\n5000;10;3;;;a\n5000;10;3;0,95;2000000000;b\n",
       "5000/10 ratio 3" + dflt +
           "a;5000/10 ratio 3 power 0.94999999999999996 max_nc 2000000000 b;",
       ""},
      {"a comma of a comma table is no decimal point", "ns,ds,ratio\n5000,10,\"2,5\"\n", "",
       "2: column ratio: not a number (2,5)\n"},
      {"nor of a tab table", "ns\tds\tratio\n5000\t10\t2,5\n", "",
       "2: column ratio: not a number (2,5)\n"},
      {"a point and a comma", "ns;ds;ratio\n5000;10;1.000,5\n", "",
       "2: column ratio: not a number (1.000,5)\n"},
      {"two commas", "ns;ds;power;rate\n5000;0;0,9,5;0,1\n", "",
       "2: column power: not a number (0,9,5)\n"},
      {"the field shown as it stands", "ns;ds;ratio\n5000;10;2,5x\n", "",
       "2: column ratio: not a number (2,5x)\n"},
      {"the checks of the value", "ns;ds;ratio;power\n5000;10;600,5;1,0\n", "",
       "2: column ratio: gives a customer rate of 1.201 (ratio x ds/ns), not below 1 (600,5)\n"
       "2: column power: not above 0 and below 1 (1,0)\n"},
      {"a count's decimal comma", "ns;ds;ratio\n5,5;1;2\n", "",
       "2: column ns: not a whole number (5,5)\n"},
      {"counts with thousands separators", "ns;ds;ratio;max_nc\n5.000;1 000;2;1 000 000\n", "",
       "2: column ns: " + std::string(kThousands) + " (5.000)\n2: column ds: " + kThousands +
           " (1 000)\n2: column max_nc: " + kThousands + " (1 000 000)\n"},
      {"a Windows-1252 label", "ns;ds;ratio;label\n5000;10;2,5;M\xFCller\n",
       "5000/10 ratio 2.5" + dflt + "M\xC3\xBCller;",
       std::string("2: ") + kWindows1252Warning + " (\\xFC)\n"},
  };
  for (const ReadCase& c : kCases) ExpectRead(c, ReadPlans(c.bytes));
}

// The store of plans gives back every plan as it was added, over as many
// blocks as they take: the text a real number was read from where it reads
// back as it, else its shortest form.
TEST(TablePlans, KeepsEveryPlanInOrder) {
  struct Kept {
    PlanSettings settings;
    const char* rateText;
    const char* powerText;
    std::string label;
  };
  auto plan = [](std::int32_t ns, std::int32_t ds, bool byRatio, double value, double power,
                 std::int64_t maxNc) {
    PlanSettings settings;
    settings.ns = ns;
    settings.ds = ds;
    settings.byRatio = byRatio;
    settings.ratio = byRatio ? value : 0;
    settings.rate = byRatio ? 0 : value;
    settings.power = power;
    settings.maxNc = maxNc;
    return settings;
  };
  const Kept kPlans[] = {
      {plan(5000, 10, true, 3, 0.8, 1000000), "3", nullptr, ""},
      {plan(1, 0, false, 0.1, 0.95, 2000000000), "0.1", "0.95", "a"},
      {plan(2000000000, 2000000000, true, 1e-300, 0.5, 1), nullptr, nullptr,
       std::string(1024, 'c')},
      {plan(127, 128, false, 5e-324, 0.9999999999999999, 1000000), "4.9406564584124654e-324",
       "0.9999999999999999", "b"},
      // Texts that do not read back as the value: its shortest form kept.
      {plan(50, 5, true, 0.30000000000000004, 0.7, 1000000), "0.3", "0.7x", "d"},
  };
  const std::size_t kCount = sizeof kPlans / sizeof kPlans[0];
  for (const std::size_t rows : {kCount, std::size_t{5000}}) {
    SCOPED_TRACE(rows);
    TablePlans plans;
    EXPECT_TRUE(plans.empty());
    for (std::size_t i = 0; i < rows; ++i) {
      const Kept& k = kPlans[i % kCount];
      plans.Add(k.settings, k.label.c_str(), k.label.size(), k.rateText, k.powerText);
    }
    EXPECT_EQ(rows, plans.size());
    std::size_t i = 0;
    for (const TablePlan read : plans) {
      ASSERT_LT(i, rows);
      const PlanSettings& want = kPlans[i % kCount].settings;
      EXPECT_EQ(want.ns, read.settings.ns) << i;
      EXPECT_EQ(want.ds, read.settings.ds) << i;
      EXPECT_EQ(want.byRatio, read.settings.byRatio) << i;
      EXPECT_EQ(Digits(want.ratio), Digits(read.settings.ratio)) << i;
      EXPECT_EQ(Digits(want.rate), Digits(read.settings.rate)) << i;
      EXPECT_EQ(Digits(want.power), Digits(read.settings.power)) << i;
      EXPECT_EQ(want.maxNc, read.settings.maxNc) << i;
      EXPECT_EQ(kPlans[i % kCount].label, read.label) << i;
      ++i;
    }
    EXPECT_EQ(rows, i);
    plans.clear();
    EXPECT_TRUE(plans.empty());
    EXPECT_FALSE(plans.begin() != plans.end());
  }
}

// The store keeps every count and label of every test, in file order, over
// as many blocks as they take: a row is never split between two.
TEST(TableTests, KeepsEveryTestInOrder) {
  const ParameterSettings kSettings[] = {
      {1, 1, 0, 0},
      {127, 128, 16383, 16384},
      {2000000000, 2000000000, 2000000000, 2000000000},
      {50, 5, 0, 1},
  };
  const std::string kLabels[] = {"", "a", std::string(127, 'b'), std::string(1024, 'c')};
  for (const std::size_t rows : {std::size_t{4}, std::size_t{20000}}) {
    SCOPED_TRACE(rows);
    TableTests tests;
    EXPECT_TRUE(tests.empty());
    EXPECT_FALSE(tests.begin() != tests.end());
    for (std::size_t i = 0; i < rows; ++i) {
      const std::string& label = kLabels[i % 4];
      tests.Add(kSettings[i % 4], label.c_str(), label.size());
    }
    EXPECT_EQ(rows, tests.size());
    std::size_t i = 0;
    for (const TableTest test : tests) {
      ASSERT_LT(i, rows);
      EXPECT_EQ(kSettings[i % 4].ns, test.settings.ns) << i;
      EXPECT_EQ(kSettings[i % 4].nc, test.settings.nc) << i;
      EXPECT_EQ(kSettings[i % 4].ds, test.settings.ds) << i;
      EXPECT_EQ(kSettings[i % 4].dc, test.settings.dc) << i;
      EXPECT_EQ(kLabels[i % 4], test.label) << i;
      ++i;
    }
    EXPECT_EQ(rows, i);
    tests.clear();
    EXPECT_TRUE(tests.empty());
    EXPECT_FALSE(tests.begin() != tests.end());
  }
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
