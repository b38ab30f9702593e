// The claims of the files a run writes: each file asked of the output rule
// by its name and by what it is (its identity beside the run's inputs and
// its other outputs, the console's and standard error's), opened, held
// against other runs and emptied only once it may be written; the output
// file and the named files had as one.
#include <cstring>

#include "platform/platform.h"
#include "text/textio.h"
#include "text/textio_parts.h"

std::vector<FileIdentity> gInputs;

namespace {

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.volume == b.volume && a.file == b.file;
}

// What rule says of facts about a file to be written; null when it may be.
const char* RuleOn(OutputRule rule, const OutputFacts& facts) {
  return rule != nullptr ? rule(facts) : nullptr;
}

// What rule says of the file known by identity, to be written as out.
const char* RuleOnFile(OutputRule rule, const FileIdentity& identity, const OutFile& out,
                       bool device) {
  OutputFacts facts = {};
  facts.device = device;
  for (const FileIdentity& input : gInputs) {
    if (SameFile(input, identity)) facts.input = true;
  }
  for (const OutFile* other : {&gOutfile, &gRecords, &gSideRecords, &gPage}) {
    FileIdentity otherIdentity;
    if (other != &out && other->fd >= 0 && IdentityOf(other->fd, &otherIdentity) &&
        SameFile(otherIdentity, identity)) {
      facts.otherOutput = true;
    }
  }
  // A quiet console writes nothing there: standard output is then free for
  // the report or the records.
  FileIdentity console;
  facts.consoleOutput = !gQuiet && !IsDevice(kStandardOutputStream) &&
                        IdentityOf(kStandardOutputStream, &console) && SameFile(console, identity);
  // Standard error is never quiet: a failed write or a warning may be told
  // there at any moment of any run.
  FileIdentity errors;
  facts.errorOutput = !IsDevice(kStandardErrorStream) &&
                      IdentityOf(kStandardErrorStream, &errors) && SameFile(errors, identity);
  facts.ownFile = IsOwnFile(identity);
  return RuleOn(rule, facts);
}

// Lets go of a stream that was had but not yet written: closed, and removed
// again when the run made it.
void ReleaseFileStream(OutFile& out) {
  if (out.fd < 0 || DropStandardOutput(out)) return;
  int error = 0;
  CloseFile(out.fd, &error);
  if (out.created) RemoveFile(out.name);
  out.fd = -1;
}

// The system's error when it refused the last file a claim opened.
int gOpenError = 0;

// A file stream by name, had for writing but not emptied: opened (made when
// missing), allowed by rule as a name and as the file opened, and held
// against other runs. False, with the rule's refusal in *why, when it cannot
// be had; nothing is then left made.
bool ClaimFileStream(OutFile& out, const char* name, OutputRule rule, const char** why) {
  CloseFileStream(out);
  gOpenError = 0;
  OutputFacts facts = {};
  facts.deviceName = IsDeviceName(name);
  if (facts.deviceName && (*why = RuleOn(rule, facts)) != nullptr) return false;
  // Told by name first, before the open's hold could refuse the file for
  // being another output, then by the open file, which is what is
  // written in the end.
  FileIdentity identity;
  if (IdentityOfName(name, &identity) &&
      (*why = RuleOnFile(rule, identity, out, false)) != nullptr) {
    return false;
  }
  int fd = -1;
  int error = 0;
  bool created = false;
  IoResult result;
  while ((result = OpenForWriting(name, &fd, &error, &created)) == IoResult::kInterrupted) {
    TakeUpInterruption();
  }
  if (result == IoResult::kHeld) {
    facts = {};
    facts.heldElsewhere = true;
    *why = RuleOn(rule, facts);
    return false;
  }
  if (result != IoResult::kDone) {
    gOpenError = error;
    return false;
  }
  out.fd = fd;
  out.name = name;
  out.created = created;
  if (IdentityOf(fd, &identity) &&
      (*why = RuleOnFile(rule, identity, out, IsDevice(fd))) != nullptr) {
    ReleaseFileStream(out);
    return false;
  }
  out.broken = false;
  out.len = 0;
  out.records = 0;
  out.committed = 0;
  return true;
}

// Empties a stream just had, which the run now writes; false, the stream let
// go, when it cannot be emptied.
bool EmptyFileStream(OutFile& out) {
  int error = 0;
  if (EmptyFile(out.fd, &error)) {
    out.created = false;  // the run's file from now on, kept at every end
    return true;
  }
  ReleaseFileStream(out);
  return false;
}

}  // namespace

