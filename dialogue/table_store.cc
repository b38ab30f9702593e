// The rows of a table as kept: TableRows' blocks, and the few bytes of
// each test (TableTests) and each plan (TablePlans).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dialogue/table.h"
#include "dialogue/table_parts.h"
#include "text/shortest_digits.h"

using table_parts::kCounts;

namespace {

void PutNumber(std::string& bytes, std::uint64_t value) {
  while (value >= 0x80) {
    bytes += static_cast<char>(0x80 | (value & 0x7F));
    value >>= 7;
  }
  bytes += static_cast<char>(value);
}

std::uint64_t TakeNumber(const unsigned char*& at) {
  std::uint64_t value = 0;
  for (int shift = 0;; shift += 7) {
    const unsigned char byte = *at++;
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return value;
  }
}

}  // namespace

TableRows::Place TableRows::First() const {
  if (blocks_.empty()) return Place{0, nullptr};
  return Place{0, blocks_[0].bytes.get()};
}

TableRows::Place TableRows::After(const Place& place, const unsigned char* end) const {
  const Block& block = blocks_[place.block];
  if (end < block.bytes.get() + block.used) return Place{place.block, end};
  const std::size_t next = place.block + 1;
  if (next == blocks_.size()) return Place{next, nullptr};
  return Place{next, blocks_[next].bytes.get()};
}

void TableRows::Add(const std::string& row) {
  if (blocks_.empty() || blocks_.back().used + row.size() > kBlock) {
    blocks_.push_back(Block{std::unique_ptr<unsigned char[]>(new unsigned char[kBlock]), 0});
  }
  Block& block = blocks_.back();
  std::memcpy(block.bytes.get() + block.used, row.data(), row.size());
  block.used += row.size();
}

void TableRows::clear() { std::vector<Block>().swap(blocks_); }

namespace {

// A row being made, the room of the longest kept from one row to the next.
std::string gRow;

// The label at the end of a row, and where the row ends.
const char* TakeLabel(const unsigned char*& at) {
  const char* label = reinterpret_cast<const char*>(at);
  at += std::strlen(label) + 1;
  return label;
}

void PutLabel(std::string& row, const char* label, std::size_t length) {
  row.append(label, length);
  row += '\0';
}

}  // namespace

TableTest TableTests::Iterator::operator*() const {
  const unsigned char* at = place_.at;
  TableTest test;
  test.settings.ns = static_cast<std::int32_t>(TakeNumber(at));
  test.settings.nc = static_cast<std::int32_t>(TakeNumber(at));
  test.settings.ds = static_cast<std::int32_t>(TakeNumber(at));
  test.settings.dc = static_cast<std::int32_t>(TakeNumber(at));
  test.line = static_cast<long>(TakeNumber(at));
  test.label = TakeLabel(at);
  test.supplier = TakeLabel(at);
  return test;
}

TableTests::Iterator& TableTests::Iterator::operator++() {
  const unsigned char* at = place_.at;
  for (int i = 0; i <= kCounts; ++i) TakeNumber(at);  // the counts and the line
  TakeLabel(at);
  TakeLabel(at);
  place_ = rows_->After(place_, at);
  return *this;
}

TableTests::Iterator TableTests::begin() const {
  Iterator it;
  it.rows_ = &rows_;
  it.place_ = rows_.First();
  return it;
}

TableTests::Iterator TableTests::end() const {
  Iterator it;
  it.rows_ = &rows_;
  it.place_ = TableRows::Place{0, nullptr};
  return it;
}

void TableTests::clear() {
  rows_.clear();
  count_ = 0;
}

void TableTests::Add(const ParameterSettings& settings, const char* label, std::size_t labelLength,
                     const char* supplier, std::size_t supplierLength, long line) {
  gRow.clear();
  PutNumber(gRow, static_cast<std::uint32_t>(settings.ns));
  PutNumber(gRow, static_cast<std::uint32_t>(settings.nc));
  PutNumber(gRow, static_cast<std::uint32_t>(settings.ds));
  PutNumber(gRow, static_cast<std::uint32_t>(settings.dc));
  PutNumber(gRow, static_cast<std::uint64_t>(line));
  PutLabel(gRow, label, labelLength);
  PutLabel(gRow, supplier, supplierLength);
  rows_.Add(gRow);
  ++count_;
}

