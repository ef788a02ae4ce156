/*
 * Turns a set's values into JSON text and back without losing a byte. Writing goes through
 * value_entry, which prefers readable members and falls back to hex whenever the readable form
 * would not read back to the same bytes. Reading pulls the document through a JsonReader and gives
 * each element of the list to an EntryReader, which takes the name, then the type, then the bytes,
 * since each step relies on what the one before it stored. Results are collected aside and reach
 * the caller only when the whole document proved right.
 */
#include "SetDump.h"

#include "Hex.h"
#include "Json.h"
#include "ValueText.h"
#include "ValueTypes.h"

#include <libprefs.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

namespace {

// Written by set_dump_start and compared whole by read_set_dump, so a dump with any other text
// here is refused.
const char kFormat[] = "morphodrome-prefs 1";

// Readable floats are JSON numbers; NaN and the infinities have none, so they are strings.
std::string
float_member(const std::string& text)
{
	// The texts "nan", "inf" and "-inf" each hold an 'n' or an 'i', while a decimal such as 1e-05
	// holds neither.
	bool number = text.find_first_of("ni") == std::string::npos;
	return number ? text : json_string(text);
}

// The pattern as a quoted number of fixed width: the float 1.0 gives "0x3f800000". Bytes that are
// not four long are read as eight, so the caller must have checked the size first, as
// readable_members does.
std::string
bits_text(const std::string& bytes)
{
	char text[24];
	if (bytes.size() == sizeof(uint32))
		snprintf(text, sizeof(text), "0x%08" PRIx32, read_at<uint32>(bytes, 0));
	else
		snprintf(text, sizeof(text), "0x%016" PRIx64, read_at<uint64>(bytes, 0));
	return json_string(text);
}

// The members after name and type that give the value readably, or "" when only hex is
// exact.
std::string
readable_members(const ValueType& type, const std::string& bytes)
{
	// Every read below trusts the size: bytes[0] and read_at check nothing themselves. A value of
	// the wrong size is left to hex.
	if (!has_type_size(type.code, bytes))
		return "";
	switch (type.kind) {
		case kStringKind:
		{
			// Reading back always adds a NUL after the text, so bytes without one would come back
			// longer; they go to hex, as does text that JSON could not hold.
			size_t nul = bytes.find('\0');
			if (nul == std::string::npos || !is_utf8(bytes.substr(0, nul)))
				return "";
			std::string members = ", \"value\": " + json_string(bytes.substr(0, nul))
				+ ", \"size\": " + std::to_string(bytes.size());
			// The bytes "Red", NUL, "x", NUL, NUL have nul 3 and last 4, so the tail is the single
			// byte "78" and the size 7. The zeros at the end are not written, because the size
			// brings them back. When all the bytes are zero, last is npos and there is no tail.
			size_t last = bytes.find_last_not_of('\0');
			if (last != std::string::npos && last > nul)
				members += ", \"tail\": " + json_string(to_hex(bytes.substr(nul + 1, last - nul)));
			return members;
		}
		case kBoolKind:
			// A byte of 2 would be written as true and read back as 1, so it stays hex.
			if (bytes[0] != 0 && bytes[0] != 1)
				return "";
			return std::string(", \"value\": ") + (bytes[0] != 0 ? "true" : "false");
		case kSignedKind:
		case kUnsignedKind:
			return ", \"value\": " + format_value(type.code, bytes);
		// The text alone would lose which NaN it was; the bits keep it.
		case kFloatKind:
			return ", \"value\": " + float_member(format_value(type.code, bytes))
				+ ", \"bits\": " + bits_text(bytes);
		case kRectKind:
		case kPointKind:
		{
			std::string list;
			for (size_t offset = 0; offset < bytes.size(); offset += sizeof(float)) {
				float value = read_at<float>(bytes, offset);
				// One coordinate that is NaN or infinite sends the whole value to hex, which also
				// keeps the exact bits of a NaN.
				if (!std::isfinite(value))
					return "";
				list += (offset > 0 ? ", " : "") + float_text(value);
			}
			return ", \"value\": [" + list + "]";
		}
		case kColorKind:
		{
			std::string list;
			// Through uint8, since a plain char may be signed and would print 0xff as -1.
			for (size_t i = 0; i < bytes.size(); i++)
				list += (i > 0 ? ", " : "") + std::to_string((uint8)bytes[i]);
			return ", \"value\": [" + list + "]";
		}
		case kRawKind:
			break;
	}
	return "";
}

std::string
value_entry(const StoredValue& value)
{
	// Only one of the two name members is written, and ReadName insists on exactly one.
	std::string entry = is_utf8(value.name) ? "{\"name\": " + json_string(value.name)
		: "{\"name_hex\": " + json_string(to_hex(value.name));
	const ValueType* type = type_of_code(value.type);
	// The numeric code is the only trace of a type without a name, so it goes along and ReadType
	// restores it from there.
	if (type == NULL) {
		char code[16];
		snprintf(code, sizeof(code), "0x%08" PRIx32, value.type);
		entry += ", \"type\": \"raw\", \"code\": " + json_string(code);
	} else
		entry += ", \"type\": " + json_string(type->name);
	std::string readable = type != NULL ? readable_members(*type, value.bytes) : "";
	// An empty string from readable_members means no exact readable form, never an empty value: an
	// empty text still yields its "value" member.
	if (readable.empty())
		readable = ", \"hex\": " + json_string(to_hex(value.bytes));
	return entry + readable + "}";
}

// "0x" and digits hex digits, as a number.
bool
parse_hex_number(const std::string& text, size_t digits, uint64* number)
{
	// The digit count must match exactly, with no sign or space allowed. Callers ask for 8 or 16
	// digits, and 16 is the most a uint64 can hold. With two digits, "0x1f" goes from 1 to 1 << 4
	// | 15, which is 31. On a bad digit *number is left half built.
	if (text.size() != 2 + digits || text.compare(0, 2, "0x") != 0)
		return false;
	*number = 0;
	for (size_t i = 2; i < text.size(); i++) {
		int digit = hex_digit(text[i]);
		if (digit < 0)
			return false;
		*number = *number << 4 | digit;
	}
	return true;
}

// Reading one entry; every failure names what is wrong.
class EntryReader {
public:
	// Keeps a reference to the entry and the pointer to the error, so both must outlive the
	// reader. *error is written on failure only, and read_set_dump relies on that to tell whether
	// a value was wrong.
	EntryReader(const JsonValue& entry, std::string* error) : fEntry(entry), fError(error) {}

