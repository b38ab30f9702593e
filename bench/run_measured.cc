// run_measured: runs one program the way a batch job runs it and measures it.
//
//   run_measured PROGRAM [ARGS...]
//
// The program runs in a session of its own, so it has no controlling terminal
// and takes its keys from standard input; standard input, output and error
// are passed on as they are. Printed on standard error when it has ended:
// "seconds maxrss_kib exit_status" (exit_status 128 + n after signal n).
//
// This launcher is kept to the C library alone and forks before it does
// anything else: a child's peak resident size counts the pages it had from
// its parent before exec, so a large parent (an interpreter) would hide the
// program's own figure.
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) {
    fputs("usage: run_measured PROGRAM [ARGS...]\n", stderr);
    return 2;
  }
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid = fork();
  if (pid < 0) {
    perror("run_measured: fork");
    return 2;
  }
  if (pid == 0) {
    setsid();
    execv(argv[1], argv + 1);
    perror("run_measured: exec");
    _exit(127);
  }
  int status = 0;
  rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid) {
    perror("run_measured: wait4");
    return 2;
  }
  timespec end;
  clock_gettime(CLOCK_MONOTONIC, &end);
  double seconds = static_cast<double>(end.tv_sec - start.tv_sec) +
                   static_cast<double>(end.tv_nsec - start.tv_nsec) * 1e-9;
  int code = WIFEXITED(status)     ? WEXITSTATUS(status)
             : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                   : 255;
  fprintf(stderr, "%.6f %ld %d\n", seconds, static_cast<long>(usage.ru_maxrss), code);
  return 0;
}
