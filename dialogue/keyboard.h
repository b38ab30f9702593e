// ReadKey: one keystroke at the keyboard itself, as the PC keyboard service
// reports it: the key's scan code in the high byte, its character (0 for a
// key without one) in the low byte.
#ifndef BIASCHK_DIALOGUE_KEYBOARD_H_
#define BIASCHK_DIALOGUE_KEYBOARD_H_

#include "platform/keycodes.h"

// ReadKey's answers when it has no key to give.
constexpr int kNoKey = -1;  // none to be had: the terminal hung up,
                            // or standard input ended
constexpr int kNoKeyboard = -2;  // the process has no terminal or console
constexpr int kBreakArrived = -3;  // a break came while waiting (recorded)

// Waits for a key at the terminal or console. Pending console and
// output-file text is written out first. An end signal that arrives while it
// waits ends the run (EndIfSignalled).
int ReadKey();

// Without a terminal: the first character of the next line of standard input
// as a key, the rest of that line consumed with it; kNoKey when standard input
// has ended.
int KeyFromStandardInput();

#endif  // BIASCHK_DIALOGUE_KEYBOARD_H_
