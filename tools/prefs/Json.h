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

// A JSON string literal of the UTF-8 text, quotes included: '"', '\' and control
// characters escaped.
std::string json_string(const std::string& text);

// Whether the bytes are valid UTF-8, as a JSON string must be.
bool is_utf8(const std::string& bytes);

#endif
