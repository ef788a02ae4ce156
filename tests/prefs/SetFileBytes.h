// Raw bytes of set files, for tests that write or inspect them directly.
#ifndef SET_FILE_BYTES_H
#define SET_FILE_BYTES_H

#include <Message.h>
#include <SupportDefs.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

inline std::string
read_bytes(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Overwrites the whole file, truncating it, as no store operation would.
inline void
write_bytes(const std::string& path, const std::string& bytes)
{
	std::ofstream file(path, std::ios::binary | std::ios::trunc);
	file.write(bytes.data(), bytes.size());
}

// The 4-byte size field, in host order.
inline std::string
size_field(int32 size)
{
	return std::string(reinterpret_cast<const char*>(&size), sizeof(size));
}

inline int32
size_in(const std::string& bytes)
{
	int32 size = 0;
	if (bytes.size() >= sizeof(size))
		memcpy(&size, bytes.data(), sizeof(size));
	return size;
}

inline std::string
flattened(const BMessage& message)
{
	std::string bytes(message.FlattenedSize(), '\0');
	message.Flatten(bytes.data(), bytes.size());
	return bytes;
}

// What a save of message writes: its size, then the message.
inline std::string
set_file_content(const BMessage& message)
{
	std::string bytes = flattened(message);
	return size_field(bytes.size()) + bytes;
}

#endif
