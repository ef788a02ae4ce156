/* Bytes as lower-case hex digits, two a byte, and back. */
#ifndef HEX_H
#define HEX_H

#include <string>

std::string to_hex(const std::string& bytes);
// False for an odd count of digits or anything but a hex digit (of either case).
bool from_hex(const std::string& text, std::string* bytes);
// The value of one hex digit, or -1.
int hex_digit(char c);

#endif
