/*
 * Converts a value's bytes to text and text to bytes, both steered by the kind and size that the
 * type table gives for a type code. Formatting checks first that the bytes have the type's size
 * and otherwise gives hex, so the fixed-size reads that follow stay inside the bytes. Parsing
 * resolves the type name, then reads the text by the kind found; a failure leaves a reason in the
 * error string and no bytes. Numbers are copied in the machine's own byte order in both
 * directions.
 */
#include "ValueText.h"

#include "Hex.h"
#include "ValueTypes.h"

#include <charconv>
#include <cstring>
#include <vector>

namespace {

template<typename Number>
void
append(std::string* bytes, Number value)
{
	bytes->append(reinterpret_cast<const char*>(&value), sizeof(value));
}

template<typename Float>
std::string
shortest_text(Float value)
{
	char text[64];
	// Without a precision to_chars gives the shortest digits that read back exactly. It writes no
	// NUL, hence the end at result.ptr; the longest double, such as -1.7976931348623157e+308,
	// takes 24 characters.
	auto result = std::to_chars(text, text + sizeof(text), value);
	return std::string(text, result.ptr);
}

template<typename Float>
bool
parse_whole(const std::string& text, Float* value)
{
	const char* end = text.data() + text.size();
	auto result = std::from_chars(text.data(), end, *value);
	// The whole text must be used up: "1.5x" reads as 1.5 but stops before the x, so it is
	// refused.
	return result.ec == std::errc() && result.ptr == end;
}

std::string
trimmed(const std::string& text)
{
	size_t first = text.find_first_not_of(" \t");
	// Text that is empty or all blanks ends here; substr would throw on a start of npos.
	if (first == std::string::npos)
		return "";
	size_t last = text.find_last_not_of(" \t");
	return text.substr(first, last - first + 1);
}

std::vector<std::string>
components(const std::string& text)
{
	std::vector<std::string> parts;
	size_t start = 0;
	while (true) {
		size_t comma = text.find(',', start);
		// For the last part comma is npos, and the huge length that results makes substr take the
		// rest. Empty parts are kept, so "1,,2" gives three parts and an empty text gives one.
		parts.push_back(trimmed(text.substr(start, comma - start)));
		if (comma == std::string::npos)
			return parts;
		start = comma + 1;
	}
}

// An integer of size bytes, signed or not, in decimal or 0x hex, stored in bytes.
bool
parse_integer(const ValueType& type, const std::string& text, std::string* bytes,
	std::string* error)
{
	bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
	const char* begin = text.data() + (hex ? 2 : 0);
	const char* end = text.data() + text.size();
	// from_chars takes a minus sign itself for signed types, so without this test "0x-5" would
	// read as -5. Empty text is caught first, before *begin is read.
	if (begin == end || (hex && *begin == '-')) {
		*error = "not a number";
		return false;
	}
	int bits = (int)type.size * 8;
	if (type.kind == kSignedKind) {
		int64 value;
		auto result = std::from_chars(begin, end, value, hex ? 16 : 10);
		// For int8, bits is 8, so low is -(1 << 7) = -128 and high is 127. With 64 bits the same
		// arithmetic would overflow, hence the constants. Hex gets no wrap-around: 0xff is 255 and
		// out of range for int8.
		int64 low = bits == 64 ? INT64_MIN : -((int64)1 << (bits - 1));
		int64 high = bits == 64 ? INT64_MAX : ((int64)1 << (bits - 1)) - 1;
		// An overflowing number still has its digits consumed, so it passes this test and is
		// reported below as out of range; value is then unset, which is why the range test looks
		// at the result code first.
		if (result.ptr != end || result.ec == std::errc::invalid_argument) {
			*error = "not a number";
			return false;
		}
		if (result.ec == std::errc::result_out_of_range || value < low || value > high) {
			*error = "out of the range of " + std::string(type.name) + " ("
				+ std::to_string(low) + " to " + std::to_string(high) + ")";
			return false;
		}
		// Keeps the first type.size bytes of the wide integer, which are its low ones on a
		// little-endian machine: 300 as int16 is stored as 2c 01.
		bytes->assign(reinterpret_cast<const char*>(&value), type.size);
	} else {
		uint64 value;
		// A minus sign reads as a number below the range, not as no number.
		bool negative = *begin == '-' && begin + 1 < end;
		// The digits after a minus sign are read just to choose the message: "-5" is out of range,
		// "-x" is not a number. "-0" is refused as out of range too.
		auto result = std::from_chars(begin + (negative ? 1 : 0), end, value, hex ? 16 : 10);
		uint64 high = bits == 64 ? UINT64_MAX : ((uint64)1 << bits) - 1;
		if (result.ptr != end || result.ec == std::errc::invalid_argument) {
			*error = "not a number";
			return false;
		}
		if (negative || result.ec == std::errc::result_out_of_range || value > high) {
			*error = "out of the range of " + std::string(type.name) + " (0 to "
				+ std::to_string(high) + ")";
			return false;
		}
		bytes->assign(reinterpret_cast<const char*>(&value), type.size);
	}
	return true;
}

// count floats separated by commas.
bool
parse_floats(const std::string& text, size_t count, const char* form, std::string* bytes,
	std::string* error)
{
	std::vector<std::string> parts = components(text);
	if (parts.size() != count) {
		*error = "not " + std::to_string(count) + " numbers (" + form + ") but "
			+ std::to_string(parts.size());
		return false;
	}
	for (const std::string& part : parts) {
		float value;
		// The floats before a bad part are already in bytes by now; parse_value clears them when
		// this returns false.
		if (!parse_float(part, &value)) {
			*error = "not all numbers (" + part + ")";
			return false;
		}
		append(bytes, value);
	}
	return true;
}

std::string
floats_text(const std::string& bytes)
{
	std::string text;
	for (size_t offset = 0; offset < bytes.size(); offset += sizeof(float)) {
		if (offset > 0)
			text += ',';
		text += float_text(read_at<float>(bytes, offset));
	}
	return text;
}

}	// namespace

