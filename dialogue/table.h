// A table of tests: a CSV file (RFC 4180) whose header names the columns ns,
// nc, ds, dc and, if it likes, label, in any order and letter case, among any
// others; every data row is one test. The fields are separated by commas,
// semicolons or tabs, whichever the header's names are found by. The whole
// file is read and checked before a run begins, so that a table with a
// single fault runs nothing.
#ifndef BIASCHK_DIALOGUE_TABLE_H_
#define BIASCHK_DIALOGUE_TABLE_H_

#include <cstddef>
#include <string>
#include <vector>

#include "biastest/report.h"
#include "planning/plan.h"

struct TableTest {
  ParameterSettings settings;
  std::size_t label;  // where its label begins in TestTable::labels
};

// The tests in file order, held in a few bytes each (a table may hold
// millions): each count, and the length of the test's label, as a number
// of 7 bits a byte, every byte but a number's last with its high bit set.
// Read in order, each as a TableTest.
class TableTests {
 public:
  class Iterator {
   public:
    TableTest operator*() const;
    Iterator& operator++();
    bool operator!=(const Iterator& other) const { return at_ != other.at_; }

   private:
    friend class TableTests;
    const unsigned char* at_;
    std::size_t label_;
  };

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  Iterator begin() const;
  Iterator end() const;
  void clear();
  // A test whose label has labelLength bytes, after the labels of those
  // added before it.
  void Add(const ParameterSettings& settings, std::size_t labelLength);

 private:
  std::string bytes_;
  std::size_t count_ = 0;
};

struct TestTable {
  TableTests tests;
  // Every label, each ended by a NUL (labels hold none).
  std::string labels;
};

// Reads the whole table from stream and checks every row; name is the file
// as given, for the error lines. True when the table holds at least one test
// and no error; otherwise each error has had its line on standard error. A
// file holding a NUL byte, one in UTF-16 and one over kMaxWholeInput bytes
// are refused, the reading stopped where that is seen.
bool ReadTestTable(const char* name, int stream, TestTable* table);

// A table of plans: the same file rules, the header naming ns, ds, ratio or
// rate and, if it likes, power, max_nc and label; every data row is one
// plan, its empty power and max_nc taking their defaults.
struct TablePlan {
  PlanSettings settings;
  std::size_t label;
};

struct PlanTable {
  std::vector<TablePlan> plans;
  std::string labels;
};

bool ReadPlanTable(const char* name, int stream, PlanTable* table);

// The output file of a table run named by nothing else: the table's own name
// without its folder, its last extension replaced by ".out".
std::string TableOutputName(const char* path);

#endif  // BIASCHK_DIALOGUE_TABLE_H_
