// ReadKey: one keystroke at the keyboard itself, as the PC keyboard service
// reports it: the key's scan code in the high byte, its character (0 for a
// key without one) in the low byte.
#ifndef BIASCHK_DIALOGUE_KEYBOARD_H_
#define BIASCHK_DIALOGUE_KEYBOARD_H_

constexpr int kScanEsc = 0x01;
constexpr int kScanK = 0x25;
constexpr int kScanB = 0x30;

// ReadKey's answer when there is no key to be had: no terminal and standard
// input has ended, or the terminal has hung up.
constexpr int kNoKey = -1;

// Waits for a key at the controlling terminal. Without one, takes the first
// character of the next line of standard input and consumes the rest of that
// line. Pending console and output-file text is written out first.
int ReadKey();

inline int ScanCode(int key) { return (key >> 8) & 0xff; }

// The PC key code of the bytes a terminal sends for one keystroke; scan code 0
// where the key has no known PC key number.
int KeyCodeOf(const unsigned char* bytes, int count);

#endif  // BIASCHK_DIALOGUE_KEYBOARD_H_
