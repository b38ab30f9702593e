// The edge of the program: everything that touches the operating system's
// descriptors or handles, the terminal or console, signals and console
// control events. One header, two sides: platform_posix.cc and
// platform_win32.cc implement it whole and the build picks one. Nothing above
// this layer knows which side it runs on.
//
// Streams are small integers: 0, 1 and 2 are the standard input, output and
// error; OpenForReading and OpenForWriting hand out more.
#ifndef BIASCHK_PLATFORM_PLATFORM_H_
#define BIASCHK_PLATFORM_PLATFORM_H_

#include <cstddef>

constexpr int kStandardInputStream = 0;
constexpr int kStandardOutputStream = 1;
constexpr int kStandardErrorStream = 2;

// Whether text written on this platform ends its lines in CR LF (Windows) or
// in LF alone (POSIX). The text layer translates each "\n" it writes.
bool LineEndsInCrLf();

// Installs the break handler (SIGINT; on Windows, Ctrl-C and Ctrl-Break). The
// handler only records the break and wakes any wait below; the break question
// itself runs in the main flow. False when it could not be installed.
bool InstallBreakHandler();

// Whether a break has arrived that the dialogue has not yet taken up, and
// taking it up (the record is cleared; a later break records anew).
bool BreakPending();
void ClearBreak();

// The signal (or console event) that asks the process to end from outside,
// when one has arrived: SIGTERM, SIGHUP, SIGQUIT and their kind on POSIX, a
// console close, logoff or shutdown event on Windows. 0 when none has. The
// text layer looks at it at every text and every wait, writes out what it
// holds and then calls EndBySignal.
int PendingEndSignal();

// Waits until stream has input (or has ended), a break arrives, or an end
// signal arrives. True when the stream is ready, false when a break or an
// end signal is pending. On a console that the platform edits lines for
// itself (Windows), this is where the line is typed and echoed.
bool WaitForInput(int stream);

// Reads and writes, retried on interruption. ReadBytes returns 0 at the end
// of input and on a read error, which the dialogue treats alike. A failed
// write is dropped: the run goes on.
std::size_t ReadBytes(int stream, char* bytes, std::size_t count);
void WriteBytes(int stream, const char* bytes, std::size_t count);

// Opens a file by name, as given, for reading (a directory does not count as
// readable) or for writing (created, or emptied if it exists). -1 when it
// cannot.
int OpenForReading(const char* name);
int OpenForWriting(const char* name);
void CloseFile(int stream);
// Removes a file by name, as given; for one a run made and must not leave.
void RemoveFile(const char* name);
bool IsRegularFile(int stream);

// Whether the stream is an interactive terminal or console.
bool IsConsole(int stream);

// One keystroke at the keyboard itself (the controlling terminal, or the
// console), without echo; Ctrl-C is an ordinary key while it waits. The
// terminal's or console's mode is put back before this returns, on every way
// out.
enum class KeyEvent {
  kKey,         // *code holds the PC key code: scan code << 8 | character
  kNoTerminal,  // the process has no terminal or console to read a key from
  kEnded,       // the terminal has hung up
  kBreak,       // a break arrived while waiting (the record is kept)
  kSignalled,   // an end signal arrived; *code holds it (PendingEndSignal)
};
KeyEvent ReadConsoleKey(int* code);

// Puts the terminal or console back as the program found it, if a key read
// left it otherwise; safe to call at any end.
void RestoreConsole();

// For harnesses that drive the dialogue in-process: behave as a process
// without a terminal or console, whatever the process really has.
void UseNoTerminal();

// Ends the process by the given end signal with its default action, so that
// the parent sees what ended it (on Windows: exit status 128 + sig, or the
// console event's own way of ending).
[[noreturn]] void EndBySignal(int sig);

#endif  // BIASCHK_PLATFORM_PLATFORM_H_
