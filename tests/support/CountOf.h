// How often a piece of text stands in another, as programs' output is checked.
#ifndef COUNT_OF_H
#define COUNT_OF_H

#include <string>

inline size_t count_of(const std::string& text, const std::string& part)
{
	size_t count = 0;
	for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
		count++;
	return count;
}

#endif
