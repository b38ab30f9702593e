// The shortest text of a double that reads back to the same double, byte for
// byte as std::to_chars(first, last, value) writes it without a format or a
// precision, at about half its cost: the CSV file writes some thirty of them
// a row.
//
// The digits: Giulietti's Schubfach ("The Schubfach way to render doubles",
// 2020). A finite positive double is v = c 2^q, and every real number in its
// rounding interval R = [v - 2^(q-1), v + 2^(q-1)] reads back to v (the lower
// half-width is 2^(q-2) when c is a power of two above the subnormals, and the
// ends belong to R only when c is even, as round-to-nearest-even has it).
// With k = floor(log10 of the width of R), R scaled by 10^-k is between 1 and
// 10 wide: it holds one or more integers but at most one multiple of 10.
// The two multiples of 10 next to v 10^-k are the only candidates with fewer
// digits; when one of them lies in R it is the shortest, and the only one of
// its length, so the closest too. Otherwise the shortest have the digits of
// an integer at scale 10^-k, and of those in R the two next to v 10^-k are
// the closest (the nearer, an exact tie going to the even one). The three
// scaled ends and v are needed only against even integers, so each is taken
// rounded to odd: the integer part of x 2^q 10^-k, its last bit set when the
// fraction is not zero, which keeps every comparison with an even integer
// exact. Each is one 64 x 128-bit product with a 128-bit power of ten of the
// table (shortest_digits_table.h): tools/make-shortest-table proves for every
// exponent and every significand that the product's error, below 2^-69,
// never changes the integer part nor whether the fraction is zero.
//
// The text: fixed or scientific, whichever is shorter, fixed on a tie (as
// std::to_chars chooses), "e+XX"/"e-XX" with two exponent digits at least; a
// fixed text of an integer above 2^53 carries its exact digits, as
// std::to_chars writes it ("1152921504606846976"). "-" for a negative value
// and "-0", "inf", "-inf", "nan" and "-nan" as std::to_chars writes them.
// An integer below 2^53 takes a path of its own: it is its own shortest form.
#ifndef BIASCHK_TEXT_SHORTEST_DIGITS_H_
#define BIASCHK_TEXT_SHORTEST_DIGITS_H_

#include <cstddef>
#include <cstdint>

// The longest text: "-2.2250738585072014e-308".
constexpr std::size_t kShortestTextMax = 24;

// The room the writers below need: they write digits eight at a time, and a
// short last block spills zeros past the text's end.
constexpr std::size_t kShortestTextRoom = 32;

// Writes the shortest text of value to text (kShortestTextRoom characters of
// room, of which those past the text are left undefined; no NUL) and
// returns its length, at most kShortestTextMax.
std::size_t ShortestText(char* text, double value);

// Writes the decimal digits of value, "-" before a negative one, as
// std::to_chars writes an integer: the program's one writer of an integer's
// digits, for every text that holds one (at most 20 characters, kShortestTextRoom
// of room as above, no NUL); returns the length.
std::size_t IntegerText(char* text, std::int64_t value);

#endif  // BIASCHK_TEXT_SHORTEST_DIGITS_H_
