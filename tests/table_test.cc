// Whole-program tests of the table of tests (-t): the checks of a table
// against their exit status, standard-error lines and files; the rows read
// back from the CSV file; and the twin check, a table run against the batch
// run of the same tests.
#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/csv_table.h"
#include "tests/program_run.h"
#include "tests/program_texts.h"

namespace {

const std::string kHeader = "ns,nc,ds,dc,label\n";
const std::string kGoodRow = "100,20,2,2,Lot\n";

// A table of five good rows with row (0 to 4) replaced by bad.
std::string WithRow(int row, const std::string& bad) {
  std::string table = kHeader;
  for (int i = 0; i < 5; ++i) table += i == row ? bad : kGoodRow;
  return table;
}

// The faults of a single row, each put at the first, the middle and the
// last row of a table: the line names that row and nothing else is done.
TEST(TableTest, EachRowFaultAtTheFirstMiddleAndLastRow) {
  struct Case {
    std::string row;
    std::string error;  // the error line after "lots.csv:LINE: "
  };
  const std::vector<Case> kCases = {
      {"12o,20,2,2,Lot\n", "column ns: not a whole number (12o)"},
      {"1.5,20,0,0,Lot\n", "column ns: not a whole number (1.5)"},
      {"0,20,0,0,Lot\n", "column ns: below 1 (0)"},
      {"2000000001,20,0,0,Lot\n", "column ns: above 2000000000 (2000000001)"},
      {"99999999999999999999,20,0,0,Lot\n", "column ns: above 2000000000 (99999999999999999999)"},
      {"100,-5,0,0,Lot\n", "column nc: a count takes no sign (-5)"},
      {"100,+5,0,0,Lot\n", "column nc: a count takes no sign (+5)"},
      {"100,20,,2,Lot\n", "column ds: empty: a count is needed ()"},
      {"100,20,101,2,Lot\n", "column ds: above ns = 100 (101)"},
      {"100,20,2, 21 ,Lot\n", "column dc: above nc = 20 ( 21 )"},
      {"100,20,2\n", "column dc: missing: the row has 3 fields, the header 5"},
      {"100\n", "column nc: missing: the row has 1 field, the header 5"},
      {"100,20,2,2,Lot,x\n", "column 6: a field beyond the header's 5 columns (x)"},
      {"100,20,2,2,Lot 7, Acme\n", "column 6: a field beyond the header's 5 columns ( Acme)"},
      {"100,2\"0,2,2,Lot\n",
       "column nc: a quote inside a field that does not begin with one (2\")"},
      {"\"100\"x,20,2,2,Lot\n", "column ns: text after the closing quote (\"100\"x)"},
      {"100,20,2,2," + std::string(1025, 'a') + "\n",
       "column label: longer than 1024 bytes (" + std::string(40, 'a') + "...)"},
  };
  for (const Case& c : kCases) {
    for (int row : {0, 2, 4}) {
      SCOPED_TRACE("row " + std::to_string(row) + ": " + c.row.substr(0, 40));
      ProgramRun run;
      const std::string table = WithRow(row, c.row);
      run.WriteFile("lots.csv", table);
      ASSERT_TRUE(run.Start({"-t", "lots.csv", "--csv", "lots-figures.csv"}));
      EXPECT_EQ(ExitStatus::Exited(2), run.Finish());
      // A label's line end inside quotes counts as a line of the file.
      const int line = 2 + row;
      EXPECT_EQ("biaschk: lots.csv:" + std::to_string(line) + ": " + c.error + "\n", run.Errors());
      EXPECT_EQ("", run.Output());
      EXPECT_EQ(std::set<std::string>{"lots.csv"}, FolderEntries(run.Folder()));
    }
  }
}

// Faults of the header, of the file as a whole, and several in one table.
TEST(TableTest, HeaderAndFileFaults) {
  struct Case {
    const char* label;
    std::string table;
    std::string errors;
  };
  const std::vector<Case> kCases = {
      {"an empty file", "", "biaschk: t.csv:1: no header row: the file holds no row at all\n"},
      {"empty lines only", "\n\r\n\n",
       "biaschk: t.csv:1: no header row: the file holds no row at all\n"},
      {"a header and no row", "ns,nc,ds,dc\n\n",
       "biaschk: t.csv:1: no test: the header is followed by no data row\n"},
      {"a column missing", "ns,nc,ds,label\n1,1,0,x\n",
       "biaschk: t.csv:1: column dc: missing from the header (ns,nc,ds,label)\n"},
      {"two missing, after empty lines", "\n\nNS,dc,x\n1,1,0\n",
       "biaschk: t.csv:3: column nc: missing from the header (NS,dc,x)\n"
       "biaschk: t.csv:3: column ds: missing from the header (NS,dc,x)\n"},
      {"a column named twice", "ns,nc,ds,dc,NS\n1,1,0,0,1\n",
       "biaschk: t.csv:1: column ns: named twice in the header (NS)\n"},
      {"a quote not closed", "ns,nc,ds,dc,label\n1,1,0,0,x\n1,1,0,0,\"Lot\n7\n",
       "biaschk: t.csv:3: column label: a quoted field not closed by the end of the file\n"},
      {"faults in several rows, and lines inside quotes counted",
       "ns,nc,ds,dc,label\n1,1,0,0,\"a\nb\r\nc\"\nx,1,0,0,\n5,5,6,0,\n",
       "biaschk: t.csv:5: column ns: not a whole number (x)\n"
       "biaschk: t.csv:6: column ds: above ns = 5 (6)\n"},
      {"a sample size at fault: its nonconformances not held against it", "ns,nc,ds,dc\n0,x,7,7\n",
       "biaschk: t.csv:2: column ns: below 1 (0)\n"
       "biaschk: t.csv:2: column nc: not a whole number (x)\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    ProgramRun run;
    run.WriteFile("t.csv", c.table);
    ASSERT_TRUE(run.Start({"-t", "t.csv"}));
    EXPECT_EQ(ExitStatus::Exited(2), run.Finish());
    EXPECT_EQ(c.errors, run.Errors());
    EXPECT_EQ("", run.Output());
    EXPECT_EQ(std::set<std::string>{"t.csv"}, FolderEntries(run.Folder()));
  }
}

// Fifty error lines, then one with the count of the rest.
TEST(TableTest, FiftyErrorsShownThenTheirCount) {
  std::string table = "ns,nc,ds,dc\n";
  for (int i = 0; i < 120; ++i) table += "x,1,0,0\n";
  ProgramRun run;
  run.WriteFile("t.csv", table);
  ASSERT_TRUE(run.Start({"-t", "t.csv"}));
  EXPECT_EQ(ExitStatus::Exited(2), run.Finish());
  std::string expected;
  for (int line = 2; line < 52; ++line) {
    expected += "biaschk: t.csv:" + std::to_string(line) + ": column ns: not a whole number (x)\n";
  }
  expected += "biaschk: t.csv: 70 more errors not shown\n";
  EXPECT_EQ(expected, run.Errors());
}

// Tables that pass, in the forms a spreadsheet writes them: each test's
// counts and label as the CSV results read them back.
TEST(TableTest, TablesThatPass) {
  struct Row {
    const char* ns;
    const char* nc;
    const char* ds;
    const char* dc;
    std::string label;
  };
  struct Case {
    const char* label;
    std::string table;
    std::vector<Row> rows;
  };
  const std::vector<Case> kCases = {
      {"plain",
       "ns,nc,ds,dc,label\n120,10,0,2,Lot 7731\n240,20,1,3,Lot 7732\n",
       {{"120", "10", "0", "2", "Lot 7731"}, {"240", "20", "1", "3", "Lot 7732"}}},
      {"CR LF, a byte-order mark, no line end at the end",
       "\xEF\xBB\xBFns,nc,ds,dc,label\r\n120,10,0,2,a\r\n240,20,1,3,b",
       {{"120", "10", "0", "2", "a"}, {"240", "20", "1", "3", "b"}}},
      {"columns in another order and case, extra columns, no label",
       "Supplier,DC, nC ,extra,Ns,dS\nAcme,2,10,,120,0\n,3,20,\"x,y\",240,1\n",
       {{"120", "10", "0", "2", ""}, {"240", "20", "1", "3", ""}}},
      {"quoted counts, blanks around them, empty rows skipped",
       "ns,nc,ds,dc\n\n\"120\", 10 ,\t0,\" 2\"\n\r\n\n240,20,1,3\n\n",
       {{"120", "10", "0", "2", ""}, {"240", "20", "1", "3", ""}}},
      {"labels with commas, quotes and line ends",
       "label,ns,nc,ds,dc\n\"Acme, Inc.\",1,1,0,0\n\"say \"\"hi\"\"\",2,2,0,0\n"
       "\"two\r\nlines\nand a bare \r\",3,3,0,0\n\"\",4,4,0,0\n",
       {{"1", "1", "0", "0", "Acme, Inc."},
        {"2", "2", "0", "0", "say \"hi\""},
        {"3", "3", "0", "0", "two\r\nlines\nand a bare \r"},
        {"4", "4", "0", "0", ""}}},
      {"the bounds",
       "ns,nc,ds,dc\n2000000000,2000000000,2000000000,2000000000\n1,1,0,0\n",
       {{"2000000000", "2000000000", "2000000000", "2000000000", ""}, {"1", "1", "0", "0", ""}}},
      {"a label of 1024 bytes",
       "ns,nc,ds,dc,label\n1,1,0,0," + std::string(1024, 'z') + "\n",
       {{"1", "1", "0", "0", std::string(1024, 'z')}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    ProgramRun run;
    run.WriteFile("lots.csv", c.table);
    ASSERT_TRUE(run.Start({"-t", "lots.csv", "--csv", "r.csv"}));
    EXPECT_EQ(ExitStatus::Exited(0), run.Finish());
    EXPECT_EQ("", run.Errors());
    EXPECT_EQ((std::set<std::string>{"lots.csv", "lots.out", "r.csv"}),
              FolderEntries(run.Folder()));
    CsvTable csv;
    ASSERT_TRUE(ReadCsvTable(run.ReadFile("r.csv"), &csv));
    ASSERT_EQ(c.rows.size(), csv.rows.size());
    EXPECT_EQ("label", csv.header.at(29));
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(c.rows[i].ns, csv.Field(i, "ns"));
      EXPECT_EQ(c.rows[i].nc, csv.Field(i, "nc"));
      EXPECT_EQ(c.rows[i].ds, csv.Field(i, "ds"));
      EXPECT_EQ(c.rows[i].dc, csv.Field(i, "dc"));
      EXPECT_EQ(c.rows[i].label, csv.Field(i, "label"));
    }
    EXPECT_EQ(c.rows.size(), Count(run.ReadFile("lots.out"), "BiasChk results for "));
  }
}

// Tables as other spreadsheets save them: each gives the output file and
// the CSV of the plain comma table of the same tests, byte for byte.
TEST(TableTest, SeparatorsLineEndsEmptyAndShortRowsAsTheCommaTable) {
  const std::string kComma = "ns,nc,ds,dc,label\n120,10,0,2,Lot 7731\n240,20,1,3,\"Lot 7732, b\"\n";
  ProgramRun reference;
  reference.WriteFile("lots.csv", kComma);
  ASSERT_TRUE(reference.Start({"-t", "lots.csv", "--csv", "r.csv"}));
  ASSERT_EQ(ExitStatus::Exited(0), reference.Finish());
  ASSERT_EQ("", reference.Errors());
  struct Case {
    const char* label;
    std::string table;
  };
  const std::vector<Case> kCases = {
      {"semicolons, CR LF",
       "ns;nc;ds;dc;label\r\n120;10;0;2;Lot 7731\r\n240;20;1;3;Lot 7732, b\r\n"},
      {"semicolons, the label first, a comma in a field",
       "label;ns;nc;ds;dc\n\"Lot 7731\";120;10;0;2\nLot 7732, b;240;20;1;3\n"},
      {"tabs", "ns\tnc\tds\tdc\tlabel\n120\t10\t0\t2\tLot 7731\n240\t20\t1\t3\tLot 7732, b\n"},
      {"CR-only line ends", "ns,nc,ds,dc,label\r120,10,0,2,Lot 7731\r240,20,1,3,\"Lot 7732, b\"\r"},
      {"CR-only, a quoted count, no line end at the end",
       "ns,nc,ds,dc,label\r120,10,0,2,Lot 7731\r240,\"20\",1,3,\"Lot 7732, b\""},
      {"rows of empty cells before, among and after the rows",
       ",,,,\n;;\nns,nc,ds,dc,label\n,,,,\n120,10,0,2,Lot 7731\n\"\",,\"\",,\n"
       "240,20,1,3,\"Lot 7732, b\"\n,,,,\n,,,,,,,,,\n,\n"},
      {"semicolons and rows of empty cells",
       "ns;nc;ds;dc;label\n;;;;\n120;10;0;2;Lot 7731\r\n;;;;\r\n240;20;1;3;Lot 7732, b\n;;;;"},
      {"short rows lacking only ignored columns",
       "ns,nc,ds,dc,label,Supplier,Notes\n120,10,0,2,Lot 7731\n"
       "240,20,1,3,\"Lot 7732, b\",Acme\n"},
      {"a byte-order mark, then tabs",
       "\xEF\xBB\xBFns\tnc\tds\tdc\tlabel\n120\t10\t0\t2\tLot 7731\n"
       "240\t20\t1\t3\tLot 7732, b\n"},
      {"Excel's sep= line, semicolons, CR LF",
       "sep=;\r\nns;nc;ds;dc;label\r\n120;10;0;2;Lot 7731\r\n240;20;1;3;Lot 7732, b\r\n"},
      {"a sep= line of a separator no header is guessed by",
       "sep=|\nns|nc|ds|dc|label\n120|10|0|2|Lot 7731\n240|20|1|3|Lot 7732, b\n"},
      {"commas and semicolons naming all four: read by commas, the first",
       "ns,nc,ds,dc,label,a;ns;nc;ds;dc\n120,10,0,2,Lot 7731\n240,20,1,3,\"Lot 7732, b\"\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    ProgramRun run;
    run.WriteFile("lots.csv", c.table);
    ASSERT_TRUE(run.Start({"-t", "lots.csv", "--csv", "r.csv"}));
    EXPECT_EQ(ExitStatus::Exited(0), run.Finish());
    EXPECT_EQ("", run.Errors());
    EXPECT_EQ(reference.Output(), run.Output());
    EXPECT_TRUE(reference.ReadFile("lots.out") == run.ReadFile("lots.out"))
        << "the output files differ";
    EXPECT_EQ(reference.ReadFile("r.csv"), run.ReadFile("r.csv"));
  }
}

// The separator is the one by which the header names the counts; the rows
// are read by it alone, and the header's faults are told by it.
TEST(TableTest, SeparatorFromTheHeader) {
  struct Case {
    const char* label;
    std::string table;
    int status;
    std::string errors;
  };
  const std::vector<Case> kCases = {
      {"a comma header: a semicolon row is one field", "ns,nc,ds,dc\n1;1;0;0\n", 2,
       "biaschk: t.csv:2: column nc: missing: the row has 1 field, the header 4\n"},
      {"a semicolon header: commas are a field's own", "ns;nc;ds;dc\n1,5;1;0;0\n", 2,
       "biaschk: t.csv:2: column ns: not a whole number (1,5)\n"},
      {"semicolons naming three counts", "ns;nc;ds;label\n1;1;0;x\n", 2,
       "biaschk: t.csv:1: column dc: missing from the header (ns;nc;ds;label)\n"},
      {"tabs naming one count twice", "ns\tnc\tds\tdc\tNs\n1\t1\t0\t0\t1\n", 2,
       "biaschk: t.csv:1: column ns: named twice in the header (Ns)\n"},
      {"no separator names anything: told by commas", "a;b\tc\n1\n", 2,
       "biaschk: t.csv:1: column ns: missing from the header (a;b\\tc)\n"
       "biaschk: t.csv:1: column nc: missing from the header (a;b\\tc)\n"
       "biaschk: t.csv:1: column ds: missing from the header (a;b\\tc)\n"
       "biaschk: t.csv:1: column dc: missing from the header (a;b\\tc)\n"},
      {"a row missing a column that has a role", "ns,nc,ds,x,dc,y\n1,1,0,z\n", 2,
       "biaschk: t.csv:2: column dc: missing: the row has 4 fields, the header 6\n"},
      {"a row missing its label", "ns,nc,ds,dc,label,x\n1,1,0,0\n", 2,
       "biaschk: t.csv:2: column label: missing: the row has 4 fields, the header 6\n"},
      {"a row of blanks is not empty", "ns,nc,ds,dc\n , , , \n", 2,
       "biaschk: t.csv:2: column ns: empty: a count is needed ( )\n"
       "biaschk: t.csv:2: column nc: empty: a count is needed ( )\n"
       "biaschk: t.csv:2: column ds: empty: a count is needed ( )\n"
       "biaschk: t.csv:2: column dc: empty: a count is needed ( )\n"},
      {"only rows of empty cells", "ns,nc,ds,dc\n,,,\n,,,,\n", 2,
       "biaschk: t.csv:1: no test: the header is followed by no data row\n"},
      {"a line in CR-only ends counted", "ns,nc,ds,dc\r1,1,0,0\r\r1,x,0,0\r", 2,
       "biaschk: t.csv:4: column nc: not a whole number (x)\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    ProgramRun run;
    run.WriteFile("t.csv", c.table);
    ASSERT_TRUE(run.Start({"-t", "t.csv"}));
    EXPECT_EQ(ExitStatus::Exited(c.status), run.Finish());
    EXPECT_EQ(c.errors, run.Errors());
    EXPECT_EQ("", run.Output());
    EXPECT_EQ(std::set<std::string>{"t.csv"}, FolderEntries(run.Folder()));
  }
}

// A file that is no UTF-8 text: one line, nothing done. The reading stops
// at a NUL byte, so what follows it is not read (faults before it are told).
TEST(TableTest, NulBytesAndUtf16Refused) {
  const std::string nul(1, '\0');
  const std::string kUtf16 = "biaschk: t.csv:1: UTF-16 text: save the table as UTF-8\n";
  struct Case {
    const char* label;
    std::string table;
    std::string errors;
  };
  const std::vector<Case> kCases = {
      {"in a count", "ns,nc,ds,dc\n1,1,0,0\n1,1" + nul + ",0,0\n",
       "biaschk: t.csv:3: a NUL byte: not a text file\n"},
      {"in a quoted label, after a line end in it",
       "ns,nc,ds,dc,label\n100,20,2,2,\"a\tb\r\nc" + nul + "\"\n",
       "biaschk: t.csv:3: a NUL byte: not a text file\n"},
      {"after CR-only line ends", "ns,nc,ds,dc\r1,1,0,0\r" + nul + "\r",
       "biaschk: t.csv:3: a NUL byte: not a text file\n"},
      {"in the header", "ns,nc" + nul + ",ds,dc\n1,1,0,0\n",
       "biaschk: t.csv:1: a NUL byte: not a text file\n"},
      {"the first byte", nul + nul + nul + nul + "ns,nc,ds,dc\n",
       "biaschk: t.csv:1: a NUL byte: not a text file\n"},
      {"after a fault, before another", "ns,nc,ds,dc\nx,1,0,0\n\n" + nul + "\ny,1,0,0\n",
       "biaschk: t.csv:2: column ns: not a whole number (x)\n"
       "biaschk: t.csv:4: a NUL byte: not a text file\n"},
      {"UTF-16 LE with its mark", std::string("\xFF\xFEn\0s\0,\0n\0c\0", 12), kUtf16},
      {"UTF-16 BE with its mark", std::string("\xFE\xFF\0n\0s\0,\0n\0c", 12), kUtf16},
      {"UTF-16 LE without a mark", std::string("n\0s\0,\0n\0c\0", 10), kUtf16},
      {"UTF-16 BE without a mark", std::string("\0n\0s\0,\0n\0c", 10), kUtf16},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    ProgramRun run;
    run.WriteFile("t.csv", c.table);
    ASSERT_TRUE(run.Start({"-t", "t.csv"}));
    EXPECT_EQ(ExitStatus::Exited(2), run.Finish());
    EXPECT_EQ(c.errors, run.Errors());
    EXPECT_EQ("", run.Output());
    EXPECT_EQ(std::set<std::string>{"t.csv"}, FolderEntries(run.Folder()));
  }
}

// A table saved by a spreadsheet in Windows-1252 runs as its UTF-8 twin:
// the same console, output file, CSV and page, its labels in UTF-8 there,
// and one warning line on standard error naming the first line not UTF-8.
TEST(TableTest, Windows1252TableAsItsUtf8Twin) {
  const std::string kUtf8 =
      "Lot;ns;nc;ds;dc\r\nM\xC3\xBCller;120;10;0;2\r\nStra\xC3\x9F"
      "e 5 \xE2\x82\xAC;240;20;1;3\r\n";
  const std::string kWindows1252 =
      "Lot;ns;nc;ds;dc\r\nM\xFCller;120;10;0;2\r\nStra\xDF"
      "e 5 \x80;240;20;1;3\r\n";
  const std::vector<std::string> arguments = {"-t",    "lots.csv", "--label", "Lot",
                                              "--csv", "r.csv",    "--html",  "p.html"};
  ProgramRun twin;
  twin.WriteFile("lots.csv", kUtf8);
  ASSERT_TRUE(twin.Start(arguments));
  ASSERT_EQ(ExitStatus::Exited(0), twin.Finish());
  ASSERT_EQ("", twin.Errors());

  ProgramRun run;
  run.WriteFile("lots.csv", kWindows1252);
  ASSERT_TRUE(run.Start(arguments));
  EXPECT_EQ(ExitStatus::Exited(0), run.Finish());
  EXPECT_EQ("biaschk: lots.csv:2: warning: not UTF-8: the table is read as Windows-1252 (\\xFC)\n",
            run.Errors());
  EXPECT_EQ(twin.Output(), run.Output());
  EXPECT_TRUE(twin.ReadFile("lots.out") == run.ReadFile("lots.out")) << "the output files differ";
  EXPECT_EQ(twin.ReadFile("r.csv"), run.ReadFile("r.csv"));
  EXPECT_TRUE(twin.ReadFile("p.html") == run.ReadFile("p.html")) << "the pages differ";
  CsvTable csv;
  ASSERT_TRUE(ReadCsvTable(run.ReadFile("r.csv"), &csv));
  ASSERT_EQ(2u, csv.rows.size());
  EXPECT_EQ("M\xC3\xBCller", csv.Field(0, "label"));
  EXPECT_EQ(
      "Stra\xC3\x9F"
      "e 5 \xE2\x82\xAC",
      csv.Field(1, "label"));
  EXPECT_NE(std::string::npos, run.ReadFile("p.html").find("M\xC3\xBCller"));
}

// A table of plans in a semicolon spreadsheet's form, decimal commas and a
// sep= line, runs as the comma table of the same plans.
TEST(TableTest, DecimalCommaPlansAsTheCommaTable) {
  const std::vector<std::string> arguments = {"-t", "plans.csv", "--plan", "--csv", "r.csv"};
  ProgramRun twin(Terminal::kNone);
  twin.WriteFile("plans.csv", "ns,ds,ratio,power,label\n5000,10,2.5,0.9,a\n1000,2,3,,b\n");
  ASSERT_TRUE(twin.Start(arguments));
  ASSERT_EQ(ExitStatus::Exited(0), twin.Finish());
  ASSERT_EQ("", twin.Errors());
  const std::string kTables[] = {
      "ns;ds;ratio;power;label\n5000;10;2,5;0,9;a\n1000;2;3;;b\n",
      "sep=;\r\nns;ds;ratio;power;label\r\n5000;10;\"2,5\";0.9;a\r\n1000;2;3,0;;b\r\n",
  };
  for (const std::string& table : kTables) {
    SCOPED_TRACE(table);
    ProgramRun run(Terminal::kNone);
    run.WriteFile("plans.csv", table);
    ASSERT_TRUE(run.Start(arguments));
    EXPECT_EQ(ExitStatus::Exited(0), run.Finish());
    EXPECT_EQ("", run.Errors());
    EXPECT_EQ(twin.Output(), run.Output());
    EXPECT_EQ(twin.ReadFile("r.csv"), run.ReadFile("r.csv"));
  }
}

// Faults of a spreadsheet's table told by a line of their own, status 2 and
// nothing made: a count with a thousands separator, a sep= line that gives
// no separator, a label column named as one of the table's own.
TEST(TableTest, SpreadsheetFaultsRefused) {
  struct Case {
    const char* label;
    std::vector<std::string> arguments;
    std::string table;
    std::string errors;
  };
  const std::string thousands = "a count with a thousands separator: write its digits alone";
  const std::vector<Case> kCases = {
      {"a quoted comma",
       {"-t", "t.csv", "--csv", "r.csv", "--html", "p.html"},
       "ns,nc,ds,dc\n\"5,000\",10,0,2\n",
       "biaschk: t.csv:2: column ns: " + thousands + " (5,000)\n"},
      {"a point and a blank by semicolons",
       {"-t", "t.csv", "-o", "t.out"},
       "ns;nc;ds;dc\n5.000;1 000;0;2\n",
       "biaschk: t.csv:2: column ns: " + thousands +
           " (5.000)\nbiaschk: t.csv:2: column nc: " + thousands + " (1 000)\n"},
      {"in a table of plans",
       {"-t", "t.csv", "--plan", "--csv", "r.csv"},
       "ns;ds;ratio;max_nc\n5'000;10;2,5;1.000.000\n",
       "biaschk: t.csv:2: column ns: " + thousands +
           " (5'000)\nbiaschk: t.csv:2: column max_nc: " + thousands + " (1.000.000)\n"},
      {"a sep= line of two characters",
       {"-t", "t.csv"},
       "sep=;,\nns;nc;ds;dc\n1;1;0;0\n",
       "biaschk: t.csv:1: sep=: not one character to separate the fields (sep=;,)\n"},
      {"--label naming a count",
       {"-t", "t.csv", "--label", "NC", "--csv", "r.csv"},
       "ns,nc,ds,dc\n1,1,0,0\n",
       "biaschk: --label: a column of its own (NC)\n"},
      {"--label naming a plan's ratio",
       {"-t", "t.csv", "--plan", "--label", "ratio"},
       "ns,ds,ratio\n5000,10,3\n",
       "biaschk: --label: a column of its own (ratio)\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    ProgramRun run;
    run.WriteFile("t.csv", c.table);
    ASSERT_TRUE(run.Start(c.arguments));
    EXPECT_EQ(ExitStatus::Exited(2), run.Finish());
    EXPECT_EQ(c.errors, run.Errors());
    EXPECT_EQ("", run.Output());
    EXPECT_EQ(std::set<std::string>{"t.csv"}, FolderEntries(run.Folder()));
  }
}

// --label NAME takes the labels from the column so named, as the header
// names its columns; the CSV's label column is still "label".
TEST(TableTest, LabelOption) {
  ProgramRun run;
  run.WriteFile("lots.csv", "Lot,ns,nc,ds,dc,label\n7731,120,10,0,2,x\n\"7732, b\",240,20,1,3,y\n");
  ASSERT_TRUE(run.Start({"-t", "lots.csv", "--label", "LOT", "--csv", "r.csv"}));
  EXPECT_EQ(ExitStatus::Exited(0), run.Finish());
  EXPECT_EQ("", run.Errors());
  CsvTable csv;
  ASSERT_TRUE(ReadCsvTable(run.ReadFile("r.csv"), &csv));
  ASSERT_EQ(2u, csv.rows.size());
  EXPECT_EQ("label", csv.header.at(29));
  EXPECT_EQ("7731", csv.Field(0, "label"));
  EXPECT_EQ("7732, b", csv.Field(1, "label"));

  // The command lines it is refused on: the complaint, then the usage.
  struct Case {
    std::vector<std::string> arguments;
    const char* complaint;
  };
  const Case kCases[] = {
      {{"-b", "lots.csv", "--label", "Lot"}, "give --label with -t"},
      {{"--plan", "ns=5000,ds=10,ratio=3", "--label", "Lot"}, "give --label with -t"},
      {{"-t", "lots.csv", "--label", "Lot", "--label", "x"}, "give --label only once"},
      {{"-t", "lots.csv", "--label", ""}, "give --label a column name"},
      {{"-t", "lots.csv", "--label", " \t"}, "give --label a column name"},
      {{"-t", "lots.csv", "--label"}, "option --label needs a column name"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.complaint);
    ProgramRun refused;
    refused.WriteFile("lots.csv", "Lot,ns,nc,ds,dc\nA,1,1,0,0\n");
    ASSERT_TRUE(refused.Start(c.arguments));
    EXPECT_EQ(ExitStatus::Exited(2), refused.Finish());
    EXPECT_EQ(0u, refused.Errors().rfind("biaschk: " + std::string(c.complaint) + "\nusage: ", 0))
        << refused.Errors();
    EXPECT_EQ("", refused.Output());
    EXPECT_EQ(std::set<std::string>{"lots.csv"}, FolderEntries(refused.Folder()));
  }
}

// What the program itself takes, besides a table: measured at under 2 MiB.
const long long kProgramMemory = 4ll << 20;

// RLIMIT_AS for a run that may use bytes of memory besides the program's.
long long MemoryLimit(long long bytes) { return bytes + kProgramMemory; }

// Tables of every shape, in bounded memory: at most twice the table's size
// and 1 MiB, besides the program's own; the largest table read whole is
// kMaxWholeInput bytes (64 MiB), refused one byte past that. Each run has
// its memory and file sizes limited, and the harness's deadline.
struct BoundedCase {
  const char* label;
  std::string table;
  int status;
  std::string errors;
  bool plans = false;  // a table of plans
};

// A table of the most a table may hold: its header, then as many rows as
// fit before the last row.
BoundedCase FilledTable(const char* label, bool plans, const std::string& header,
                        const std::string& row, const std::string& last, const std::string& fault) {
  const std::size_t kMost = 64u << 20;
  std::string table = header;
  table.reserve(kMost);
  while (table.size() + row.size() + last.size() <= kMost) table += row;
  table += last;
  const long lastLine =
      static_cast<long>((table.size() - header.size() - last.size()) / row.size()) + 2;
  return {label, table, 2, "biaschk: t.csv:" + std::to_string(lastLine) + ": " + fault + "\n",
          plans};
}

TEST(TableTest, BoundedReading) {
  const std::size_t kMost = 64u << 20;
  const std::string commas(10000000, ',');
  using Case = BoundedCase;
  std::vector<Case> cases;
  cases.push_back({"a row of 10^7 commas", "ns,nc,ds,dc\n1,1,0,0" + commas + "\n", 2,
                   "biaschk: t.csv:2: column 5: a field beyond the header's 4 columns ()\n"});
  cases.push_back({"a header of 10^7 commas, a short row taken",
                   "ns,nc,ds,dc" + commas + "\n1,1,0,x\n", 2,
                   "biaschk: t.csv:2: column dc: not a whole number (x)\n"});
  // Empty lines up to the limit and a fault on the last line: read whole.
  const std::string head = "ns,nc,ds,dc\n";
  const std::string last = "x,1,0,0\n";
  cases.push_back({"exactly 64 MiB",
                   head + std::string(kMost - head.size() - last.size(), '\n') + last, 2,
                   "biaschk: t.csv:" + std::to_string(kMost - head.size() - last.size() + 2) +
                       ": column ns: not a whole number (x)\n"});
  cases.push_back(
      {"one byte more", "\n" + head + std::string(kMost - head.size() - last.size(), '\n') + last,
       2, "biaschk: t.csv: larger than 64 MiB (67108864 bytes), the most a table may hold\n"});
  std::string rows = "ns,nc,ds,dc,label\n";
  while (rows.size() < (65u << 20)) rows += "100,20,2,2,Lot 7731\n";
  cases.push_back(
      {"65 MiB of good rows", rows, 2,
       "biaschk: t.csv: larger than 64 MiB (67108864 bytes), the most a table may hold\n"});
  // Tables read whole, every row kept, a fault at the last line: the
  // shortest rows (the most tests), and rows of long labels (the most label
  // bytes, once taken by an array that doubled past the bound).
  cases.push_back(FilledTable("the shortest rows", false, "ns,nc,ds,dc\n", "1,1,0,0\n", "x,1,0,0\n",
                              "column ns: not a whole number (x)"));
  cases.push_back(FilledTable("rows of long labels", false, "ns,nc,ds,dc,label\n",
                              "1,1,0,0," + std::string(1000, 'y') + "\n", "1,1,0,x,\n",
                              "column dc: not a whole number (x)"));
  // Tables of plans, kept by the same bound.
  cases.push_back(FilledTable("the shortest plans", true, "ns,ds,rate\n", "9,0,.1\n", "9,0,x\n",
                              "column rate: not a number (x)"));
  cases.push_back(
      FilledTable("plans of every field", true, "ns,ds,rate,power,max_nc,label\n",
                  "9,0,.1,.9,5,a\n", "9,0,.1,.9,5," + std::string(1025, 'z') + "\n",
                  "column label: longer than 1024 bytes (" + std::string(40, 'z') + "...)"));
  cases.push_back(FilledTable("plans of long labels", true, "ns,ds,ratio,label\n",
                              "5000,10,3," + std::string(1000, 'y') + "\n", "x,10,3,\n",
                              "column ns: not a whole number (x)"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ProgramRun run;
    run.WriteFile("t.csv", c.table);
    const long long size = static_cast<long long>(std::min(c.table.size(), kMost));
    run.Child().memoryLimit = MemoryLimit(2 * size + (1 << 20));
    run.Child().fileSizeLimit = 1 << 20;
    if (c.plans) {
      ASSERT_TRUE(run.Start({"-t", "t.csv", "--plan"}));
    } else {
      ASSERT_TRUE(run.Start({"-t", "t.csv"}));
    }
    // The bound stops a run that never ends, not a slow one: reading
    // 9.5 million rows of 64 MiB takes 1.7 s, 6.5 s under the sanitizers.
    EXPECT_EQ(ExitStatus::Exited(c.status), run.Finish(8 * kWaitMs));
    EXPECT_EQ(c.errors, run.Errors());
    EXPECT_EQ("", run.Output());
    EXPECT_EQ(std::set<std::string>{"t.csv"}, FolderEntries(run.Folder()));
  }
}

// A table of endless NUL bytes ends at the first.
TEST(TableTest, DevZeroEndsAtOnce) {
  ProgramRun run;
  run.Child().memoryLimit = MemoryLimit(1 << 20);
  run.Child().fileSizeLimit = 1 << 20;
  ASSERT_TRUE(run.Start({"-t", "/dev/zero"}));
  EXPECT_EQ(ExitStatus::Exited(2), run.Finish());
  EXPECT_EQ("biaschk: /dev/zero:1: a NUL byte: not a text file\n", run.Errors());
  EXPECT_EQ("", run.Output());
  EXPECT_TRUE(FolderEntries(run.Folder()).empty());
}

// ---- The twin check -----------------------------------------------------------------

struct Counts {
  long ns, nc, ds, dc;
};

// A count's answer in a batch file: up to 6 characters on a line of its own;
// 7 characters with no line end, the next answer following at once, since
// the read of a count takes 7 characters and leaves the line end over.
std::string Answer(long value) {
  const std::string digits = std::to_string(value);
  return digits.size() < 7 ? digits + "\n" : digits;
}

// The batch file of the same tests: the empty continuation answer between
// tests, n after the last.
std::string BatchTwin(const std::string& outputName, const std::vector<Counts>& tests) {
  std::string file = outputName + "\n";
  for (std::size_t i = 0; i < tests.size(); ++i) {
    const Counts& t = tests[i];
    file += Answer(t.ns) + Answer(t.nc) + Answer(t.ds) + Answer(t.dc);
    file += i + 1 < tests.size() ? "\n" : "n\n";
  }
  return file;
}

// Random tests: everyday counts, huge ones up to the largest a batch file
// can give (9999999), and tests with dc = 0 or ds = 0 among them. The seed
// is fixed: every run checks the same tables.
std::vector<Counts> RandomTests(unsigned seed, int count) {
  std::mt19937 random(seed);
  auto upTo = [&](long top) { return std::uniform_int_distribution<long>(0, top)(random); };
  std::vector<Counts> tests;
  for (int i = 0; i < count; ++i) {
    Counts t;
    const bool huge = i % 3 == 2;
    t.ns = 1 + upTo(huge ? 9999998 : 1999);
    t.nc = 1 + upTo(huge ? 9999998 : 499);
    t.ds = i % 5 == 1 ? 0 : upTo(huge ? t.ns : std::min(t.ns, 60L));
    t.dc = i % 4 == 3 ? 0 : upTo(huge ? t.nc : std::min(t.nc, 40L));
    tests.push_back(t);
  }
  return tests;
}

// The CSV text without its label column.
std::string WithoutLabels(const std::string& csv) {
  std::vector<std::vector<std::string>> records;
  EXPECT_TRUE(ReadCsv(csv, &records));
  std::size_t label = records.empty() ? 0 : records[0].size();
  for (std::size_t i = 0; !records.empty() && i < records[0].size(); ++i) {
    if (records[0][i] == "label") label = i;
  }
  std::string text;
  for (const auto& record : records) {
    for (std::size_t i = 0; i < record.size(); ++i) {
      if (i != label) text += record[i] + ",";
    }
    text += "\n";
  }
  return text;
}

// The report blocks of a batch run's console: each from its results line
// up to the continuation question after it.
std::string ReportsOnConsole(const std::string& console) {
  std::string reports;
  const std::string start = "\n\n\n\tBiasChk results for ";
  for (std::size_t at = console.find(start); at != std::string::npos;
       at = console.find(start, at + 1)) {
    const std::size_t end = console.find(kContinue, at);
    reports += console.substr(at, end - at);
  }
  return reports;
}

TEST(TableTest, TwinOfABatchRun) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::vector<Counts> tests = RandomTests(seed, 24);
    std::string table = "label,ns,nc,ds,dc\n";
    for (std::size_t i = 0; i < tests.size(); ++i) {
      const Counts& t = tests[i];
      table +=
          Format("\"lot %zu, \"\"seed\"\" %u\",%ld,%ld,%ld,%ld\n", i, seed, t.ns, t.nc, t.ds, t.dc);
    }
    ProgramRun tableRun;
    tableRun.WriteFile("twin.csv", table);
    ASSERT_TRUE(tableRun.Start({"-t", "twin.csv", "--csv", "r.csv"}));
    ASSERT_EQ(ExitStatus::Exited(0), tableRun.Finish());

    ProgramRun batchRun;
    batchRun.WriteFile("twin.inp", BatchTwin("twin", tests));
    ASSERT_TRUE(batchRun.Start({"-b", "twin.inp", "--csv", "r.csv"}));
    ASSERT_EQ(ExitStatus::Exited(0), batchRun.Finish());
    // Its 7-digit counts are taken as the file is written for, and told.
    std::istringstream errors(batchRun.Errors());
    for (std::string line; std::getline(errors, line);) {
      EXPECT_NE(std::string::npos, line.find(": warning: ")) << line;
    }

    const std::string file = tableRun.ReadFile("twin.out");
    EXPECT_EQ(tests.size(), Count(file, "BiasChk results for "));
    EXPECT_TRUE(file == batchRun.ReadFile("twin.out")) << "the output files differ";
    EXPECT_EQ(WithoutLabels(batchRun.ReadFile("r.csv")), WithoutLabels(tableRun.ReadFile("r.csv")));
    CsvTable csv;
    ASSERT_TRUE(ReadCsvTable(tableRun.ReadFile("r.csv"), &csv));
    EXPECT_EQ(Format("lot 5, \"seed\" %u", seed), csv.Field(5, "label"));

    // The console: the batch run's reports, without its prompts and echo
    // lines, between the table run's own opening and the end texts.
    const std::string expected =
        kBannerLines + "\n\n\tTable Input of Parameter Settings Selected..." +
        "\n\n\tThe Table of Tests is: twin.csv (24 tests)\n" + OutputIs("twin.out") +
        "\n\n\tThis software performs both Exact and H109 type tests"
        "\n\tfor Downward Bias in supplier provided defect rates." +
        ReportsOnConsole(batchRun.Output()) + "\n\nExiting BiasChk...\n\n";
    EXPECT_EQ(expected, tableRun.Output());
  }
}

// A table of the largest counts, past what a batch file can give: the
// report of each test, and the CSV's counts, are its row's.
TEST(TableTest, HugeCountsBeyondABatchFile) {
  ProgramRun run;
  run.WriteFile("big.csv",
                "ns,nc,ds,dc\n2000000000,1,0,1\n1,2000000000,1,2000000000\n"
                "1999999999,1999999998,1000000000,0\n");
  ASSERT_TRUE(run.Start({"-t", "big.csv", "--csv", "r.csv"}));
  ASSERT_EQ(ExitStatus::Exited(0), run.Finish());
  const std::string file = run.ReadFile("big.out");
  EXPECT_NE(std::string::npos,
            file.find("BiasChk results for 2000000000=ns, 1=nc, 0=ds, and 1=dc."));
  EXPECT_NE(std::string::npos,
            file.find("BiasChk results for 1=ns, 2000000000=nc, 1=ds, and 2000000000=dc."));
  EXPECT_NE(std::string::npos,
            file.find(
                "BiasChk results for 1999999999=ns, 1999999998=nc, 1000000000=ds, and 0=dc."));
  CsvTable csv;
  ASSERT_TRUE(ReadCsvTable(run.ReadFile("r.csv"), &csv));
  ASSERT_EQ(3u, csv.rows.size());
  EXPECT_EQ("1999999998", csv.Field(2, "nc"));
}

}  // namespace
