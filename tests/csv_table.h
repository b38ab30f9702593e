// The CSV files the program writes, read back for the tests: an RFC 4180
// reader, and fields addressed by the header's column names, so that a test
// keeps working when columns are added at the end.
#ifndef BIASCHK_TESTS_CSV_TABLE_H_
#define BIASCHK_TESTS_CSV_TABLE_H_

#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// An RFC 4180 reader: records end in CR LF, fields part at commas, a quoted
// field may hold commas, CR, LF and doubled quotes. False on anything else,
// a bare LF included.
inline bool ReadCsv(const std::string& text, std::vector<std::vector<std::string>>* records) {
  records->clear();
  std::vector<std::string> record;
  std::string field;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == '"' && field.empty()) {
      for (++at;; ++at) {
        if (at >= text.size()) return false;
        if (text[at] == '"') {
          if (at + 1 < text.size() && text[at + 1] == '"') {
            field += '"';
            ++at;
            continue;
          }
          ++at;
          break;
        }
        field += text[at];
      }
    } else {
      while (at < text.size() && text[at] != ',' && text[at] != '\r' && text[at] != '\n' &&
             text[at] != '"') {
        field += text[at++];
      }
    }
    if (at < text.size() && text[at] == ',') {
      record.push_back(field);
      field.clear();
      ++at;
    } else if (text.compare(at, 2, "\r\n") == 0) {
      record.push_back(field);
      field.clear();
      records->push_back(record);
      record.clear();
      at += 2;
    } else {
      return false;
    }
  }
  return record.empty() && field.empty();  // the last record ended in CR LF
}

// A CSV file as its header and its data rows.
struct CsvTable {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;

  // The field of a data row (from 0) under the named column; a test failure
  // and "" when there is no such column or the row is short.
  std::string Field(std::size_t row, const std::string& column) const {
    for (std::size_t i = 0; i < header.size(); ++i) {
      if (header[i] != column) continue;
      if (row < rows.size() && i < rows[row].size()) return rows[row][i];
      ADD_FAILURE() << "row " << row << " has no field " << column;
      return "";
    }
    ADD_FAILURE() << "no column " << column;
    return "";
  }
};

// Reads text as a header row and data rows; false when it is not RFC 4180
// or has no header.
inline bool ReadCsvTable(const std::string& text, CsvTable* table) {
  std::vector<std::vector<std::string>> records;
  if (!ReadCsv(text, &records) || records.empty()) return false;
  table->header = records[0];
  table->rows.assign(records.begin() + 1, records.end());
  return true;
}

#endif  // BIASCHK_TESTS_CSV_TABLE_H_