bool
has_type_size(type_code type, const std::string& bytes)
{
	const ValueType* known = type_of_code(type);
	// Codes missing from the table pass with any length, so a caller that needs a known type must
	// test for that separately, as format_value does.
	return known == NULL || known->size == 0 || bytes.size() == known->size;
}

std::string
format_value(type_code type, const std::string& bytes)
{
	const ValueType* known = type_of_code(type);
	if (known == NULL || !has_type_size(type, bytes))
		return to_hex(bytes);
	switch (known->kind) {
		case kStringKind:
			// Without a NUL, find gives npos and substr returns all the bytes.
			return bytes.substr(0, bytes.find('\0'));
		case kBoolKind:
			return bytes[0] != 0 ? "true" : "false";
		case kSignedKind:
			switch (known->size) {
				case 1: return std::to_string(read_at<int8>(bytes, 0));
				case 2: return std::to_string(read_at<int16>(bytes, 0));
				case 4: return std::to_string(read_at<int32>(bytes, 0));
				default: return std::to_string(read_at<int64>(bytes, 0));
			}
		case kUnsignedKind:
			switch (known->size) {
				case 1: return std::to_string(read_at<uint8>(bytes, 0));
				case 2: return std::to_string(read_at<uint16>(bytes, 0));
				case 4: return std::to_string(read_at<uint32>(bytes, 0));
				default: return std::to_string(read_at<uint64>(bytes, 0));
			}
		case kFloatKind:
			return known->size == sizeof(float) ? float_text(read_at<float>(bytes, 0))
				: double_text(read_at<double>(bytes, 0));
		case kRectKind:
		case kPointKind:
			return floats_text(bytes);
		case kColorKind:
		{
			std::string text;
			for (size_t i = 0; i < bytes.size(); i++) {
				if (i > 0)
					text += ',';
				// Goes through uint8 because char may be signed: a component of 200 would
				// otherwise print as -56.
				text += std::to_string((uint8)bytes[i]);
			}
			return text;
		}
		case kRawKind:
			break;
	}
	return to_hex(bytes);
}

