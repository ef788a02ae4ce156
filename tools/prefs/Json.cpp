/*
 * Reads JSON text into a tree of JsonValue and writes strings back as JSON literals. parse_json
 * runs a Reader, which descends recursively from ReadDocument through ReadValue into objects and
 * arrays, moving one shared offset forward as it goes. The first failure is kept with its byte
 * offset and false is passed up through the callers. utf8_sequence serves both the strings being
 * read and is_utf8, so the two agree on what valid UTF-8 is.
 */
#include "Json.h"

#include "Hex.h"

#include <cstdint>

namespace {

// ReadValue compares its depth, 0 for the outermost value, with this limit: 65 nested arrays are
// read, and a value inside the innermost fails. This bounds the recursion, and so the stack used.
const int kMaxDepth = 64;

// Bytes of the UTF-8 sequence that starts at text[offset], or 0 when it is not one
// (overlong forms, surrogates and code points above U+10FFFF included).
size_t
utf8_sequence(const std::string& text, size_t offset)
{
	unsigned char lead = text[offset];
	size_t length;
	uint32_t code;
	if (lead < 0x80)
		return 1;
	else if ((lead & 0xe0) == 0xc0) {
		length = 2;
		code = lead & 0x1f;
	} else if ((lead & 0xf0) == 0xe0) {
		length = 3;
		code = lead & 0x0f;
	} else if ((lead & 0xf8) == 0xf0) {
		length = 4;
		code = lead & 0x07;
	} else
		return 0;
	if (offset + length > text.size())
		return 0;
	for (size_t i = 1; i < length; i++) {
		unsigned char next = text[offset + i];
		if ((next & 0xc0) != 0x80)
			return 0;
		code = code << 6 | (next & 0x3f);
	}
	// The smallest code that needs each length, indexed by the length: the bytes c0 80 decode to
	// 0, below 0x80, and are refused as overlong.
	static const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
	if (code < kSmallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
		return 0;
	return length;
}

void
append_utf8(std::string* text, uint32_t code)
{
	// 0x20ac takes the third branch and becomes e2 82 ac. Surrogates are not checked for here;
	// ReadEscape refuses or joins them first.
	if (code < 0x80) {
		*text += (char)code;
	} else if (code < 0x800) {
		*text += (char)(0xc0 | code >> 6);
		*text += (char)(0x80 | (code & 0x3f));
	} else if (code < 0x10000) {
		*text += (char)(0xe0 | code >> 12);
		*text += (char)(0x80 | (code >> 6 & 0x3f));
		*text += (char)(0x80 | (code & 0x3f));
	} else {
		*text += (char)(0xf0 | code >> 18);
		*text += (char)(0x80 | (code >> 12 & 0x3f));
		*text += (char)(0x80 | (code >> 6 & 0x3f));
		*text += (char)(0x80 | (code & 0x3f));
	}
}

// A reading method starts with fOffset on the first character of its part and, on success, leaves
// it just behind the last. Once one returns false, its caller returns false too, with the reason
// in fError.
class Reader {
public:
	explicit Reader(const std::string& input) : fInput(input) {}

	bool ReadDocument(JsonValue* value)
	{
		SkipSpace();
		if (!ReadValue(value, 0))
			return false;
		SkipSpace();
		if (fOffset != fInput.size())
			return Fail("text after the end");
		return true;
	}

	const std::string& Error() const { return fError; }

private:
	bool Fail(const std::string& why)
	{
		if (fError.empty())
			fError = why + " at byte " + std::to_string(fOffset);
		return false;
	}

	bool AtEnd() const { return fOffset >= fInput.size(); }
	// The '\0' for the end matches no character of the grammar, so callers can compare without a
	// length test. ReadValue asks AtEnd to tell the end from a zero byte in the input.
	char Peek() const { return AtEnd() ? '\0' : fInput[fOffset]; }

	void SkipSpace()
	{
		while (!AtEnd()) {
			char c = fInput[fOffset];
			if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
				return;
			fOffset++;
		}
	}

	bool Literal(const char* word)
	{
		size_t start = fOffset;
		for (const char* c = word; *c != '\0'; c++, fOffset++) {
			if (Peek() != *c) {
				// Goes back so that the message gives the start of the word.
				fOffset = start;
				return Fail("unknown word");
			}
		}
		return true;
	}

	bool ReadValue(JsonValue* value, int depth)
	{
		if (depth > kMaxDepth)
			return Fail("nested too deep");
		switch (Peek()) {
			case '{':
				return ReadObject(value, depth);
			case '[':
				return ReadArray(value, depth);
			case '"':
				value->kind = JsonValue::kString;
				return ReadString(&value->text);
			case 't':
				value->kind = JsonValue::kBoolean;
				value->boolean = true;
				return Literal("true");
			case 'f':
				value->kind = JsonValue::kBoolean;
				value->boolean = false;
				return Literal("false");
			case 'n':
				value->kind = JsonValue::kNull;
				return Literal("null");
			default:
				if (Peek() == '-' || (Peek() >= '0' && Peek() <= '9'))
					return ReadNumber(value);
				return Fail(AtEnd() ? "unexpected end" : "unexpected character");
		}
	}

	bool ReadObject(JsonValue* value, int depth)
	{
		value->kind = JsonValue::kObject;
		fOffset++;
		SkipSpace();
		if (Peek() == '}') {
			fOffset++;
			return true;
		}
		while (true) {
			SkipSpace();
			if (Peek() != '"')
				return Fail("expected a member name");
			std::string name;
			if (!ReadString(&name))
				return false;
			// Looked up before the value is read, so a repeated name is an error and neither value
			// silently wins.
			if (value->Member(name) != NULL)
				return Fail("member \"" + name + "\" given twice");
			SkipSpace();
			if (Peek() != ':')
				return Fail("expected ':'");
			fOffset++;
			SkipSpace();
			JsonValue member;
			if (!ReadValue(&member, depth + 1))
				return false;
			value->members.emplace_back(std::move(name), std::move(member));
			SkipSpace();
			// After a comma the loop demands another name, so {"a":1,} fails at the closing brace.
			if (Peek() == ',') {
				fOffset++;
				continue;
			}
			if (Peek() == '}') {
				fOffset++;
				return true;
			}
			return Fail("expected ',' or '}'");
		}
	}

	bool ReadArray(JsonValue* value, int depth)
	{
		value->kind = JsonValue::kArray;
		fOffset++;
		SkipSpace();
		if (Peek() == ']') {
			fOffset++;
			return true;
		}
		while (true) {
			SkipSpace();
			JsonValue item;
			if (!ReadValue(&item, depth + 1))
				return false;
			value->items.push_back(std::move(item));
			SkipSpace();
			if (Peek() == ',') {
				fOffset++;
				continue;
			}
			if (Peek() == ']') {
				fOffset++;
				return true;
			}
			return Fail("expected ',' or ']'");
		}
	}

	// Four hex digits after "\u".
	bool ReadCodeUnit(uint32_t* unit)
	{
		if (fOffset + 4 > fInput.size())
			return Fail("short \\u escape");
		*unit = 0;
		for (int i = 0; i < 4; i++) {
			int digit = hex_digit(fInput[fOffset + i]);
			if (digit < 0)
				return Fail("bad \\u escape");
			*unit = *unit << 4 | digit;
		}
		fOffset += 4;
		return true;
	}

	bool ReadEscape(std::string* text)
	{
		char c = Peek();
		fOffset++;
		switch (c) {
			case '"': *text += '"'; return true;
			case '\\': *text += '\\'; return true;
			case '/': *text += '/'; return true;
			case 'b': *text += '\b'; return true;
			case 'f': *text += '\f'; return true;
			case 'n': *text += '\n'; return true;
			case 'r': *text += '\r'; return true;
			case 't': *text += '\t'; return true;
			case 'u':
				break;
			default:
				// Steps back so that the message gives the place of the bad character; this also
				// brings fOffset back to the end when the input stops at the backslash.
				fOffset--;
				return Fail("unknown escape");
		}
		uint32_t unit = 0;
		if (!ReadCodeUnit(&unit))
			return false;
		if (unit >= 0xdc00 && unit <= 0xdfff)
			return Fail("lone low surrogate");
		if (unit >= 0xd800 && unit <= 0xdbff) {
			uint32_t low = 0;
			if (fInput.compare(fOffset, 2, "\\u") != 0)
				return Fail("lone high surrogate");
			fOffset += 2;
			if (!ReadCodeUnit(&low))
				return false;
			if (low < 0xdc00 || low > 0xdfff)
				return Fail("lone high surrogate");
			unit = 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00);
		}
		append_utf8(text, unit);
		return true;
	}

	bool ReadString(std::string* text)
	{
		// Steps over the opening quote, which the caller has seen. The characters are appended to
		// *text, so it has to come in empty.
		fOffset++;
		while (true) {
			if (AtEnd())
				return Fail("unterminated string");
			unsigned char c = fInput[fOffset];
			if (c == '"') {
				fOffset++;
				return true;
			}
			if (c < 0x20)
				return Fail("control character in a string");
			if (c == '\\') {
				fOffset++;
				if (!ReadEscape(text))
					return false;
				continue;
			}
			size_t length = utf8_sequence(fInput, fOffset);
			if (length == 0)
				return Fail("invalid UTF-8");
			text->append(fInput, fOffset, length);
			fOffset += length;
		}
	}

	bool Digits()
	{
		size_t start = fOffset;
		while (Peek() >= '0' && Peek() <= '9')
			fOffset++;
		return fOffset > start;
	}

	bool ReadNumber(JsonValue* value)
	{
		size_t start = fOffset;
		if (Peek() == '-')
			fOffset++;
		// A leading zero stands alone: for "01" the number ends after the 0, and the caller then
		// fails at the 1.
		if (Peek() == '0')
			fOffset++;
		else if (!Digits())
			return Fail("bad number");
		if (Peek() == '.') {
			fOffset++;
			if (!Digits())
				return Fail("bad number");
		}
		if (Peek() == 'e' || Peek() == 'E') {
			fOffset++;
			if (Peek() == '+' || Peek() == '-')
				fOffset++;
			if (!Digits())
				return Fail("bad number");
		}
		value->kind = JsonValue::kNumber;
		// Kept as written, so no precision or range is lost here.
		value->text = fInput.substr(start, fOffset - start);
		return true;
	}

	const std::string& fInput;
	size_t fOffset = 0;
	std::string fError;
};

}	// namespace

