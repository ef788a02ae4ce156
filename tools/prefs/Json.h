/* A small JSON reader and the quoting of strings for the writer: what set dumps need and no
   more. Numbers keep the text they were written with, so that 64-bit integers and floats
   read back exactly. */
#ifndef JSON_H
#define JSON_H

#include <string>
#include <utility>
#include <vector>

struct JsonValue {
	enum Kind { kNull, kBoolean, kNumber, kString, kArray, kObject };

	// Declared here, defined where JsonValue is complete: clang cannot otherwise
	// instantiate the members' pair while it defines the implicit constructor.
	JsonValue();

	Kind kind = kNull;
	bool boolean = false;
	// A number's text as written, or a string's characters (UTF-8).
	std::string text;
	std::vector<JsonValue> items;
	std::vector<std::pair<std::string, JsonValue>> members;

	// The member of an object by name, or NULL.
	const JsonValue* Member(const std::string& name) const;
};

// Reads one JSON text (RFC 8259) and nothing after it but white space. Refuses invalid
// UTF-8, lone surrogates, objects with a name twice and nesting deeper than 64. False with
// the reason and the byte offset in *error.
bool parse_json(const std::string& input, JsonValue* value, std::string* error);

// Reads one JSON text a part at a time, by the rules of parse_json, so that a large one
// never has to be held whole as values: objects and arrays are entered and their members
// and items taken one by one, each read whole or entered in turn. Every call returns false
// once the text has a fault, with Error() saying where; the end of an object or array
// entered returns false with Error() empty.
class JsonReader {
public:
	explicit JsonReader(const std::string& input);
	~JsonReader();
	JsonReader(const JsonReader&) = delete;
	JsonReader& operator=(const JsonReader&) = delete;

	// The kind of the value that comes next (kNull for a fault or no value at all).
	JsonValue::Kind Next();
	// Enters the object or the array that comes next.
	bool Enter();
	// The next member of the object entered last, with its name in *name.
	bool NextMember(std::string* name);
	// The next item of the array entered last.
	bool NextItem();
	// Reads the value that comes next whole.
	bool Read(JsonValue* value);
	// Whether nothing but white space follows the value read or left last.
	bool AtEnd();

	const std::string& Error() const;

private:
	class Parser;
	Parser* fParser;
};

// A JSON string literal of the UTF-8 text, quotes included: '"', '\' and control
// characters escaped.
std::string json_string(const std::string& text);

// Whether the bytes are valid UTF-8, as a JSON string must be.
bool is_utf8(const std::string& bytes);

#endif
