// The break key: Ctrl-C (SIGINT; on Windows also Ctrl-Break) asks whether to
// quit.
#ifndef BIASCHK_DIALOGUE_BREAKKEY_H_
#define BIASCHK_DIALOGUE_BREAKKEY_H_

// Puts the break handling in force: the platform's handler records breaks
// and end signals, to be taken up by TakeUpBreak. False when the handler
// could not be installed.
bool InstallBreakKey();

// Takes up what the handler recorded: an end signal ends the run
// (EndIfSignalled), a break asks its question (TakeBreak); then the work
// goes on. Nothing when neither is pending. The text layer is handed it at
// the console's start (StartConsole) and calls it wherever a break counts;
// work that computes for long without writing calls it itself.
void TakeUpBreak();

// Asks the break question and waits for its key: Esc ends the run with exit
// status 1, any other key returns to the interrupted work. Without a terminal
// nobody can answer, and the break counts as Esc.
void TakeBreak();

#endif  // BIASCHK_DIALOGUE_BREAKKEY_H_
