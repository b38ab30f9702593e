// The break key: Ctrl-C (SIGINT; on Windows also Ctrl-Break) asks whether to
// quit.
#ifndef BIASCHK_DIALOGUE_BREAKKEY_H_
#define BIASCHK_DIALOGUE_BREAKKEY_H_

// Puts the break handling in force: the platform's handler records breaks
// and end signals, and the text layer hands them here (SetBreakTaker): an
// end signal to EndIfSignalled, a break to TakeBreak. False when the handler
// could not be installed.
bool InstallBreakKey();

// Asks the break question and waits for its key: Esc ends the run with exit
// status 1, any other key returns to the interrupted work. Without a terminal
// nobody can answer, and the break counts as Esc.
void TakeBreak();

// When an end signal has arrived: writes out and closes the output file,
// writes out the console, puts the terminal back and ends the process by that
// signal. Returns when none has.
void EndIfSignalled();

// Ends the process with status, the output file written out and closed.
// Either end leaves a page not yet written whole empty (DropPage).
[[noreturn]] void EndRun(int status);

#endif  // BIASCHK_DIALOGUE_BREAKKEY_H_
