// A plan's saw as its chart draws it: walked from its jumps (never nc by
// nc) and thinned to a few thousand points however many jumps it has.
//
// The chart's nc axis is cut into kSawStretches stretches of equal width on
// its log scale. Each stretch is drawn by its lowest and its highest power
// (a stretch holding one nc by that one point), in the order of their nc,
// so that a stretch that holds many jumps still shows the depth of its
// deepest dip and the height of its highest peak: the chart keeps every
// dip, to the width of a stretch, and at most two points a stretch.
#ifndef BIASCHK_HTML_SAW_H_
#define BIASCHK_HTML_SAW_H_

#include <cstdint>
#include <vector>

#include "planning/plan.h"

// A stretch is some 0.4 pixels of the chart's 620: finer than the screen
// and the printer draw, so the envelope is the saw itself to the eye.
constexpr int kSawStretches = 1500;

struct SawPoint {
  std::int64_t nc;
  double power;
};

// A curve over whole nc, from 1 to end, taken in rising nc and thinned to
// its stretches' extremes.
struct SawEnvelope {
  double decades;  // log10 of the axis's end
  int stretch;  // the one being taken, -1 before the first
  SawPoint low, high;  // its extremes so far
  std::vector<SawPoint> points;  // the stretches before it, drawn
};

// An envelope for an axis from 1 to end (at least 2).
SawEnvelope StartEnvelope(std::int64_t end);
// The stretch of nc, and the last nc in the same stretch.
int StretchOf(const SawEnvelope& envelope, std::int64_t nc);
std::int64_t StretchLast(const SawEnvelope& envelope, int stretch);
// One more point of the curve, its nc above every nc taken before.
void TakePoint(SawEnvelope& envelope, std::int64_t nc, double power);
// The last stretch drawn: points holds the whole thinned curve.
void FinishEnvelope(SawEnvelope& envelope);

// A criterion's saw from nc = 1 to last, thinned on an axis that ends at
// end (last <= end): walked from its jumps by the plan's own walk
// (PlanSawWalk), power at the ends of each stretch's share of a segment,
// where power is least and most (it rises between jumps). watch, when
// given, is told of every segment as the plan's search tells it, the
// criterion as its stage.
std::vector<SawPoint> SawPoints(const PlanSettings& settings, int criterion, double rate,
                                std::int64_t last, std::int64_t end,
                                const PlanWatch* watch = nullptr);

#endif  // BIASCHK_HTML_SAW_H_
