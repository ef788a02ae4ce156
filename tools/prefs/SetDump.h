/* A set's values as JSON, and back, exactly: every type and size, unknown type codes
   included. The format:

     {
       "format": "morphodrome-prefs 1",
       "values": [
         {"name": "numColor", "type": "string", "value": "Red", "size": 64},
         {"name": "armytime", "type": "bool", "value": true},
         {"name": "Morphodrome", "type": "rect", "value": [50, 50, 274, 114]},
         {"name": "level", "type": "float", "value": "nan", "bits": "0x7fc00000"},
         {"name": "blob", "type": "raw", "code": "0x4d534747", "hex": "0001ff"}
       ]
     }

   One member per value, in the set's order; "name" is "name_hex" for a name that is not
   UTF-8. A value is written readably when that reads back to the same bytes, else as
   "hex" with its type: strings give their characters before the NUL, their stored size,
   and the bytes after the NUL up to the last non-zero one as "tail"; booleans of one byte 0
   or 1; integers, rects, points and colours of their type's size; floats and doubles also
   give their bit pattern, which is what a load takes. A type the tool has no name for is
   "raw" with its "code". */
#ifndef SET_DUMP_H
#define SET_DUMP_H

#include "StoredValue.h"

#include <string>

std::string write_set_dump(const StoredValues& values);
// The same dump in pieces, for values written as they come: the start, each entry (the first
// one told so), and the end (told whether there were none).
std::string set_dump_start();
std::string set_dump_entry(const StoredValue& value, bool first);
std::string set_dump_end(bool empty);

// The values of a dump, in its order. False, with the reason in *error, for anything that
// is not such a dump, whose numbers do not fit their types, or that names a value twice.
bool read_set_dump(const std::string& text, StoredValues* values, std::string* error);

#endif
