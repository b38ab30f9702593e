// A table of tests: a CSV file (RFC 4180) whose header names the columns ns,
// nc, ds, dc and, if it likes, label, in any order and letter case, among any
// others; every data row is one test. The whole file is read and checked
// before a run begins, so that a table with a single fault runs nothing.
#ifndef BIASCHK_DIALOGUE_TABLE_H_
#define BIASCHK_DIALOGUE_TABLE_H_

#include <cstddef>
#include <string>
#include <vector>

#include "biastest/report.h"

struct TableTest {
  ParameterSettings settings;
  std::size_t label;  // where its label begins in TestTable::labels
};

struct TestTable {
  std::vector<TableTest> tests;
  // Every label, each ended by a NUL (labels hold none).
  std::string labels;
};

// Reads the whole table from stream and checks every row; name is the file
// as given, for the error lines. True when the table holds at least one test
// and no error; otherwise each error has had its line on standard error.
bool ReadTestTable(const char* name, int stream, TestTable* table);

// The output file of a table run named by nothing else: the table's own name
// without its folder, its last extension replaced by ".out".
std::string TableOutputName(const char* path);

#endif  // BIASCHK_DIALOGUE_TABLE_H_
