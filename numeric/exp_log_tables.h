// Tables of EXP and LOG, made by tools/make-exp-log-tables with mpmath at 400
// bits (the script says what each entry is and how it is rounded).
#ifndef BIASCHK_NUMERIC_EXP_LOG_TABLES_H_
#define BIASCHK_NUMERIC_EXP_LOG_TABLES_H_

#include <cstdint>

// 2^(j/128), j = 0 .. 127, as hi + lo.
extern const double kExp2[128][2];
// ln(2)/128 in three parts (two of 35 bits) and 128/ln(2).
extern const double kLn2By128Hi;
extern const double kLn2By128Mid;
extern const double kLn2By128Lo;
extern const double kInvLn2By128;
// ln(2) in two parts, the first of 42 bits.
extern const double kLn2Hi;
extern const double kLn2Lo;
// First reduction of LOG: {c, ln(c) hi, ln(c) lo}, c near 1/(1 + (i + 1/2)/128).
extern const double kLogStep1[128][3];
// Second reduction of LOG: {c, ln(c) hi, ln(c) lo}, c near 1/(1 + j/2^14),
// j = -64 .. 128 at index j + 64.
extern const double kLogStep2[193][3];
// The quick paths. 2^(j/512), j = 0 .. 511, as hi + lo; ln(2)/512 in two
// parts (the first of 33 bits) and 512/ln(2).
extern const double kExpQuick[512][2];
extern const double kLn2By512Hi;
extern const double kLn2By512Lo;
extern const double kInvLn2By512;
// {c, -ln(c) hi, -ln(c) lo, 0}: c of 20 bits near 1/(1 + (i + 1/2)/512) (1/2
// for i = 511), the hi part a multiple of 2^-42; four to an entry, so that
// the offset of one is a shift.
extern const double kLogQuick[512][4];
// ln(2) to 256 fraction bits, 32-bit limbs, least significant first.
extern const std::uint32_t kLn2Fixed[9];

#endif  // BIASCHK_NUMERIC_EXP_LOG_TABLES_H_
