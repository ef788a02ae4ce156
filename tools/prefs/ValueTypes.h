/* The value types the tool reads and writes by name, and the names of the others. */
#ifndef VALUE_TYPES_H
#define VALUE_TYPES_H

#include <SupportDefs.h>

#include <cstddef>
#include <cstring>
#include <string>

enum value_kind {
	kStringKind,
	kBoolKind,
	kSignedKind,
	kUnsignedKind,
	kFloatKind,
	kRectKind,
	kPointKind,
	kColorKind,
	kRawKind
};

struct ValueType {
	const char* name;
	type_code code;
	value_kind kind;
	// The size every value of the type has, or 0 for any size (strings, raw bytes).
	size_t size;
};

// The type of a name ("int32", "rect", ...), or NULL for a name the tool does not know.
const ValueType* type_named(const std::string& name);
// The type of a code, or NULL for a code the tool does not know.
const ValueType* type_of_code(type_code code);

// The name of a code as the tool writes it: the type's name, or "raw:0x" and eight hex
// digits for a code it does not know. type_from_name reads both forms back.
std::string type_name(type_code code);
bool type_from_name(const std::string& name, type_code* code);

// The number of type Number at offset in a value's bytes, which the caller has checked
// holds that many.
template<typename Number>
Number
read_at(const std::string& bytes, size_t offset)
{
	Number value;
	memcpy(&value, bytes.data() + offset, sizeof(value));
	return value;
}

// Every name type_named knows, in the order of the help text.
extern const ValueType kValueTypes[];
extern const size_t kValueTypeCount;

#endif
