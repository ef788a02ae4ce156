/*
 * Reads fetch a value's bytes, size and type through find_value, then hand them to the checker for
 * the expected type, which writes its output only on success. A failed lookup yields null data,
 * which the checkers refuse, so absent and malformed values both end in false. Writes go straight
 * to PREFSetData; saving the set is left to the caller.
 */
#include "StoredSettings.h"

#include <TypeConstants.h>

#include <cmath>
#include <cstring>

const char kColorNameKey[] = "numColor";
const char kArmyTimeKey[] = "armytime";
const char kButtonOneShowsDateKey[] = "ButtonOneShowsDate";
const char kFollowChangesKey[] = "followChanges";

bool
string_value(const void* data, ssize_t size, type_code type, char* buffer, size_t bufferSize)
{
	if (data == NULL || type != B_STRING_TYPE || size <= 0 || bufferSize == 0)
		return false;
	// The terminator must be inside the value and leave room in the buffer.
	size_t limit = (size_t)size < bufferSize ? (size_t)size : bufferSize;
	// "Red" with size 4 passes, its terminator at index 3; with bufferSize 3 the search ends
	// before it and fails.
	const void* end = memchr(data, '\0', limit);
	if (end == NULL)
		return false;
	memcpy(buffer, data, static_cast<const char*>(end) - static_cast<const char*>(data) + 1);
	return true;
}

bool
flag_value(const void* data, ssize_t size, type_code type, bool* value)
{
	if (data == NULL || type != B_BOOL_TYPE || size < 1)
		return false;
	*value = *static_cast<const uint8*>(data) != 0;
	return true;
}

bool
frame_value(const void* data, ssize_t size, type_code type, BRect* frame)
{
	if (data == NULL || type != B_RECT_TYPE || size != 4 * (ssize_t)sizeof(float))
		return false;
	float sides[4];
	// The bytes may not be aligned for float, so they are copied, not read through a cast.
	memcpy(sides, data, sizeof(sides));
	for (float side : sides) {
		if (!std::isfinite(side))
			return false;
	}
	*frame = BRect(sides[0], sides[1], sides[2], sides[3]);
	return true;
}

namespace {

struct Value {
	const void* data = NULL;
	ssize_t size = 0;
	type_code type = 0;
};

Value
find_value(PrefSet* set, const char* key)
{
	Value value;
	// A fresh Value drops anything a failed call left in the fields.
	if (PREFGetData(set, key, &value.data, &value.size, &value.type) != B_OK)
		return Value();
	return value;
}

}

bool
read_stored_string(PrefSet* set, const char* key, char* buffer, size_t size)
{
	Value value = find_value(set, key);
	return string_value(value.data, value.size, value.type, buffer, size);
}

bool
read_stored_flag(PrefSet* set, const char* key, bool* flag)
{
	Value value = find_value(set, key);
	return flag_value(value.data, value.size, value.type, flag);
}

bool
read_stored_frame(PrefSet* set, const char* key, BRect* frame)
{
	Value value = find_value(set, key);
	return frame_value(value.data, value.size, value.type, frame);
}

status_t
store_color_name(PrefSet* set, const char* name)
{
	// Zeroed first because copy_cut writes nothing past the terminator, yet all 64 bytes are
	// stored.
	char bytes[kStoredColorNameSize] = {};
	copy_cut(bytes, name, sizeof(bytes));
	return PREFSetData(set, kColorNameKey, bytes, sizeof(bytes), B_STRING_TYPE);
}

status_t
store_flag(PrefSet* set, const char* key, bool value)
{
	uint8 byte = value ? 1 : 0;
	return PREFSetData(set, key, &byte, 1, B_BOOL_TYPE);
}

void
copy_cut(char* buffer, const char* source, size_t size)
{
	// With size 0, size - 1 below would wrap to the largest size_t.
	if (size == 0)
		return;
	size_t length = source == NULL ? 0 : strnlen(source, size - 1);
	if (length > 0)
		memcpy(buffer, source, length);
	buffer[length] = '\0';
}
