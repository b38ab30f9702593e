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

// Descriptors 0, 1 and 2 that are closed when the program starts are opened
// on the null device, before anything else is opened: otherwise a file or
// pipe the program opens would take one of their numbers and be read or
// written as a standard stream.
void OpenMissingStandardStreams();

// What a write or an open came to.
enum class IoResult {
  kDone,  // written whole; opened
  kInterrupted,  // a break or an end signal came first (a write may have
                 // written part: *written says how much)
  kGone,  // written to a pipe or console whose reader has gone, or
          // one cut short because the process is ending
  kFailed,  // an error; *error holds its code, ErrorText tells it
  kHeld,  // an open: another process has the file open for writing
};

// The words for an error code of WriteBytes, OpenForReading,
// OpenForWriting, EmptyFile, TruncateFile and CloseFile: the same words on
// every platform for the failures a user meets (a full disk, a file too
// large, a quota), the system's own for the rest.
const char* ErrorText(int error);

// Reads, retried on interruption. ReadBytes returns 0 at the end of input
// and on a read error, which the dialogue treats alike.
std::size_t ReadBytes(int stream, char* bytes, std::size_t count);

// Writes count bytes. A stream that cannot take more at once (non-blocking)
// is waited for; nothing is dropped but in the cases kGone names. A break or
// an end signal that has come while it writes ends it early, after the
// piece being written (kInterrupted, *written bytes written), whatever the
// stream is, so that the caller can take it up and write on.
IoResult WriteBytes(int stream, const char* bytes, std::size_t count, std::size_t* written,
                    int* error);

// Opens a file by name, as given. For reading: a directory does not count
// as readable. For writing: created when missing, but not emptied (EmptyFile
// does that, once the caller knows the file is the one it means to write),
// and held so that no other process writing it at the same time can open it
// (kHeld). A name that cannot be a file of its own (on Windows, a device
// name such as NUL or COM1) fails. A blocking open (a FIFO without its other
// side) gives way to a break or an end signal (kInterrupted).
// *created tells whether the open made the file (so that a run that cannot
// go on may remove it again and leave the folder as it found it).
IoResult OpenForReading(const char* name, int* stream, int* error);
IoResult OpenForWriting(const char* name, int* stream, int* error, bool* created);

// Empties a file opened for writing, or cuts it back to size bytes; a
// stream that is not a regular file (a device, a pipe) is left as it is.
// False with *error on failure.
bool EmptyFile(int stream, int* error);
bool TruncateFile(int stream, unsigned long long size, int* error);

// Closes a stream; false with *error when the close reports a failure (a
// write that the system held back and could not complete).
bool CloseFile(int stream, int* error);

// Removes a file by name, as given; for one a run made and must not leave.
void RemoveFile(const char* name);
bool IsRegularFile(int stream);
// The size of a regular file; false for any other stream.
bool SizeOfFile(int stream, unsigned long long* size);

// Whether the stream is a character device (a terminal or console, the null
// device): one that any number of writers may share without a record lost.
bool IsDevice(int stream);

// Whether a name stands for a device rather than a file of its own, on a
// platform where any folder has such names (Windows: NUL, CON, PRN, AUX,
// COM1 to COM9, LPT1 to LPT9, with any extension). Never on POSIX.
bool IsDeviceName(const char* name);

// The name of a file without its folder: what follows the last folder
// separator, and without a drive ("C:") before it. Both sides take '/' and
// '\\' as separators and a letter with ':' as a drive, so that a path written
// for either system yields the same name on both.
const char* WithoutFolder(const char* path);

// What makes a file the same file, whatever name it was opened by: device
// and inode on POSIX, volume serial and file index on Windows. False when it
// cannot be told.
struct FileIdentity {
  unsigned long long volume;
  unsigned long long file;
};
bool IdentityOf(int stream, FileIdentity* identity);
// The same for a file by name, without opening it for reading or writing;
// false also when there is no such regular file.
bool IdentityOfName(const char* name, FileIdentity* identity);

// Whether a file is one that the platform layer holds open for itself (the
// break handling's wake-up pipe): never a file the run may write.
bool IsOwnFile(const FileIdentity& identity);

// Whether the stream is an interactive terminal or console.
bool IsConsole(int stream);

// One keystroke at the keyboard itself (the controlling terminal, or the
// console), without echo; Ctrl-C is an ordinary key while it waits. The
// terminal's or console's mode is put back before this returns, on every way
// out.
enum class KeyEvent {
  kKey,  // *code holds the PC key code: scan code << 8 | character
  kNoTerminal,  // the process has no terminal or console to read a key from
  kEnded,  // the terminal has hung up
  kBreak,  // a break arrived while waiting (the record is kept)
  kSignalled,  // an end signal arrived; *code holds it (PendingEndSignal)
};
KeyEvent ReadConsoleKey(int* code);

// Whether there is a keyboard to read a key from (a controlling terminal, a
// console), without reading one.
bool KeyboardAvailable();

// From now on a write to a console or pipe never waits for its reader: it
// takes what the stream takes at once, as after an end signal. For a run
// that ends at once with nobody there to read it out.
void StopWaitingForReaders();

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
