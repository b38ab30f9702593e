// The run from the banner to the end texts.
#ifndef BIASCHK_DIALOGUE_DRIVER_H_
#define BIASCHK_DIALOGUE_DRIVER_H_

// Runs the whole dialogue and returns the process's exit status. Every piece
// of the run's state is set up afresh at its start, so a harness may run it
// again in the same process (after FinishRun).
int RunBiasChk();

// Writes out and closes what the run left open.
void FinishRun();

// For harnesses: end the run as after an n answer once this many tests have
// run (0: no limit, as in the program).
void SetTestLimit(long tests);

#endif  // BIASCHK_DIALOGUE_DRIVER_H_
