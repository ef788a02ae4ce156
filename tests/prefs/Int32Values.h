// Whole numbers in a set, as the tests store and read them through the PREF functions.
#ifndef INT32_VALUES_H
#define INT32_VALUES_H

#include <SupportDefs.h>
#include <TypeConstants.h>
#include <libprefs.h>

#include <stddef.h>

// The set's int32 of that name; -1 when there is none or the value is no int32. The status
// of the read goes to status when one is given.
inline int32
int_value(PrefSet* set, const char* name, status_t* status = NULL)
{
	const void* data = NULL;
	ssize_t size = 0;
	type_code type = 0;
	status_t result = PREFGetData(set, name, &data, &size, &type);
	if (status != NULL)
		*status = result;
	if (result != B_OK || type != B_INT32_TYPE || size != sizeof(int32))
		return -1;
	return *static_cast<const int32*>(data);
}

inline status_t
set_int(PrefSet* set, const char* name, int32 value)
{
	return PREFSetData(set, name, &value, sizeof(value), B_INT32_TYPE);
}

#endif
