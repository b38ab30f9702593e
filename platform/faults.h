// The calls of the POSIX side that a test build can make fail: a program
// built with BIASCHK_FAULTS (biaschk_faults, for the fault-loop tests, never
// the program itself) goes through these for the run's own files and
// streams, and fails the one call that its environment names.
//
// BIASCHK_FAULT=KIND:N:ERROR[:partial]
//   KIND   write, open, close or truncate: each kind is counted on its own,
//          from 1, over the whole run (every stream: the console, standard
//          error, the output file, the CSV, the page, the curve; every
//          open, for reading or writing)
//   N      the call of that kind that fails
//   ERROR  ENOSPC, EIO or EINTR
//   partial  (write only) call N writes the first half of its bytes and
//          returns that count, as a disk that fills up in the middle of a
//          write does; call N + 1 then fails with ERROR
// A close that fails still lets the descriptor go, as Linux's does.
//
// BIASCHK_FAULT_LOG=PATH: at a normal end the program appends to PATH how
// many calls of each kind it made ("write 212") and, when it made one fail,
// "failed write 17 ENOSPC 4 /tmp/t.csv": the call, its stream (-1 for an
// open) and the file as the system names it, so that a loop over N knows
// where to stop and what the failure hit.
#ifndef BIASCHK_PLATFORM_FAULTS_H_
#define BIASCHK_PLATFORM_FAULTS_H_

#include <sys/types.h>

#include <cstddef>

ssize_t SystemWrite(int fd, const void* bytes, std::size_t count);
int SystemOpen(const char* name, int flags, mode_t mode);
int SystemClose(int fd);
int SystemTruncate(int fd, off_t size);

#endif  // BIASCHK_PLATFORM_FAULTS_H_
