// The ends of a run before its end texts: by a status (Esc at the break
// question, or no key to answer it) and by an end signal. Below both the
// key read and the break question, which both end a run here.
#ifndef BIASCHK_DIALOGUE_RUN_END_H_
#define BIASCHK_DIALOGUE_RUN_END_H_

// When an end signal has arrived: writes out and closes the output file,
// writes out the console, puts the terminal back and ends the process by that
// signal. Returns when none has.
void EndIfSignalled();

// Ends the process with status, the output file written out and closed.
// Either end leaves a page not yet written whole empty (DropPage).
[[noreturn]] void EndRun(int status);

#endif  // BIASCHK_DIALOGUE_RUN_END_H_
