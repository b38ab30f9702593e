// STIRLERR: the Stirling remainder (see stirlerr.h for the method).
#include "numeric/stirlerr.h"

namespace {

// Above this the series; at and below it the table for whole and half v.
const double kTableEnd = 15;

// ln Gamma(v + 1) - (v + 1/2) ln v + v - ln(2 pi)/2 at v = 0.5, 1, ..., 15
// (computed with mpmath at 40 digits, rounded to double).
const double kStirlingHalves[30] = {
    0.15342640972002736,   0.08106146679532726,  0.05481412105191765,  0.0413406959554093,
    0.03316287351993629,   0.02767792568499834,  0.023746163656297496, 0.020790672103765093,
    0.018488450532673187,  0.016644691189821193, 0.015134973221917378, 0.013876128823070748,
    0.012810465242920227,  0.01189670994589177,  0.011104559758206917, 0.010411265261972096,
    0.009799416126158804,  0.009255462182712733, 0.008768700134139386, 0.00833056343336287,
    0.00793411456431402,   0.007573675487951841, 0.007244554301320383, 0.00694284010720953,
    0.006665247032707682,  0.006408994188004207, 0.006171712263039458, 0.0059513701127588475,
    0.0057462165130101155, 0.005554733551962801,
};

}  // namespace

double STIRLERR(double v) {
  if (v <= kTableEnd) {
    const double twice = v + v;
    const int index = static_cast<int>(twice);
    if (index >= 1 && index == twice) return kStirlingHalves[index - 1];
  }
  const double w = 1 / (v * v);
  return (1.0 / 12 - w * (1.0 / 360 - w * (1.0 / 1260 - w * (1.0 / 1680 - w / 1188)))) / v;
}