bool
parse_value(const std::string& typeName, const std::string& text, type_code* type,
	std::string* bytes, std::string* error)
{
	// *type is set once the name is accepted, so it can be set even when the text is refused
	// afterwards.
	if (!type_from_name(typeName, type)) {
		*error = "of an unknown type, " + typeName;
		return false;
	}
	bytes->clear();
	const ValueType* known = type_of_code(*type);
	bool parsed = true;
	// A raw:0x code that the table lacks is read as hex. One that the table has is read as that
	// type, so its text must have that type's form.
	switch (known != NULL ? known->kind : kRawKind) {
		// The closing NUL is part of the stored bytes: "ab" becomes three bytes, and format_value
		// cuts the NUL off again.
		case kStringKind:
			*bytes = text;
			*bytes += '\0';
			break;
		case kBoolKind:
			if (text == "true" || text == "1")
				*bytes = std::string(1, '\1');
			else if (text == "false" || text == "0")
				*bytes = std::string(1, '\0');
			else {
				*error = "not true or false";
				parsed = false;
			}
			break;
		case kSignedKind:
		case kUnsignedKind:
			parsed = parse_integer(*known, text, bytes, error);
			break;
		case kFloatKind:
			if (known->size == sizeof(float)) {
				float value;
				parsed = parse_float(text, &value);
				if (parsed)
					append(bytes, value);
			} else {
				double value;
				parsed = parse_double(text, &value);
				if (parsed)
					append(bytes, value);
			}
			if (!parsed)
				*error = "not a " + std::string(known->name) + " number";
			break;
		case kRectKind:
			parsed = parse_floats(text, 4, "l,t,r,b", bytes, error);
			break;
		case kPointKind:
			parsed = parse_floats(text, 2, "x,y", bytes, error);
			break;
		case kColorKind:
		{
			std::vector<std::string> parts = components(text);
			if (parts.size() != 4) {
				*error = "not 4 numbers (r,g,b,a) but " + std::to_string(parts.size());
				parsed = false;
				break;
			}
			for (const std::string& part : parts) {
				std::string component;
				// parse_integer replaces its output, so each component is read into its own string
				// and then appended. "255,0x80,0,255" gives ff 80 00 ff, while 256 fails with the
				// range of uint8 in the message.
				if (!parse_integer(*type_named("uint8"), part, &component, error)) {
					*error = "not a colour: " + part + " is " + *error;
					parsed = false;
					break;
				}
				*bytes += component;
			}
			break;
		}
		case kRawKind:
			parsed = from_hex(text, bytes);
			if (!parsed)
				*error = "not hex bytes (two digits a byte)";
			break;
	}
	if (!parsed)
		bytes->clear();
	return parsed;
}

std::string
float_text(float value)
{
	return shortest_text(value);
}

std::string
double_text(double value)
{
	return shortest_text(value);
}

bool
parse_float(const std::string& text, float* value)
{
	return parse_whole(text, value);
}

bool
parse_double(const std::string& text, double* value)
{
	return parse_whole(text, value);
}

std::string
one_line(const std::string& text)
{
	std::string line;
	// Unsigned, so that bytes from 0x80 up, as in UTF-8 text, do not compare as below 0x20 and
	// pass through unchanged.
	for (unsigned char c : text) {
		switch (c) {
			case '\\': line += "\\\\"; break;
			case '\n': line += "\\n"; break;
			case '\t': line += "\\t"; break;
			case '\r': line += "\\r"; break;
			default:
				if (c < 0x20 || c == 0x7f)
					line += "\\x" + to_hex(std::string(1, (char)c));
				else
					line += (char)c;
		}
	}
	return line;
}
