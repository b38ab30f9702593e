// Standard output and standard error of code called in the test's own
// process, caught in scratch files: what a routine wrote on descriptors 1
// and 2 between Start and Stop, its line ends made "\n" where the platform
// writes CR LF. On POSIX and on Windows (under Wine).
#ifndef BIASCHK_TESTS_CAPTURED_STREAMS_H_
#define BIASCHK_TESTS_CAPTURED_STREAMS_H_

#include <fcntl.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/platform.h"
#include "tests/scratch.h"
#include "text/textio.h"

#ifndef O_BINARY
#define O_BINARY 0
#endif

class CapturedStreams {
 public:
  CapturedStreams() : outPath_(MakeScratchFile("bco")), errPath_(MakeScratchFile("bce")) {}
  ~CapturedStreams() {
    if (capturing_) Stop();
    std::remove(outPath_.c_str());
    std::remove(errPath_.c_str());
  }

  bool Start() {
    if (outPath_.empty() || errPath_.empty()) return false;
    FlushOutputs();
    std::fflush(stdout);
    std::fflush(stderr);
    savedOut_ = dup(1);
    savedErr_ = dup(2);
    const int out = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, 0600);
    const int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, 0600);
    if (savedOut_ < 0 || savedErr_ < 0 || out < 0 || err < 0) return false;
    dup2(out, 1);
    dup2(err, 2);
    close(out);
    close(err);
    capturing_ = true;
    return true;
  }

  // Ends the capture; out and err then hold what was written.
  void Stop() {
    FlushOutputs();
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(savedOut_, 1);
    dup2(savedErr_, 2);
    close(savedOut_);
    close(savedErr_);
    capturing_ = false;
    out = Text(outPath_);
    err = Text(errPath_);
  }

  std::string out;
  std::string err;

 private:
  static std::string Text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    if (!LineEndsInCrLf()) return text;
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      plain += text[i];
    }
    return plain;
  }

  std::string outPath_, errPath_;
  int savedOut_ = -1, savedErr_ = -1;
  bool capturing_ = false;
};

#endif  // BIASCHK_TESTS_CAPTURED_STREAMS_H_
