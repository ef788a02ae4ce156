/*
 * Turns bytes into two hex digits each and back, with hex_digit judging one character at a time
 * for from_hex.
 */
#include "Hex.h"

#include <utility>

std::string
to_hex(const std::string& bytes)
{
	static const char kDigits[] = "0123456789abcdef";
	std::string text;
	text.reserve(bytes.size() * 2);
	for (unsigned char byte : bytes) {
		text += kDigits[byte >> 4];
		text += kDigits[byte & 0xf];
	}
	return text;
}

bool
from_hex(const std::string& text, std::string* bytes)
{
	if (text.size() % 2 != 0)
		return false;
	std::string result;
	result.reserve(text.size() / 2);
	for (size_t i = 0; i < text.size(); i += 2) {
		int high = hex_digit(text[i]);
		int low = hex_digit(text[i + 1]);
		if (high < 0 || low < 0)
			return false;
		// The high digit comes first: "4f" gives 4 << 4 | 15, or 0x4f. The caller's string stays
		// untouched until the whole text has passed.
		result += (char)(high << 4 | low);
	}
	*bytes = std::move(result);
	return true;
}

int
hex_digit(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}
