// A table of tests: a CSV file (RFC 4180) whose header names the columns ns,
// nc, ds, dc and, if it likes, label, in any order and letter case, among any
// others; every data row is one test. The fields are separated by commas,
// semicolons or tabs, whichever the header's names are found by, or by the
// character of a first line "sep=X". The file is UTF-8, or else read as
// Windows-1252 from its first byte that is not UTF-8 on. The whole file is
// read and checked before a run begins, so that a table with a single fault
// runs nothing.
#ifndef BIASCHK_DIALOGUE_TABLE_H_
#define BIASCHK_DIALOGUE_TABLE_H_

#include <cstddef>
#include <string>
#include <memory>
#include <vector>

#include "biastest/report.h"
#include "planning/plan.h"

// The rows a table keeps, each a few bytes, in blocks of kBlock bytes: the
// store grows a block at a time and never holds its rows twice (as a
// doubling array does while it moves them), so that it takes the rows'
// bytes and at most a block besides. A row lies in one block.
class TableRows {
 public:
  static constexpr std::size_t kBlock = 1u << 20;

  // A row's place: its first byte and the block it lies in; at is null
  // past the last row.
  struct Place {
    std::size_t block;
    const unsigned char* at;
  };

  Place First() const;
  // The place of the row after the one at place, which ends at end.
  Place After(const Place& place, const unsigned char* end) const;
  // A row of at most kBlock bytes at the end.
  void Add(const std::string& row);
  void clear();

 private:
  struct Block {
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t used;
  };
  std::vector<Block> blocks_;
};

struct TableTest {
  ParameterSettings settings;
  const char* label;  // "" when it has none
  const char* supplier;  // "" when it has none or the rows are not grouped
  long line;  // the line of the table file its row begins on
};

// The tests in file order, held in a few bytes each (a table may hold
// millions): each count as a number of 7 bits a byte, every byte but a
// number's last with its high bit set, then the label and a NUL (a label
// holds none), then the supplier and a NUL; the row's line a number as the
// counts are, after them. Read in order, each as a TableTest.
class TableTests {
 public:
  class Iterator {
   public:
    TableTest operator*() const;
    Iterator& operator++();
    bool operator!=(const Iterator& other) const { return place_.at != other.place_.at; }

   private:
    friend class TableTests;
    const TableRows* rows_;
    TableRows::Place place_;
  };

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  Iterator begin() const;
  Iterator end() const;
  void clear();
  // A test and its label, of labelLength bytes, its supplier and the line
  // its row begins on.
  void Add(const ParameterSettings& settings, const char* label, std::size_t labelLength,
           const char* supplier = "", std::size_t supplierLength = 0, long line = 0);

 private:
  TableRows rows_;
  std::size_t count_ = 0;
};

struct TestTable {
  TableTests tests;
};

// The column that labels each row when the command line names none.
constexpr const char* kDefaultLabelColumn = "label";

// Reads the whole table from stream and checks every row; name is the file
// as given, for the error lines. True when the table holds at least one test
// and no error; otherwise each error has had its line on standard error. A
// file holding a NUL byte, one in UTF-16 and one over kMaxWholeInput bytes
// are refused, the reading stopped where that is seen. labelColumn names
// the column of the labels, matched as the header's other names are;
// supplierColumn, when not null, the column that groups the rows by
// supplier (a table without it is one group).
bool ReadTestTable(const char* name, int stream, TestTable* table,
                   const char* labelColumn = kDefaultLabelColumn,
                   const char* supplierColumn = nullptr);

// The column that groups a table's lots by supplier when the command line
// names none.
constexpr const char* kDefaultSupplierColumn = "supplier";

// A table of plans: the same file rules, the header naming ns, ds, ratio or
// rate and, if it likes, power, max_nc and label; every data row is one
// plan, its empty power and max_nc taking their defaults.
struct TablePlan {
  PlanSettings settings;
  const char* label;  // "" when it has none
};

// The plans in file order, held in about the bytes of their rows: a byte of
// which fields differ from their defaults, ns, ds and max_nc as numbers of
// 7 bits a byte (as TableTests), each real number as a text that reads back
// as it (the row's own field where it does), then the label and a NUL.
// Read in order, each as a TablePlan.
class TablePlans {
 public:
  class Iterator {
   public:
    TablePlan operator*() const;
    Iterator& operator++();
    bool operator!=(const Iterator& other) const { return place_.at != other.place_.at; }

   private:
    friend class TablePlans;
    const TableRows* rows_;
    TableRows::Place place_;
  };

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  Iterator begin() const;
  Iterator end() const;
  void clear();
  // A plan and its label, of labelLength bytes. rateText, powerText: the
  // texts its ratio (or rate) and its power were read from, kept when they
  // read back as the same double; null, or one that does not, is kept in
  // the shortest form.
  void Add(const PlanSettings& settings, const char* label, std::size_t labelLength,
           const char* rateText = nullptr, const char* powerText = nullptr);

 private:
  TableRows rows_;
  std::size_t count_ = 0;
};

struct PlanTable {
  TablePlans plans;
};

bool ReadPlanTable(const char* name, int stream, PlanTable* table,
                   const char* labelColumn = kDefaultLabelColumn);

// The output file of a table run named by nothing else: the table's own name
// without its folder, its last extension replaced by ".out".
std::string TableOutputName(const char* path);

#endif  // BIASCHK_DIALOGUE_TABLE_H_
