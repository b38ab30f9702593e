// Drawing in SVG, the pieces both kinds of chart use: coordinates, the
// level axis and its bounds, the frame. Coordinates have one decimal: the
// points of the curves and saws and the level axis's lines through
// SvgCoordinate, which leaves a trailing ".0" off and takes no pass through
// the formatter (a page of 10,000 tests holds some two million of them),
// the rest through the formatter's "%.1f".
#include <cmath>

#include "html/page_parts.h"
#include "text/printf_forms.h"
#include "text/textio.h"

void SvgCoordinate(std::string& out, double value) {
  long tenths = std::lround(value * 10.0);
  if (tenths < 0) {
    out += '-';
    tenths = -tenths;
  }
  char digits[24];
  int count = 0;
  long whole = tenths / 10;
  do {
    digits[count++] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  while (count > 0) out += digits[--count];
  if (tenths % 10 != 0) {
    out += '.';
    out += static_cast<char>('0' + tenths % 10);
  }
}

namespace {

// A value with one decimal, as "%.1f" writes it.
void OneDecimal(std::string& out, double value) {
  char text[kDecimalsTextRoom];
  out.append(text, DecimalsText(text, value, 1));
}

}  // namespace

void SvgLine(std::string& out, const char* cls, double x1, double y1, double x2, double y2) {
  PollInterruption();
  out += "<line class=\"";
  out += cls;
  out += "\" x1=\"";
  OneDecimal(out, x1);
  out += "\" y1=\"";
  OneDecimal(out, y1);
  out += "\" x2=\"";
  OneDecimal(out, x2);
  out += "\" y2=\"";
  OneDecimal(out, y2);
  out += "\"/>";
}

void SvgEdgeMark(std::string& out, double x, double bottom) {
  out += 'M';
  SvgPoint(out, x - 3, bottom + 4);
  out += "h6l-3,5z";
}

void SvgDecadeLabel(std::string& out, int power) {
  if (power >= 0 && power <= 4) {
    AddFormatted(out, "%.0f", std::pow(10.0, power));
  } else if (power < 0 && power >= -3) {
    AddFormatted(out, "%.*f", -power, std::pow(10.0, power));
  } else {
    AddFormatted(out, "1e%d", power);
  }
}

void SvgLevelAxis(std::string& out, double top, double bottom, int decades, const char* quantity) {
  for (int power = 0; power >= -decades; --power) {
    const double y = SvgLevelY(std::pow(10.0, power), top, bottom, decades);
    out += "<line class=\"grid\" x1=\"";
    SvgCoordinate(out, kLeft);
    out += "\" y1=\"";
    SvgCoordinate(out, y);
    out += "\" x2=\"";
    SvgCoordinate(out, kRight);
    out += "\" y2=\"";
    SvgCoordinate(out, y);
    out += "\"/><text class=\"anchor-end\" x=\"";
    SvgCoordinate(out, kLeft - 6);
    out += "\" y=\"";
    SvgCoordinate(out, y + 4);
    out += "\">";
    SvgDecadeLabel(out, power);
    out += "</text>";
  }
  AddFormatted(
      out, "<text class=\"anchor-middle\" transform=\"translate(16,%.1f) rotate(-90)\">%s</text>",
      (top + bottom) / 2, quantity);
}

void SvgBoundLines(std::string& out, double top, double bottom, int decades) {
  const struct {
    double level;
    const char* cls;
  } kBounds[] = {{kNormalAbove, "bound-warning"}, {kWarningAbove, "bound-action"}};
  for (const auto& bound : kBounds) {
    const double y = SvgLevelY(bound.level, top, bottom, decades);
    SvgLine(out, bound.cls, kLeft, y, kRight, y);
    AddFormatted(out, "<text x=\"%.1f\" y=\"%.1f\">%.2f</text>", kRight + 3,
                 y + (bound.level == kNormalAbove ? -1 : 9), bound.level);
  }
}

void SvgFrame(std::string& out, double top, double bottom) {
  AddFormatted(out, "<rect class=\"axis\" x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\"/>",
               kLeft, top, kRight - kLeft, bottom - top);
}