	bool Read(StoredValue* value)
	{
		static const std::set<std::string> kMembers = {"name", "name_hex", "type", "code",
			"value", "size", "tail", "bits", "hex"};
		if (fEntry.kind != JsonValue::kObject)
			return Fail("a value is not an object");
		for (const auto& member : fEntry.members) {
			if (kMembers.count(member.first) == 0)
				return Fail("unknown member \"" + member.first + "\"");
		}
		// The order matters: ReadName sets the fName that later messages begin with, and ReadType
		// sets the fType that ReadBytes dereferences. The first failure stops the chain, so its
		// message is the one kept.
		return ReadName(&value->name) && ReadType(&value->type) && ReadBytes(&value->bytes);
	}

private:
	bool Fail(const std::string& why)
	{
		*fError = fName.empty() ? why : "value \"" + fName + "\": " + why;
		return false;
	}

	// The string member of that name in *text, or NULL when there is none; false when the
	// member is not a string.
	bool OptionalString(const char* name, const std::string** text)
	{
		*text = NULL;
		const JsonValue* member = fEntry.Member(name);
		if (member == NULL)
			return true;
		if (member->kind != JsonValue::kString)
			return Fail(std::string("\"") + name + "\" is not a string");
		*text = &member->text;
		return true;
	}

	bool ReadName(std::string* name)
	{
		const std::string* text;
		const std::string* hex;
		if (!OptionalString("name", &text) || !OptionalString("name_hex", &hex))
			return false;
		// True both when neither is given and when both are, so exactly one passes.
		if ((text == NULL) == (hex == NULL))
			return Fail("a value needs one of \"name\" and \"name_hex\"");
		if (text != NULL)
			*name = *text;
		else if (!from_hex(*hex, name))
			return Fail("\"name_hex\" is not hex bytes");
		// Set before the NUL check, so that its message can already name the value; one_line keeps
		// control characters out of the message.
		fName = one_line(*name);
		// Names are handed to the store as C strings, as in replace_values, where a NUL would cut
		// the name short.
		if (name->find('\0') != std::string::npos)
			return Fail("its name holds a NUL");
		return true;
	}

