// The run's date and time as a page's heading gives it: ISO 8601 with the
// offset from UTC, "2027-01-05T01:02:03+01:00". Local time, or for a page
// to be made again byte for byte the time SOURCE_DATE_EPOCH names, in UTC
// (the reproducible-builds convention).
#ifndef BIASCHK_HTML_RUN_DATE_H_
#define BIASCHK_HTML_RUN_DATE_H_

#include <cstdint>
#include <ctime>
#include <string>

// The last second a date of four year digits can name: 9999-12-31T23:59:59Z.
constexpr std::int64_t kLastDateSeconds = 253402300799;

// Seconds since 1970-01-01T00:00:00Z (0 up to kLastDateSeconds) as the
// date and time in UTC, "+00:00".
std::string UtcDateText(std::int64_t seconds);

// The moment as local time with its offset; in UTC when the local time is
// not to be had or its offset is not whole minutes.
std::string LocalDateText(std::time_t moment);

// SOURCE_DATE_EPOCH's value: ASCII digits only, 0 up to kLastDateSeconds.
// False for anything else.
bool ReadDateEpoch(const char* text, std::int64_t* seconds);

// The date a run's page gives: SOURCE_DATE_EPOCH's when it is set and not
// empty, else now, local. False, with nothing set, when the variable holds
// no such value.
bool RunDateText(std::string* text);

#endif  // BIASCHK_HTML_RUN_DATE_H_