JsonValue::JsonValue() = default;

const JsonValue*
JsonValue::Member(const std::string& name) const
{
	for (const auto& member : members) {
		if (member.first == name)
			return &member.second;
	}
	return NULL;
}

bool
parse_json(const std::string& input, JsonValue* value, std::string* error)
{
	Reader reader(input);
	*value = JsonValue();
	// On failure *value can still hold the part read before the error.
	if (reader.ReadDocument(value))
		return true;
	*error = reader.Error();
	return false;
}

std::string
json_string(const std::string& text)
{
	std::string literal = "\"";
	// Unsigned, so that bytes from 0x80 up do not fall below 0x20 where char is signed. They are
	// copied unchanged, so the literal is valid UTF-8 only if the text is.
	for (unsigned char c : text) {
		switch (c) {
			case '"': literal += "\\\""; break;
			case '\\': literal += "\\\\"; break;
			case '\n': literal += "\\n"; break;
			case '\t': literal += "\\t"; break;
			case '\r': literal += "\\r"; break;
			default:
				if (c < 0x20)
					literal += "\\u00" + to_hex(std::string(1, (char)c));
				else
					literal += (char)c;
		}
	}
	return literal + "\"";
}

bool
is_utf8(const std::string& bytes)
{
	for (size_t offset = 0; offset < bytes.size();) {
		size_t length = utf8_sequence(bytes, offset);
		if (length == 0)
			return false;
		offset += length;
	}
	return true;
}