	bool ReadType(type_code* code)
	{
		const std::string* type;
		const std::string* codeText;
		if (!OptionalString("type", &type) || !OptionalString("code", &codeText))
			return false;
		if (type == NULL)
			return Fail("no \"type\"");
		fType = type_named(*type);
		if (fType == NULL)
			return Fail("unknown type \"" + *type + "\"");
		*code = fType->code;
		if (codeText == NULL)
			return true;
		// A named type already fixes its code, so a second one could only repeat or contradict it.
		if (fType->kind != kRawKind)
			return Fail("\"code\" belongs to raw values");
		uint64 number;
		// Eight digits are 32 bits, so the cast to type_code below drops nothing.
		if (!parse_hex_number(*codeText, 8, &number))
			return Fail("\"code\" is not 0x and 8 hex digits");
		*code = (type_code)number;
		return true;
	}

	// Only the members named may come with the value's form.
	bool OnlyMembers(const std::set<std::string>& allowed)
	{
		// Read has already refused names it does not know; this refuses known ones in the wrong
		// place, such as "bits" on an integer or "value" beside "hex".
		static const std::set<std::string> kAlways = {"name", "name_hex", "type", "code"};
		for (const auto& member : fEntry.members) {
			if (kAlways.count(member.first) == 0 && allowed.count(member.first) == 0)
				return Fail("\"" + member.first + "\" does not belong to a " + fType->name
					+ " written so");
		}
		return true;
	}

	bool ReadBytes(std::string* bytes)
	{
		const std::string* hex;
		if (!OptionalString("hex", &hex))
			return false;
		if (hex != NULL) {
			if (!OnlyMembers({"hex"}))
				return false;
			// Two digits make a byte, so the limit is checked on the text before anything is
			// decoded.
			if (hex->size() / 2 > PREF_MAX_SET_SIZE)
				return Fail("too large");
			if (!from_hex(*hex, bytes))
				return Fail("\"hex\" is not hex bytes");
			return true;
		}
		const JsonValue* value = fEntry.Member("value");
		bool isFloat = fType->kind == kFloatKind;
		// Past this check value is NULL only for a float given by its bits alone. The other cases
		// may therefore dereference it, and ReadFloat takes the pointer itself.
		if (value == NULL && !(isFloat && fEntry.Member("bits") != NULL))
			return Fail("no \"value\" or \"hex\"");
		switch (fType->kind) {
			case kStringKind:
				return OnlyMembers({"value", "size", "tail"}) && ReadString(*value, bytes);
			case kBoolKind:
				if (!OnlyMembers({"value"}))
					return false;
				if (value->kind != JsonValue::kBoolean)
					return Fail("\"value\" is not true or false");
				*bytes = std::string(1, value->boolean ? '\1' : '\0');
				return true;
			case kSignedKind:
			case kUnsignedKind:
				return OnlyMembers({"value"}) && Number(*value, fType->name, bytes);
			case kFloatKind:
				return OnlyMembers({"value", "bits"}) && ReadFloat(value, bytes);
			case kRectKind:
			case kPointKind:
				// The count follows from the size of the type: a point of 8 bytes takes 2 floats.
				return OnlyMembers({"value"})
					&& List(*value, fType->size / sizeof(float), "float", bytes);
			case kColorKind:
				return OnlyMembers({"value"}) && List(*value, 4, "uint8", bytes);
			case kRawKind:
				break;
		}
		return Fail("raw values are given as \"hex\"");
	}

