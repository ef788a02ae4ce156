// Helpers shared by the message tests.
#ifndef MESSAGE_TEST_UTILS_H
#define MESSAGE_TEST_UTILS_H

#include <Message.h>

#include <cstdio>
#include <string>
#include <vector>

inline std::vector<uint8> flatten(const BMessage& message)
{
	std::vector<uint8> bytes(message.FlattenedSize());
	if (message.Flatten(reinterpret_cast<char*>(bytes.data()), bytes.size()) != B_OK)
		bytes.clear();
	return bytes;
}

inline status_t unflatten(BMessage& message, const std::vector<uint8>& bytes)
{
	return message.Unflatten(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// "prefix" followed by the number, e.g. numbered("f", 12) is "f12".
inline std::string numbered(const char* prefix, int number)
{
	char name[64];
	snprintf(name, sizeof(name), "%s%d", prefix, number);
	return name;
}

// Bytes from a hex dump such as "48 4d 46 31"; spaces and line breaks are ignored.
inline std::vector<uint8> from_hex(const char* text)
{
	std::vector<uint8> bytes;
	unsigned value;
	int consumed;
	while (sscanf(text, " %2x%n", &value, &consumed) == 1) {
		bytes.push_back((uint8)value);
		text += consumed;
	}
	return bytes;
}

#endif
