/*
 * Reads typed values out of a settings set and cuts strings to fit a buffer. Each reader gets its
 * bytes from find_value, which checks presence and type, then checks the size itself and writes
 * its output only once the value has passed, so a caller's default survives a false return.
 */
#include "StoredSettings.h"

#include <TypeConstants.h>

#include <cmath>
#include <cstring>

const char kColorNameKey[] = "numColor";
const char kArmyTimeKey[] = "armytime";
const char kButtonOneShowsDateKey[] = "ButtonOneShowsDate";

namespace {

// The bytes of a value of the wanted type, or NULL.
const void*
find_value(PrefSet* set, const char* key, type_code wanted, ssize_t* size)
{
	const void* data = NULL;
	type_code type = 0;
	*size = 0;
	if (PREFGetData(set, key, &data, size, &type) != B_OK || type != wanted || data == NULL
		|| *size < 0)
		return NULL;
	return data;
}

}

bool
read_stored_string(PrefSet* set, const char* key, char* buffer, size_t size)
{
	ssize_t stored;
	const char* text = static_cast<const char*>(find_value(set, key, B_STRING_TYPE, &stored));
	if (text == NULL || size == 0)
		return false;
	// The terminator must be inside the value and leave room in the buffer.
	size_t limit = (size_t)stored < size ? (size_t)stored : size;
	// A string too long for the buffer is refused, not cut: "Blue" stored in 5 bytes with size 4
	// gives limit 4, and no terminator is found.
	const void* end = memchr(text, '\0', limit);
	if (end == NULL)
		return false;
	memcpy(buffer, text, static_cast<const char*>(end) - text + 1);
	return true;
}

bool
read_stored_flag(PrefSet* set, const char* key, bool* value)
{
	ssize_t stored;
	const uint8* bytes = static_cast<const uint8*>(find_value(set, key, B_BOOL_TYPE, &stored));
	if (bytes == NULL || stored < 1)
		return false;
	*value = bytes[0] != 0;
	return true;
}

bool
read_stored_frame(PrefSet* set, const char* key, BRect* frame)
{
	ssize_t stored;
	const void* bytes = find_value(set, key, B_RECT_TYPE, &stored);
	if (bytes == NULL || stored != 4 * (ssize_t)sizeof(float))
		return false;
	float sides[4];
	// Copied, since a float pointer into the bytes would need them aligned.
	memcpy(sides, bytes, sizeof(sides));
	for (float side : sides) {
		if (!std::isfinite(side))
			return false;
	}
	*frame = BRect(sides[0], sides[1], sides[2], sides[3]);
	return true;
}

void
copy_cut(char* buffer, const char* source, size_t size)
{
	if (size == 0)
		return;
	// Here a long string is cut: "Green" with size 4 becomes "Gre", and NULL becomes empty.
	size_t length = source == NULL ? 0 : strnlen(source, size - 1);
	if (length > 0)
		memcpy(buffer, source, length);
	buffer[length] = '\0';
}