	// A JSON number (or, for floats, one of the strings "nan", "inf" and "-inf") as a value
	// of the type named.
	bool Number(const JsonValue& number, const char* typeName, std::string* bytes)
	{
		bool isFloat = strcmp(typeName, "float") == 0 || strcmp(typeName, "double") == 0;
		// Only a rough sort: a string such as "nine" passes here too, and parse_value then judges
		// it.
		bool nonFinite = number.kind == JsonValue::kString
			&& number.text.find_first_of("ni") != std::string::npos;
		if (number.kind != JsonValue::kNumber && !(isFloat && nonFinite))
			return Fail(std::string("not a ") + typeName + " number");
		type_code code;
		std::string why;
		// The number goes over as the text it was written with, never through a double, so a
		// 64-bit integer keeps all its digits.
		if (!parse_value(typeName, number.text, &code, bytes, &why))
			return Fail(number.text + " is " + why);
		return true;
	}

	bool List(const JsonValue& list, size_t count, const char* typeName, std::string* bytes)
	{
		if (list.kind != JsonValue::kArray || list.items.size() != count)
			return Fail("\"value\" is not a list of " + std::to_string(count) + " numbers");
		// The numbers are appended one by one, so bytes left from before would end up in front.
		bytes->clear();
		for (const JsonValue& item : list.items) {
			std::string one;
			if (!Number(item, typeName, &one))
				return false;
			*bytes += one;
		}
		return true;
	}

	bool ReadString(const JsonValue& value, std::string* bytes)
	{
		if (value.kind != JsonValue::kString)
			return Fail("\"value\" is not a string");
		// The text ends at the first NUL when it is written, so a NUL within it could not come
		// from a dump's "value".
		if (value.text.find('\0') != std::string::npos)
			return Fail("its text holds a NUL; give the bytes as \"hex\"");
		const std::string* tail;
		if (!OptionalString("tail", &tail))
			return false;
		*bytes = value.text + '\0';
		// The tail starts right after the NUL added above, the place readable_members took it
		// from.
		if (tail != NULL) {
			std::string tailBytes;
			if (tail->size() / 2 > PREF_MAX_SET_SIZE || !from_hex(*tail, &tailBytes))
				return Fail("\"tail\" is not hex bytes");
			*bytes += tailBytes;
		}
		const JsonValue* size = fEntry.Member("size");
		if (size == NULL)
			return true;
		std::string sizeBytes;
		type_code code;
		std::string why;
		if (size->kind != JsonValue::kNumber
				|| !parse_value("uint32", size->text, &code, &sizeBytes, &why))
			return Fail("\"size\" is not a count of bytes");
		uint32 stored;
		memcpy(&stored, sizeBytes.data(), sizeof(stored));
		if (stored > PREF_MAX_SET_SIZE)
			return Fail("too large");
		// The size counts the NUL: "Red" needs at least 4, and with 64 the resize below adds 60
		// zero bytes. Without this check a smaller size would cut the text or its tail. The upper
		// limit is tested earlier, before any memory is taken for the size.
		if (stored < bytes->size())
			return Fail("\"size\" is less than the text, its NUL and its tail");
		bytes->resize(stored, '\0');
		return true;
	}

	bool ReadFloat(const JsonValue* value, std::string* bytes)
	{
		std::string fromValue;
		if (value != NULL && !Number(*value, fType->name, &fromValue))
			return false;
		const std::string* bits;
		if (!OptionalString("bits", &bits))
			return false;
		// Without bits there must be a value, as ReadBytes has checked, so fromValue is filled
		// here.
		if (bits == NULL) {
			*bytes = fromValue;
			return true;
		}
		uint64 pattern;
		if (!parse_hex_number(*bits, fType->size * 2, &pattern))
			return Fail("\"bits\" is not 0x and " + std::to_string(fType->size * 2)
				+ " hex digits");
		// Narrowed to 32 bits first, so that the four bytes copied are the number's own in either
		// byte order.
		if (fType->size == sizeof(uint32)) {
			uint32 narrow = (uint32)pattern;
			bytes->assign(reinterpret_cast<const char*>(&narrow), sizeof(narrow));
		} else
			bytes->assign(reinterpret_cast<const char*>(&pattern), sizeof(pattern));
		// The bits are what is stored; the value only has to agree, which catches a dump where one
		// of the two was edited by hand.
		if (value != NULL && !SameFloat(fromValue, *bytes))
			return Fail("\"value\" and \"bits\" disagree");
		return true;
	}

