// The largest sample size: the bound of every count of a bias test (ns and
// nc, so ds and dc too) as parameter entry, the checks of a batch or table
// and a plan's ns and max_nc take it.
#ifndef BIASCHK_BIASTEST_SAMPLE_SIZE_H_
#define BIASCHK_BIASTEST_SAMPLE_SIZE_H_

constexpr long kMaxSampleSize = 2000000000;

#endif  // BIASCHK_BIASTEST_SAMPLE_SIZE_H_
