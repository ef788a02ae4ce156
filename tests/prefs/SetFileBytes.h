// Raw bytes of set files, for tests that write or inspect them directly.
#ifndef SET_FILE_BYTES_H
#define SET_FILE_BYTES_H

#include <Message.h>
#include <SupportDefs.h>

#include <cstring>
#include <fstream>
#include <string>

// In one read: set files of megabytes are read many times over.
inline std::string
read_bytes(const std::string& path)
{
	std::ifstream file(path, std::ios::binary | std::ios::ate);
	std::streamoff size = file.tellg();
	if (!file || size <= 0)
		return std::string();
	std::string bytes(size, '\0');
	file.seekg(0);
	file.read(bytes.data(), bytes.size());
	bytes.resize(file.gcount());
	return bytes;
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

// The lock file beside a set file: the set file's name with a dot before it and
// " (libprefs lock)" after it.
inline std::string
lock_path(const std::string& setPath)
{
	size_t slash = setPath.rfind('/');
	return setPath.substr(0, slash + 1) + "." + setPath.substr(slash + 1) + " (libprefs lock)";
}

// What a save of message writes: its size, then the message.
inline std::string
set_file_content(const BMessage& message)
{
	std::string bytes = flattened(message);
	return size_field(bytes.size()) + bytes;
}

#endif
