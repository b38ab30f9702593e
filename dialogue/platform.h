// The edge of the program: everything that touches file descriptors, the
// terminal, and signals. The rest of the program calls these plain functions
// and sees none of termios, poll, sigaction or /dev/tty.
#ifndef BIASCHK_DIALOGUE_PLATFORM_H_
#define BIASCHK_DIALOGUE_PLATFORM_H_

#include <cstddef>

// Installs the break handler for SIGINT. The handler only records the break
// and wakes any wait below; the break question itself runs in the main flow.
// False when the handler could not be installed.
bool InstallBreakHandler();

// Whether a break has arrived that the dialogue has not yet taken up, and
// taking it up (the record is cleared; a later break records anew).
bool BreakPending();
void ClearBreak();

// Waits until fd has input (or has ended) or a break arrives. True when fd is
// ready, false when a break is pending.
bool WaitForInput(int fd);

// read(2) and write(2), retried on interruption. ReadBytes returns 0 at the
// end of input and on a read error, which the dialogue treats alike.
std::size_t ReadBytes(int fd, char* bytes, std::size_t count);
void WriteBytes(int fd, const char* bytes, std::size_t count);

// Opens a file by name for reading (a directory does not count as readable)
// or for writing (created, or emptied if it exists). -1 when it cannot.
int OpenForReading(const char* name);
int OpenForWriting(const char* name);
void CloseFile(int fd);
bool IsRegularFile(int fd);
bool IsTerminal(int fd);

// One keystroke at the controlling terminal, read without echo and with
// signals off, the terminal's settings put back before this returns. An escape
// sequence (arrow or function key) arrives as one key, all its bytes in keys.
enum class KeyEvent {
  kKey,         // keys[0..*count) hold the bytes of one keystroke
  kNoTerminal,  // the process has no terminal to read a key from
  kEnded,       // the terminal has hung up
  kBreak,       // a break arrived while waiting (the record is kept)
  kSignalled,   // SIGTERM, SIGHUP or SIGQUIT arrived; *count holds the signal
};
constexpr int kMaxKeyBytes = 16;
KeyEvent ReadTerminalKey(unsigned char* keys, int* count);

// For harnesses that drive the dialogue in-process: behave as a process
// without a controlling terminal, whatever the process really has.
void UseNoTerminal();

// Ends the process by the given signal with its default action, so that the
// parent sees what ended it.
[[noreturn]] void EndBySignal(int sig);

#endif  // BIASCHK_DIALOGUE_PLATFORM_H_
