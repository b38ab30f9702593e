// The saw of a plan's chart, walked from its jumps by the plan's own walk
// (planning/plan.h) and thinned to its stretches' extremes (see saw.h).
#include "html/saw.h"

#include <cmath>

namespace {

void DrawStretch(SawEnvelope& envelope) {
  if (envelope.stretch < 0) return;
  const SawPoint& low = envelope.low;
  const SawPoint& high = envelope.high;
  if (low.nc == high.nc) {
    envelope.points.push_back(low);
  } else if (low.nc < high.nc) {
    envelope.points.push_back(low);
    envelope.points.push_back(high);
  } else {
    envelope.points.push_back(high);
    envelope.points.push_back(low);
  }
}

}  // namespace

SawEnvelope StartEnvelope(std::int64_t end) {
  SawEnvelope envelope;
  envelope.decades = std::log10(static_cast<double>(end < 2 ? 2 : end));
  envelope.stretch = -1;
  envelope.low = envelope.high = SawPoint{0, 0};
  envelope.points.reserve(2 * kSawStretches);
  return envelope;
}

int StretchOf(const SawEnvelope& envelope, std::int64_t nc) {
  const double at = std::log10(static_cast<double>(nc)) / envelope.decades * kSawStretches;
  if (!(at > 0)) return 0;
  return at >= kSawStretches - 1 ? kSawStretches - 1 : static_cast<int>(at);
}

std::int64_t StretchLast(const SawEnvelope& envelope, int stretch) {
  if (stretch >= kSawStretches - 1) return INT64_MAX;
  const double bound = std::pow(10.0, (stretch + 1.0) * envelope.decades / kSawStretches);
  std::int64_t last = bound < 1 ? 1 : static_cast<std::int64_t>(bound);
  // The rounding of log10 and pow decides, as StretchOf has it.
  while (last > 1 && StretchOf(envelope, last) > stretch) --last;
  while (StretchOf(envelope, last + 1) <= stretch) ++last;
  return last;
}

void TakePoint(SawEnvelope& envelope, std::int64_t nc, double power) {
  const int stretch = StretchOf(envelope, nc);
  if (stretch != envelope.stretch) {
    DrawStretch(envelope);
    envelope.stretch = stretch;
    envelope.low = envelope.high = SawPoint{nc, power};
    return;
  }
  if (power < envelope.low.power) envelope.low = SawPoint{nc, power};
  if (power > envelope.high.power) envelope.high = SawPoint{nc, power};
}

void FinishEnvelope(SawEnvelope& envelope) {
  DrawStretch(envelope);
  envelope.stretch = -1;
}

std::vector<SawPoint> SawPoints(const PlanSettings& settings, int criterion, double rate,
                                std::int64_t last, std::int64_t end, const PlanWatch* watch) {
  SawEnvelope envelope = StartEnvelope(end);
  PlanSawWalk walk;
  StartSawWalk(settings, criterion, &walk, watch, criterion);
  std::int64_t first = 0, to = 0, d = 0;
  int stretch = -1;
  std::int64_t stretchLast = 0;
  while (NextSawSegment(&walk, last, &first, &to, &d)) {
    // Power rises within a segment: its share of a stretch is least at its
    // first nc and most at its last.
    for (std::int64_t nc = first; nc <= to;) {
      if (nc > stretchLast) {
        stretch = StretchOf(envelope, nc);
        stretchLast = StretchLast(envelope, stretch);
      }
      const std::int64_t upTo = stretchLast < to ? stretchLast : to;
      TakePoint(envelope, nc, PlanPower(nc, d, rate));
      if (upTo > nc) TakePoint(envelope, upTo, PlanPower(upTo, d, rate));
      nc = upTo + 1;
    }
  }
  FinishEnvelope(envelope);
  return envelope.points;
}
