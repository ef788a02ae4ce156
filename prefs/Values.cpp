// A loaded set's values: one message field per name, one item each.
#include "AddOnForwarding.h"
#include "PrefsPrivate.h"
#include "RegistryLock.h"

#include <Message.h>
#include <OS.h>

namespace {

status_t
get_data(PrefSet* set, const char* name, const void** data, ssize_t* size, type_code* type)
{
	if (set == NULL || name == NULL || data == NULL || size == NULL || type == NULL)
		return B_BAD_VALUE;
	return with_registry_lock([&](RegistryLock&) {
		// The caller learns the stored type and judges it itself.
		status_t status = set->message->GetInfo(name, type);
		if (status == B_OK)
			status = set->message->FindData(name, *type, 0, data, size);
		return status == B_OK ? B_OK : PREF_ERR_NOT_FOUND;
	});
}


status_t
set_data(PrefSet* set, const char* name, const void* data, ssize_t size, type_code type)
{
	// Refused before the old value is removed, so that a bad call changes nothing.
	if (set == NULL || name == NULL || size < 0 || (data == NULL && size > 0))
		return B_BAD_VALUE;
	return with_registry_lock([&](RegistryLock&) {
		// A name holds exactly one item afterwards, of the type given now.
		set->message->RemoveName(name);
		return set->message->AddData(name, type, data, size, true, 1);
	});
}


status_t
delete_data(PrefSet* set, const char* name)
{
	if (set == NULL || name == NULL)
		return B_BAD_VALUE;
	return with_registry_lock([&](RegistryLock&) { return set->message->RemoveName(name); });
}


BMessage*
get_message(PrefSet* set)
{
	if (set == NULL)
		return NULL;
	return with_registry_lock([&](RegistryLock&) { return set->message; }, (BMessage*)NULL);
}


const char*
get_version(int32* major, int32* minor)
{
	if (major != NULL)
		*major = 123;
	if (minor != NULL)
		*minor = 120;
	return "simple libprefs.so version 1.2.4";
}

}	// namespace


status_t
PREFGetData(PrefSet* set, const char* name, const void** data, ssize_t* size,
	type_code* type)
{
	return serve(&LibprefsEntries::PREFGetData, get_data, set, name, data, size, type);
}


status_t
PREFSetData(PrefSet* set, const char* name, const void* data, ssize_t size,
	type_code type)
{
	return serve(&LibprefsEntries::PREFSetData, set_data, set, name, data, size, type);
}


status_t
PREFDelete(PrefSet* set, const char* name)
{
	return serve(&LibprefsEntries::PREFDelete, delete_data, set, name);
}


BMessage*
PREFGetMessage(PrefSet* set)
{
	return serve(&LibprefsEntries::PREFGetMessage, get_message, set);
}


const char*
PREFVersion(int32* major, int32* minor)
{
	return serve(&LibprefsEntries::PREFVersion, get_version, major, minor);
}
