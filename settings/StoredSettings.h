/* Where the clock's settings live, and reading and writing its values in a loaded set. A
   value is used only when its type matches and its bytes hold what the type promises;
   anything else counts as absent, so a damaged or foreign value never makes the program read
   or copy past its end. No toolkit: the terminal clock shares these with the desktop one. */
#ifndef STORED_SETTINGS_H
#define STORED_SETTINGS_H

#include <Rect.h>
#include <libprefs.h>

#include <cstddef>

// The preferences application of the clock and the set its settings live in.
#define MORPHODROME_PREFS_APP "x-vnd.korvane-Morphodrome"
#define MORPHODROME_SETTINGS_SET "settings"

// Keys of the stored clock settings; the main window's frame is stored under its title.
extern const char kColorNameKey[];
extern const char kArmyTimeKey[];
extern const char kButtonOneShowsDateKey[];
// B_BOOL_TYPE: true makes the running clock follow what other programs store in its set.
extern const char kFollowChangesKey[];

// Size "numColor" is always written with.
constexpr size_t kStoredColorNameSize = 64;

// The checks on a value's bytes, as PREFGetData hands them out (from the built-in store
// or from an add-on, which may hand out anything).
bool string_value(const void* data, ssize_t size, type_code type, char* buffer,
	size_t bufferSize);
bool flag_value(const void* data, ssize_t size, type_code type, bool* value);
bool frame_value(const void* data, ssize_t size, type_code type, BRect* frame);

// A B_STRING_TYPE value whose terminator lies within its size and within size - 1
// characters, copied with the terminator into buffer (size bytes). False otherwise, with
// buffer untouched.
bool read_stored_string(PrefSet* set, const char* key, char* buffer, size_t size);

// The first byte of a B_BOOL_TYPE value of at least one byte, as true or false. False
// when there is no such value, with *value untouched.
bool read_stored_flag(PrefSet* set, const char* key, bool* value);

// A B_RECT_TYPE value of exactly 16 bytes whose four floats are finite.
bool read_stored_frame(PrefSet* set, const char* key, BRect* frame);

// Stores the colour name as "numColor" always is: all 64 bytes, zeros behind the name
// (cut to 63 characters). The result is PREFSetData's.
status_t store_color_name(PrefSet* set, const char* name);

// Stores the flag as one byte, 1 or 0, of type B_BOOL_TYPE. The result is PREFSetData's.
status_t store_flag(PrefSet* set, const char* key, bool value);

// Copies source into a buffer of size bytes, cut to size - 1 characters, always
// NUL-terminated.
void copy_cut(char* buffer, const char* source, size_t size);

#endif
