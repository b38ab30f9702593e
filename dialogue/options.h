// The command line: what a run is asked to do before it starts.
#ifndef BIASCHK_DIALOGUE_OPTIONS_H_
#define BIASCHK_DIALOGUE_OPTIONS_H_

#include "dialogue/driver.h"

// Reads the command line into options. Returns -1 when the run is to go
// ahead; otherwise the help, the version or a usage error has been written
// and the value is the exit status of the program.
int ParseOptions(int argc, char** argv, RunOptions* options);

#endif  // BIASCHK_DIALOGUE_OPTIONS_H_
