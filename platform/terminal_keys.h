// The bytes a POSIX terminal sends for one keystroke, turned into the PC key
// code of that key.
#ifndef BIASCHK_PLATFORM_TERMINAL_KEYS_H_
#define BIASCHK_PLATFORM_TERMINAL_KEYS_H_

// The PC key code of the bytes of one keystroke: a single character, an
// escape sequence (cursor and function keys), or the bytes of one UTF-8
// character. Scan code 0 where the key has no known PC key number (Alt with a
// key, a character outside ASCII, an unknown sequence); only a lone escape
// byte is the Esc key.
int KeyCodeOf(const unsigned char* bytes, int count);

#endif  // BIASCHK_PLATFORM_TERMINAL_KEYS_H_
