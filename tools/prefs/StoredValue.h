/* One value of a set as the PREF functions hand it out: its name, its type code and its
   bytes. */
#ifndef STORED_VALUE_H
#define STORED_VALUE_H

#include <SupportDefs.h>

#include <string>
#include <vector>

struct StoredValue {
	std::string name;
	type_code type = 0;
	std::string bytes;

	bool operator==(const StoredValue& other) const = default;
};

typedef std::vector<StoredValue> StoredValues;

#endif