namespace {

// What a plan's first byte tells: how its rate is given, and which of its
// fields differ from their defaults.
enum : unsigned char { kByRatio = 1, kPowerKept = 2, kMaxNcKept = 4 };

// A real number as kept: the text given when it reads back as the value
// (the field as the row has it, a few characters), else the shortest one
// that does; its length first.
void PutReal(std::string& bytes, double value, const char* given) {
  char shortest[kShortestTextRoom];
  const char* text = given;
  std::size_t length = given != nullptr ? std::strlen(given) : 0;
  char* end = nullptr;
  if (given == nullptr || std::strtod(given, &end) != value || *end != '\0') {
    length = ShortestText(shortest, value);
    text = shortest;
  }
  PutNumber(bytes, length);
  bytes.append(text, length);
}

double TakeReal(const unsigned char*& at) {
  const std::size_t length = static_cast<std::size_t>(TakeNumber(at));
  const std::string text(reinterpret_cast<const char*>(at), length);
  at += length;
  return std::strtod(text.c_str(), nullptr);
}

void SkipReal(const unsigned char*& at) { at += TakeNumber(at); }

}  // namespace

TablePlan TablePlans::Iterator::operator*() const {
  const unsigned char* at = place_.at;
  const unsigned char kept = *at++;
  TablePlan plan;
  PlanSettings& settings = plan.settings;
  settings.ns = static_cast<std::int32_t>(TakeNumber(at));
  settings.ds = static_cast<std::int32_t>(TakeNumber(at));
  settings.byRatio = (kept & kByRatio) != 0;
  settings.ratio = 0;
  settings.rate = 0;
  (settings.byRatio ? settings.ratio : settings.rate) = TakeReal(at);
  if ((kept & kPowerKept) != 0) settings.power = TakeReal(at);
  if ((kept & kMaxNcKept) != 0) settings.maxNc = static_cast<std::int64_t>(TakeNumber(at));
  plan.label = TakeLabel(at);
  return plan;
}

TablePlans::Iterator& TablePlans::Iterator::operator++() {
  const unsigned char* at = place_.at;
  const unsigned char kept = *at++;
  TakeNumber(at);
  TakeNumber(at);
  SkipReal(at);
  if ((kept & kPowerKept) != 0) SkipReal(at);
  if ((kept & kMaxNcKept) != 0) TakeNumber(at);
  TakeLabel(at);
  place_ = rows_->After(place_, at);
  return *this;
}

TablePlans::Iterator TablePlans::begin() const {
  Iterator it;
  it.rows_ = &rows_;
  it.place_ = rows_.First();
  return it;
}

TablePlans::Iterator TablePlans::end() const {
  Iterator it;
  it.rows_ = &rows_;
  it.place_ = TableRows::Place{0, nullptr};
  return it;
}

void TablePlans::clear() {
  rows_.clear();
  count_ = 0;
}

void TablePlans::Add(const PlanSettings& settings, const char* label, std::size_t labelLength,
                     const char* rateText, const char* powerText) {
  // A power or max_nc given as the default's value is the default.
  const bool power = settings.power != kDefaultPlanPower;
  const bool maxNc = settings.maxNc != kDefaultPlanNc;
  gRow.clear();
  gRow += static_cast<char>((settings.byRatio ? kByRatio : 0) | (power ? kPowerKept : 0) |
                            (maxNc ? kMaxNcKept : 0));
  PutNumber(gRow, static_cast<std::uint32_t>(settings.ns));
  PutNumber(gRow, static_cast<std::uint32_t>(settings.ds));
  PutReal(gRow, settings.byRatio ? settings.ratio : settings.rate, rateText);
  if (power) PutReal(gRow, settings.power, powerText);
  if (maxNc) PutNumber(gRow, static_cast<std::uint64_t>(settings.maxNc));
  PutLabel(gRow, label, labelLength);
  rows_.Add(gRow);
  ++count_;
}
