// Lines on standard error, for the scripts and logs that run the program.
// The console and the output file never see them.
#ifndef BIASCHK_DIALOGUE_WARNINGS_H_
#define BIASCHK_DIALOGUE_WARNINGS_H_

#include <initializer_list>

// "biaschk: " and the pieces as one line on standard error, after what the
// console already holds. The pieces may be of any length (a path given on
// the command line).
void ErrorMessage(std::initializer_list<const char*> pieces);

// The same for a fallback that the console reports in its own words: told
// only when standard output is not a terminal, since at a terminal the user
// reads the console itself.
void FallbackWarning(std::initializer_list<const char*> pieces);

#endif  // BIASCHK_DIALOGUE_WARNINGS_H_
