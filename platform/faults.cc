// The failing calls of a test build: see faults.h. Linked only into
// biaschk_faults; the program itself calls the system directly.
#include "platform/faults.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cstdio>

namespace {

enum Kind { kWrite, kOpen, kClose, kTruncate, kKinds };
const char* const kKindNames[kKinds] = {"write", "open", "close", "truncate"};

struct Plan {
  bool read = false;
  int kind = -1;  // none: no call fails
  long call = 0;
  int error = 0;
  const char* errorName = "";
  bool partial = false;
  long calls[kKinds] = {};
  long failedCall = 0;  // the call that was made to fail; 0: none yet
  int failedStream = -1;
  char failedFile[256] = {};  // the file it was on, as the system names it
};
Plan gPlan;

void WriteLog();

// Reads BIASCHK_FAULT once, at the first call.
void ReadPlan() {
  if (gPlan.read) return;
  gPlan.read = true;
  if (getenv("BIASCHK_FAULT_LOG") != nullptr) atexit(WriteLog);
  const char* text = getenv("BIASCHK_FAULT");
  if (text == nullptr) return;
  char kind[16] = {};
  char error[16] = {};
  char mode[16] = {};
  long call = 0;
  if (std::sscanf(text, "%15[a-z]:%ld:%15[A-Z]:%15s", kind, &call, error, mode) < 3) return;
  for (int k = 0; k < kKinds; ++k) {
    if (strcmp(kind, kKindNames[k]) == 0) gPlan.kind = k;
  }
  const struct {
    const char* name;
    int code;
  } kErrors[] = {{"ENOSPC", ENOSPC}, {"EIO", EIO}, {"EINTR", EINTR}};
  for (const auto& e : kErrors) {
    if (strcmp(error, e.name) == 0) {
      gPlan.error = e.code;
      gPlan.errorName = e.name;
    }
  }
  if (gPlan.error == 0) gPlan.kind = -1;
  gPlan.call = call;
  gPlan.partial = strcmp(mode, "partial") == 0 && gPlan.kind == kWrite;
}

void WriteLog() {
  const char* path = getenv("BIASCHK_FAULT_LOG");
  int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return;
  char text[512];
  int len = 0;
  for (int k = 0; k < kKinds; ++k) {
    len += std::snprintf(text + len, sizeof text - len, "%s %ld\n", kKindNames[k], gPlan.calls[k]);
  }
  if (gPlan.failedCall != 0) {
    len += std::snprintf(text + len, sizeof text - len, "failed %s %ld %s %d %s\n",
                         kKindNames[gPlan.kind], gPlan.failedCall, gPlan.errorName,
                         gPlan.failedStream, gPlan.failedFile);
  }
  ssize_t ignored = write(fd, text, static_cast<std::size_t>(len));
  (void)ignored;
  close(fd);
}

// Whether call at of kind is the one to fail, on stream (-1 for an open,
// of the file name); errno is then set.
bool Fails(int kind, long at, int stream, const char* name = nullptr) {
  if (gPlan.kind != kind || gPlan.call != at) return false;
  gPlan.failedCall = at;
  gPlan.failedStream = stream;
  if (name != nullptr) {
    std::snprintf(gPlan.failedFile, sizeof gPlan.failedFile, "%s", name);
  } else {
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", stream);
    ssize_t n = readlink(link, gPlan.failedFile, sizeof gPlan.failedFile - 1);
    gPlan.failedFile[n > 0 ? n : 0] = '\0';
  }
  errno = gPlan.error;
  return true;
}

long Count(int kind) {
  ReadPlan();
  return ++gPlan.calls[kind];
}

}  // namespace

ssize_t SystemWrite(int fd, const void* bytes, std::size_t count) {
  const long at = Count(kWrite);
  if (gPlan.partial && gPlan.kind == kWrite && at == gPlan.call && count > 1) {
    return write(fd, bytes, count / 2);
  }
  if (Fails(kWrite, gPlan.partial ? at - 1 : at, fd)) return -1;
  return write(fd, bytes, count);
}

int SystemOpen(const char* name, int flags, mode_t mode) {
  if (Fails(kOpen, Count(kOpen), -1, name)) return -1;
  return open(name, flags, mode);
}

int SystemClose(int fd) {
  const bool fails = Fails(kClose, Count(kClose), fd);
  const int saved = errno;
  const int result = close(fd);
  if (!fails) return result;
  errno = saved;
  return -1;
}

int SystemTruncate(int fd, off_t size) {
  if (Fails(kTruncate, Count(kTruncate), fd)) return -1;
  return ftruncate(fd, size);
}
