// Dates by the proleptic Gregorian calendar, counted by hand from days
// since 1970-01-01 (H. Hinnant's days_from_civil and civil_from_days), so
// that a date is the same on every C library whatever its time_t's range.
#include "html/run_date.h"

#include <cstdio>
#include <cstdlib>

namespace {

std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

struct Civil {
  std::int64_t year;
  int month, day, hour, minute, second;
};

// For seconds of 0 and more.
Civil CivilFromSeconds(std::int64_t seconds) {
  const std::int64_t days = seconds / 86400;
  const std::int64_t inDay = seconds % 86400;
  const std::int64_t z = days + 719468;
  const std::int64_t era = z / 146097;
  const std::int64_t dayOfEra = z - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  Civil civil;
  civil.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  civil.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  civil.year = yearOfEra + era * 400 + (civil.month <= 2 ? 1 : 0);
  civil.hour = static_cast<int>(inDay / 3600);
  civil.minute = static_cast<int>(inDay / 60 % 60);
  civil.second = static_cast<int>(inDay % 60);
  return civil;
}

// offsetMinutes east of UTC.
std::string DateText(const Civil& civil, long offsetMinutes) {
  const long offset = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
  char text[48];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                static_cast<long long>(civil.year), civil.month, civil.day, civil.hour,
                civil.minute, civil.second, offsetMinutes < 0 ? '-' : '+', offset / 60,
                offset % 60);
  return text;
}

}  // namespace

std::string UtcDateText(std::int64_t seconds) { return DateText(CivilFromSeconds(seconds), 0); }

std::string LocalDateText(std::time_t moment) {
  const std::int64_t utc = static_cast<std::int64_t>(moment);
  // The program has one thread: the C library's own struct is copied at once.
  const std::tm* local = std::localtime(&moment);
  if (local == nullptr || utc < 0 || utc > kLastDateSeconds) {
    return UtcDateText(utc < 0 ? 0 : utc > kLastDateSeconds ? kLastDateSeconds : utc);
  }
  const std::tm copy = *local;
  Civil civil = {copy.tm_year + 1900LL, copy.tm_mon + 1, copy.tm_mday,
                 copy.tm_hour,          copy.tm_min,     copy.tm_sec};
  // A leap second's 60 counts as the 59th: the offset is what the clock
  // shows less the moment.
  if (civil.second > 59) civil.second = 59;
  const std::int64_t shown = DaysFromCivil(civil.year, civil.month, civil.day) * 86400 +
                             civil.hour * 3600 + civil.minute * 60 + civil.second;
  const std::int64_t offset = shown - utc;
  if (offset % 60 != 0 || offset <= -86400 || offset >= 86400 || civil.year > 9999 ||
      civil.year < 0) {
    return UtcDateText(utc);
  }
  return DateText(civil, static_cast<long>(offset / 60));
}

bool ReadDateEpoch(const char* text, std::int64_t* seconds) {
  if (text == nullptr || *text == '\0') return false;
  std::int64_t value = 0;
  for (const char* at = text; *at != '\0'; ++at) {
    if (*at < '0' || *at > '9') return false;
    value = value * 10 + (*at - '0');
    if (value > kLastDateSeconds) return false;
  }
  *seconds = value;
  return true;
}

bool RunDateText(std::string* text) {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (epoch == nullptr || *epoch == '\0') {
    *text = LocalDateText(std::time(nullptr));
    return true;
  }
  std::int64_t seconds = 0;
  if (!ReadDateEpoch(epoch, &seconds)) return false;
  *text = UtcDateText(seconds);
  return true;
}
