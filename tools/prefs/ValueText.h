/* Values as text: as `get` prints them and `set` reads them. Numbers are decimal (integers
   also 0x hex on input), floats the shortest text that reads back to the same number ("nan",
   "inf", "-inf" and "-0" included), booleans true or false, rects l,t,r,b, points x,y and
   colours r,g,b,a. Strings are their characters before the first NUL; raw bytes, values of
   other types and values whose size does not fit their type are hex. */
#ifndef VALUE_TEXT_H
#define VALUE_TEXT_H

#include <SupportDefs.h>

#include <string>

std::string format_value(type_code type, const std::string& bytes);

// A value of the type named typeName (a name of ValueTypes.h, raw:0x... included) from
// text. False for an unknown type or text that is not such a value, with *error saying what
// the text is instead ("not a number", "out of the range of uint8 (0 to 255)").
bool parse_value(const std::string& typeName, const std::string& text, type_code* type,
	std::string* bytes, std::string* error);

// Whether the bytes are a value of the type's own size (always so for strings and raw).
bool has_type_size(type_code type, const std::string& bytes);

// The shortest text of a float or double that reads back to it, and the reading back.
std::string float_text(float value);
std::string double_text(double value);
bool parse_float(const std::string& text, float* value);
bool parse_double(const std::string& text, double* value);

// Text on one line: backslash, control characters and DEL as \\, \n, \t, \r or \xHH.
std::string one_line(const std::string& text);

#endif
