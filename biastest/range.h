// The range rule of a test: where its two levels are taken and how the
// H109 level maps to a range. The bias test's report decides every result
// by it, and whatever else judges a level as a test would (the sample-size
// plans) takes it from here.
#ifndef BIASCHK_BIASTEST_RANGE_H_
#define BIASCHK_BIASTEST_RANGE_H_

// The bounds on the H109 level, compared as the stored double: above
// kNormalAbove NORMAL, above kWarningAbove WARNING, else ACTION.
constexpr double kNormalAbove = 0.1;
constexpr double kWarningAbove = 0.05;

// The range of a result, decided by its H109 level alone. A level that is
// not a number is above neither bound: ACTION.
enum class ResultRange { kNormal, kWarning, kAction };
ResultRange RangeOfH109Level(double h109Level);

// The word of each range, as every record prints it, in the order of
// ResultRange; each padded to eight bytes, so that a writer may copy eight
// and add the word's length.
constexpr char kRangeWords[3][8] = {"NORMAL", "WARNING", "ACTION"};
constexpr int kRangeWordLengths[3] = {6, 7, 6};
inline const char* RangeWord(ResultRange range) { return kRangeWords[static_cast<int>(range)]; }

// The observed sample-size ratio ns/nc, a floating-point division, and the
// point p = 1/(ratio + 1) at which both levels are taken.
inline double SampleRatio(long ns, long nc) {
  return static_cast<double>(ns) / static_cast<double>(nc);
}
inline double LevelPoint(double ratio) { return 1 / (ratio + 1); }

// The shapes of the two levels for ds and dc: EXACT (dc, ds + 1), H109
// (dc + 0.5, ds + 0.5).
inline double ExactShapeA(long dc) { return static_cast<double>(dc); }
inline double ExactShapeB(long ds) { return static_cast<double>(ds) + 1; }
inline double H109ShapeA(long dc) { return static_cast<double>(dc) + 0.5; }
inline double H109ShapeB(long ds) { return static_cast<double>(ds) + 0.5; }

#endif  // BIASCHK_BIASTEST_RANGE_H_