	// NaNs are one readable value, whatever their bits.
	bool SameFloat(const std::string& a, const std::string& b) const
	{
		if (fType->size == sizeof(float)) {
			if (std::isnan(read_at<float>(a, 0)))
				return std::isnan(read_at<float>(b, 0));
		} else if (std::isnan(read_at<double>(a, 0)))
			return std::isnan(read_at<double>(b, 0));
		// Compared as bytes rather than numbers, so "0" with the bits 0x80000000, which are -0,
		// disagrees.
		return a == b;
	}

	const JsonValue& fEntry;
	std::string* fError;
	std::string fName;
	const ValueType* fType = NULL;
};

}	// namespace

std::string
set_dump_start()
{
	return "{\n  \"format\": " + json_string(kFormat) + ",\n  \"values\": [";
}

std::string
set_dump_entry(const StoredValue& value, bool first)
{
	// The separator comes before an entry, not after it, so a writer need not know which entry is
	// the last.
	return (first ? "\n    " : ",\n    ") + value_entry(value);
}

std::string
set_dump_end(bool empty)
{
	// With no entries the bracket closes on the line that opened it, giving "values": [].
	return empty ? "]\n}\n" : "\n  ]\n}\n";
}

std::string
write_set_dump(const StoredValues& values)
{
	std::string text = set_dump_start();
	for (size_t i = 0; i < values.size(); i++)
		text += set_dump_entry(values[i], i == 0);
	return text + set_dump_end(values.empty());
}

bool
read_set_dump(const std::string& text, StoredValues* values, std::string* error)
{
	// The document is read a value at a time, so that a dump of many values is never held
	// whole as JSON. What is wrong is told as a reading of it whole would: a fault of the JSON
	// anywhere first, then an unknown member, then the format, then the list, then the first
	// value that is wrong.
	JsonReader reader(text);
	StoredValues read;
	std::string unknown;
	bool formatRight = false;
	bool listSeen = false;
	std::string valueError;
	if (reader.Next() != JsonValue::kObject) {
		// Reading on tells valid JSON of another kind from text that is not JSON at all, which get
		// different messages.
		JsonValue ignored;
		if (reader.Read(&ignored) && reader.AtEnd())
			*error = "not a set dump: no object";
		else
			*error = "not JSON: " + reader.Error();
		return false;
	}
	reader.Enter();
	std::string member;
	std::set<std::string> names;
	while (reader.NextMember(&member)) {
		// Only a list is walked here. "values" of another kind is read as an ordinary member below
		// and leaves listSeen false.
		if (member == "values" && reader.Next() == JsonValue::kArray) {
			listSeen = true;
			reader.Enter();
			while (reader.NextItem()) {
				JsonValue entry;
				if (!reader.Read(&entry))
					break;
				// After the first wrong value the rest is still parsed, though not interpreted,
				// because a JSON fault further on is to be reported instead.
				if (!valueError.empty())
					continue;
				StoredValue value;
				if (!EntryReader(entry, &valueError).Read(&value))
					continue;
				// An entry with "name" and one with "name_hex" collide here as well, since both
				// were turned into the same bytes.
				if (!names.insert(value.name).second)
					valueError = "value \"" + one_line(value.name) + "\" given twice";
				else
					read.push_back(std::move(value));
			}
			continue;
		}
		JsonValue other;
		if (!reader.Read(&other))
			break;
		if (member == "format")
			formatRight = other.kind == JsonValue::kString && other.text == kFormat;
		else if (member != "values" && unknown.empty())
			unknown = member;
	}
	if (!reader.Error().empty() || !reader.AtEnd())
		*error = "not JSON: " + reader.Error();
	else if (!unknown.empty())
		*error = "unknown member \"" + unknown + "\"";
	else if (!formatRight)
		*error = std::string("not a set dump: \"format\" is not \"") + kFormat + "\"";
	else if (!listSeen)
		*error = "not a set dump: no list of \"values\"";
	else
		*error = valueError;
	// valueError is empty when every value was right, so the assignment above also clears whatever
	// the caller had in *error. On failure *values is untouched.
	if (!error->empty())
		return false;
	*values = std::move(read);
	return true;
}
