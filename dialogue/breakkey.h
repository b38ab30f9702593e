// The break key: Ctrl-C (SIGINT) asks whether to quit.
#ifndef BIASCHK_DIALOGUE_BREAKKEY_H_
#define BIASCHK_DIALOGUE_BREAKKEY_H_

// Asks the break question and waits for its key: Esc ends the run with exit
// status 1, any other key returns to the interrupted work. Without a terminal
// nobody can answer, and the break counts as Esc.
void TakeBreak();

// Whether the break question is waiting for its key now.
bool InBreakQuestion();

// Ends the process with status, the output file written out and closed.
[[noreturn]] void EndRun(int status);

#endif  // BIASCHK_DIALOGUE_BREAKKEY_H_
