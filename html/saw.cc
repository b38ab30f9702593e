// The saw of a plan's chart, walked from its jumps and thinned to its
// stretches' extremes (see saw.h).
#include "html/saw.h"

#include <cmath>

namespace {

const long kSegmentsAPoll = 4096;

// A walk over one criterion's saw, a segment (a run of nc with the same
// d*) at a time, from nc = 1 on. For a fixed count the level rises with
// nc, so a count that meets at the start of its segment meets up to its
// end and no further; at a fixed nc it falls as the count grows.
struct SawWalk {
  const PlanSettings* settings;
  int criterion;
  std::int64_t start;  // of the next segment
  std::int64_t d;  // its d*, 0 for none
  std::int64_t lastLength;
  long segments;
};

bool Meets(const SawWalk& walk, std::int64_t nc, std::int64_t dc) {
  return MeetsCriterion(walk.criterion, walk.settings->ns, walk.settings->ds, nc, dc);
}

// The smallest count in from..nc that meets at nc, 0 for none: the few
// just above from in turn (d* mostly rises by one), then by bisection.
std::int64_t SmallestMeeting(const SawWalk& walk, std::int64_t nc, std::int64_t from) {
  std::int64_t dc = from < 1 ? 1 : from;
  for (int tries = 0; tries < 4 && dc <= nc; ++tries, ++dc) {
    if (Meets(walk, nc, dc)) return dc;
  }
  if (dc > nc || !Meets(walk, nc, nc)) return 0;
  std::int64_t fails = dc - 1, meets = nc;
  while (meets - fails > 1) {
    const std::int64_t mid = fails + (meets - fails) / 2;
    if (Meets(walk, nc, mid)) {
      meets = mid;
    } else {
      fails = mid;
    }
  }
  return meets;
}

// The last nc in [lo, end] for which ok holds, ok(lo) holding and ok
// false from some nc on: bracketed by doubling steps from a guess (the
// length of the segment before), then bisected.
template <typename Ok>
std::int64_t LastHolding(std::int64_t lo, std::int64_t guess, std::int64_t end, Ok ok) {
  std::int64_t hi = 0;  // fails, once known
  const std::int64_t probe = guess < lo ? lo : guess > end ? end : guess;
  if (probe > lo) {
    if (ok(probe)) {
      lo = probe;
    } else {
      hi = probe;
      for (std::int64_t step = 1; hi - step > lo; step *= 2) {
        if (ok(hi - step)) {
          lo = hi - step;
          break;
        }
        hi -= step;
      }
    }
  }
  for (std::int64_t step = 1; hi == 0; step *= 2) {
    if (lo >= end) return end;
    const std::int64_t up = end - lo < step ? end : lo + step;
    if (ok(up)) {
      lo = up;
    } else {
      hi = up;
    }
  }
  while (hi - lo > 1) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    if (ok(mid)) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return lo;
}

SawWalk StartWalk(const PlanSettings& settings, int criterion) {
  SawWalk walk{&settings, criterion, 1, 0, 1, 0};
  if (Meets(walk, 1, 1)) walk.d = 1;
  return walk;
}

// The next segment up to end, [*first, *last] with d* = *d; false once the
// walk has passed end.
bool NextSegment(SawWalk& walk, std::int64_t end, std::int64_t* first, std::int64_t* last,
                 std::int64_t* d, void (*poll)()) {
  if (walk.start > end) return false;
  if (poll != nullptr && ++walk.segments % kSegmentsAPoll == 0) poll();
  *first = walk.start;
  *d = walk.d;
  if (walk.d == 0) {
    // No count meets yet: one meets first at nc = dc, the lowest level a
    // sample of nc can give, which falls as nc grows.
    const auto none = [&walk](std::int64_t nc) { return !Meets(walk, nc, nc); };
    *last = LastHolding(walk.start, walk.start, end, none);
    walk.start = *last + 1;
    if (*last < end) walk.d = SmallestMeeting(walk, walk.start, 1);
    return true;
  }
  const std::int64_t dc = walk.d;
  const auto meets = [&walk, dc](std::int64_t nc) { return Meets(walk, nc, dc); };
  *last = LastHolding(walk.start, walk.start + walk.lastLength - 1, end, meets);
  walk.lastLength = *last - *first + 1;
  walk.start = *last + 1;
  if (*last < end) walk.d = SmallestMeeting(walk, walk.start, dc + 1);
  return true;
}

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
                                std::int64_t last, std::int64_t end, void (*poll)()) {
  SawEnvelope envelope = StartEnvelope(end);
  SawWalk walk = StartWalk(settings, criterion);
  std::int64_t first = 0, to = 0, d = 0;
  int stretch = -1;
  std::int64_t stretchLast = 0;
  while (NextSegment(walk, last, &first, &to, &d, poll)) {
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

std::int64_t SawCount(const PlanSettings& settings, int criterion, std::int64_t nc) {
  const SawWalk walk = StartWalk(settings, criterion);
  return SmallestMeeting(walk, nc, 1);
}
