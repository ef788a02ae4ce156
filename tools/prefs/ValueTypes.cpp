/*
 * Maps type names to type codes and back through one table, which also gives each type's kind and
 * size to the code that formats and parses values. Lookups scan the table and return pointers into
 * it, so callers must not free them. A code outside the table is written as a prefix and eight hex
 * digits, which the reverse lookup takes apart again.
 */
#include "ValueTypes.h"

#include "Hex.h"

#include <TypeConstants.h>

#include <cinttypes>
#include <cstdio>

const ValueType kValueTypes[] = {
	{"string", B_STRING_TYPE, kStringKind, 0},
	{"bool", B_BOOL_TYPE, kBoolKind, 1},
	{"int8", B_INT8_TYPE, kSignedKind, 1},
	{"int16", B_INT16_TYPE, kSignedKind, 2},
	{"int32", B_INT32_TYPE, kSignedKind, 4},
	{"int64", B_INT64_TYPE, kSignedKind, 8},
	{"uint8", B_UINT8_TYPE, kUnsignedKind, 1},
	{"uint16", B_UINT16_TYPE, kUnsignedKind, 2},
	{"uint32", B_UINT32_TYPE, kUnsignedKind, 4},
	{"uint64", B_UINT64_TYPE, kUnsignedKind, 8},
	{"float", B_FLOAT_TYPE, kFloatKind, 4},
	{"double", B_DOUBLE_TYPE, kFloatKind, 8},
	{"rect", B_RECT_TYPE, kRectKind, 16},
	{"point", B_POINT_TYPE, kPointKind, 8},
	{"color", B_RGB_COLOR_TYPE, kColorKind, 4},
	{"raw", B_RAW_TYPE, kRawKind, 0},
};
const size_t kValueTypeCount = sizeof(kValueTypes) / sizeof(kValueTypes[0]);

namespace {

const char kOtherPrefix[] = "raw:0x";

}

const ValueType*
type_named(const std::string& name)
{
	for (const ValueType& type : kValueTypes) {
		if (name == type.name)
			return &type;
	}
	return NULL;
}

const ValueType*
type_of_code(type_code code)
{
	for (const ValueType& type : kValueTypes) {
		if (type.code == code)
			return &type;
	}
	return NULL;
}

std::string
type_name(type_code code)
{
	if (const ValueType* type = type_of_code(code))
		return type->name;
	// sizeof counts the prefix's NUL, so 7 + 8 holds six prefix characters, eight digits and the
	// terminator.
	char name[sizeof(kOtherPrefix) + 8];
	snprintf(name, sizeof(name), "%s%08" PRIx32, kOtherPrefix, code);
	return name;
}

bool
type_from_name(const std::string& name, type_code* code)
{
	if (const ValueType* type = type_named(name)) {
		*code = type->code;
		return true;
	}
	const size_t prefixLength = sizeof(kOtherPrefix) - 1;
	// Exactly eight digits are required, so the value below cannot overflow 32 bits and "raw:0x1"
	// is refused.
	if (name.size() != prefixLength + 8 || name.compare(0, prefixLength, kOtherPrefix) != 0)
		return false;
	uint32 value = 0;
	for (size_t i = prefixLength; i < name.size(); i++) {
		int digit = hex_digit(name[i]);
		if (digit < 0)
			return false;
		value = value << 4 | digit;
	}
	*code = value;
	return true;
}
