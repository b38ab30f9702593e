// Exit statuses of the whole program, one meaning each.
#ifndef BIASCHK_DIALOGUE_STATUS_H_
#define BIASCHK_DIALOGUE_STATUS_H_

constexpr int kStatusNormal = 0;
constexpr int kStatusBreak = 1;  // Esc at the break question, or no key
constexpr int kStatusUsage = 2;  // a bad command line, or a named file
// The run reached its end, but its records are not what was asked for: a
// write failed, the output file fell back, or the input ended within a test.
constexpr int kStatusIncomplete = 3;

#endif  // BIASCHK_DIALOGUE_STATUS_H_