bool OpenFileStream(OutFile& out, const char* name, OutputRule rule, const char** why) {
  return ClaimFileStream(out, name, rule, why) && EmptyFileStream(out);
}

void NoteInput(int fd) {
  FileIdentity identity;
  if (IdentityOf(fd, &identity)) gInputs.push_back(identity);
}

OutFile* OpenOutfile(const char* name, OutputRule rule, const char** why) {
  const char* reason = nullptr;
  if (OpenFileStream(gOutfile, name, rule, &reason)) return &gOutfile;
  if (why != nullptr) *why = reason;
  return nullptr;
}

void CloseOutfile() { CloseFileStream(gOutfile); }

namespace {

// Has out write on standard output in place of a file of its own: nothing
// is opened, emptied or closed. Not while the console writes there, nor
// beside another stream that does; *why then holds rule's refusal.
bool BorrowStandardOutput(OutFile& out, OutputRule rule, const char** why) {
  OutputFacts facts = {};
  facts.otherOutput = gBorrowed != nullptr && gBorrowed != &out;
  facts.consoleOutput = !gQuiet;
  if (facts.otherOutput || facts.consoleOutput) {
    *why = RuleOn(rule, facts);
    if (*why != nullptr || facts.otherOutput) return false;
  }
  DropStandardOutput(out);
  CloseFileStream(out);
  out.fd = kStandardOutputStream;
  out.name = "standard output";
  out.created = false;
  out.broken = false;
  out.len = 0;
  out.records = 0;
  out.committed = 0;
  gBorrowed = &out;
  gBorrowedOnTerminal = IsConsole(kStandardOutputStream);
  return true;
}

}  // namespace

bool OpenNamedOutputs(OutputRule rule, const char* outfileName, OutFile** outfile,
                      const char* recordsName, const char** failed, const char** why,
                      const char* sideRecordsName, const char* pageName) {
  *why = nullptr;
  *failed = nullptr;
  struct Named {
    OutFile* out;
    const char* name;
  };
  const Named named[] = {{&gOutfile, outfileName},
                         {&gRecords, recordsName},
                         {&gSideRecords, sideRecordsName},
                         {&gPage, pageName}};
  const std::size_t count = sizeof named / sizeof named[0];
  auto onStandardOutput = [&](std::size_t i) {
    return named[i].name != nullptr && std::strcmp(named[i].name, kStandardOutputName) == 0;
  };
  // A stream named anew lets go of standard output, which it may have held.
  for (const Named& n : named) {
    if (n.name != nullptr) DropStandardOutput(*n.out);
  }
  // Every one is had before any is emptied; one that cannot be lets go of
  // those had before it. Standard output is had first, so that a file
  // named that is standard output's is told apart from it.
  std::size_t order[count];
  std::size_t had = 0;
  for (std::size_t pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < count; ++i) {
      if (named[i].name == nullptr || onStandardOutput(i) != (pass == 0)) continue;
      const bool ok = pass == 0 ? BorrowStandardOutput(*named[i].out, rule, why)
                                : ClaimFileStream(*named[i].out, named[i].name, rule, why);
      if (!ok) {
        for (std::size_t j = 0; j < had; ++j) ReleaseFileStream(*named[order[j]].out);
        *failed = named[i].name;
        if (*why == nullptr && pass == 1 && gOpenError != 0) *why = ErrorText(gOpenError);
        return false;
      }
      order[had++] = i;
    }
  }
  // One that cannot be emptied lets go of them all, and those the run made
  // are removed again: they count as the run's only once every one is
  // emptied. (One there before and emptied already cannot be given its
  // bytes back.)
  for (std::size_t i = 0; i < count; ++i) {
    if (named[i].name == nullptr || onStandardOutput(i)) continue;
    int error = 0;
    if (EmptyFile(named[i].out->fd, &error)) continue;
    for (const Named& n : named) {
      if (n.name != nullptr) ReleaseFileStream(*n.out);
    }
    *failed = named[i].name;
    *why = ErrorText(error);
    return false;
  }
  for (const Named& n : named) {
    if (n.name != nullptr) n.out->created = false;
  }
  if (outfileName != nullptr) *outfile = &gOutfile;
  return true;
}
