// The strict check of a batch file or of piped answers (--strict): the whole
// input read beforehand, answer by answer as the read rule will take it,
// with an error line for every answer that the rule takes otherwise than
// its line says.
#ifndef BIASCHK_DIALOGUE_STRICT_H_
#define BIASCHK_DIALOGUE_STRICT_H_

#include <cstddef>

// Checks the answers in text (len bytes, as they stand in the input); name
// is the input's name for the error lines. outputNamed: the output file is
// named on the command line, so the first line's name is set aside. True
// when no answer is taken otherwise than its line says. warnings: the same
// lines as warnings, for a run that goes on regardless (the first line set
// aside is then told by the run itself).
bool CheckAnswers(const char* name, const char* text, std::size_t len, bool outputNamed,
                  bool warnings = false);

#endif  // BIASCHK_DIALOGUE_STRICT_H_
