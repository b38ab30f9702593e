// The batch's summary (--summary): how often chance alone gives each test's
// verdict, how many of the batch's ACTIONs chance would give if no supplier
// were biased, and which tests stand when the false discovery rate is held.
//
// A test's chance for a criterion (ACTION: H109 level in the ACTION range;
// WARNING or ACTION; EXACT level at most 0.05) is taken at its total
// t = ds + dc: d* is the smallest dc in 1..t whose levels, with ds = t - dc,
// meet the criterion as the test itself computes and judges them (the
// plans' judge, the same BETAI bits and range rule), and the chance is
// P(Binomial(t, p) >= d*), p = 1/(ns/nc + 1), 0 when no dc meets.
//
// The batch keeps one record a test (kSummaryRecordBytes and the label's
// bytes), since the false discovery rate ranks every test's EXACT level;
// the block and the CSV file are written at the run's end.
#ifndef BIASCHK_SUMMARY_SUMMARY_H_
#define BIASCHK_SUMMARY_SUMMARY_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "biastest/report.h"
#include "text/textio.h"

// The criteria, in the order of the CSV's chance columns.
enum SummaryCriterion { kChanceAction, kChanceWarning, kChanceExact, kChanceCriteria };

// d* of a criterion for the counts of a test: the smallest dc in 1..t that
// meets it, 0 for none. result holds the test's own levels (ReportLevels),
// which settle where the search starts.
std::int64_t ChanceCount(int criterion, const ParameterSettings& settings,
                         const TestResult& result);

// The test's chance for a criterion, P(Binomial(t, p) >= d*) (0 for d* = 0).
double TestChance(int criterion, const ParameterSettings& settings, const TestResult& result);

// P(S >= seen), S the number of successes of independent trials with the
// given chances (the Poisson-binomial tail): exact, summed over the counts
// below seen only, every term positive; the work is count x seen.
double PoissonBinomialTail(const double* chances, std::size_t count, std::int64_t seen);

// The Benjamini-Hochberg q-value of each level (R's p.adjust "BH"): q[i] the
// least of count x level(j) / rank(j), at most 1, over the levels j ranked
// at or above level i.
void BenjaminiHochbergQ(const double* levels, std::size_t count, double* q);

// The summary's records: StartSummary(asked) begins them afresh at every
// run's start (nothing is kept when not asked); AddSummaryTest keeps a test once its levels are
// reported; WriteSummary writes the block after the run's last text, on the console and in the
// output file (outfile, may be null), and the rows of the CSV file (the side records, had with the
// run's other files).
// At most kMaxSummaryTests are kept (64 MB of records, whatever the
// input's length): the tests beyond
// are counted, the block says so, and the run's records are marked as not
// what was asked (status 3).
constexpr std::size_t kSummaryRecordBytes = 64;
constexpr std::size_t kMaxSummaryTests = 1000000;
void StartSummary(bool asked);
void AddSummaryTest(const ParameterSettings& settings, const TestResult& result, const char* label);
void WriteSummary(OutFile* outfile);

// What the block told, for the page written after it: whether the run has
// a summary written, the block's sentences, and a test's ACTION chance,
// EXACT level as ranked and q-value by its index in the run (0 on).
bool SummaryWritten();
const std::vector<std::string>& SummarySentences();
std::size_t SummaryTests();
double SummaryActionChance(std::size_t index);
double SummaryExactLevel(std::size_t index);
double SummaryQ(std::size_t index);

#endif  // BIASCHK_SUMMARY_SUMMARY_H_
