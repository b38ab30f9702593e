// The threshold table's columns: their levels, in column order (defined with
// the report that prints them).
#ifndef BIASCHK_BIASTEST_THRESHOLD_LEVELS_H_
#define BIASCHK_BIASTEST_THRESHOLD_LEVELS_H_

constexpr int kThresholdColumns = 5;
extern const double ThresholdLevels[kThresholdColumns];

#endif  // BIASCHK_BIASTEST_THRESHOLD_LEVELS_H_
