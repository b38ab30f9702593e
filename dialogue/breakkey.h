// The break key: Ctrl-C (SIGINT; on Windows also Ctrl-Break) asks whether to
// quit.
#ifndef BIASCHK_DIALOGUE_BREAKKEY_H_
#define BIASCHK_DIALOGUE_BREAKKEY_H_

// Puts the break handling in force: the platform's handler records breaks,
// and the text layer takes them up with TakeBreak. False when the handler
// could not be installed.
bool InstallBreakKey();

// Asks the break question and waits for its key: Esc ends the run with exit
// status 1, any other key returns to the interrupted work. Without a terminal
// nobody can answer, and the break counts as Esc.
void TakeBreak();

// Ends the process with status, the output file written out and closed.
[[noreturn]] void EndRun(int status);

#endif  // BIASCHK_DIALOGUE_BREAKKEY_H_
