/* A client written in C: the public header must compile as C and its functions link. */
#include <libprefs.h>

#include <string.h>

int
c_client_version(int32* major, int32* minor, const char** text)
{
	*text = PREFVersion(major, minor);
	return *text != NULL;
}

/* Stores a value, saves, loads it back in a fresh registration; 0 when all went well,
   otherwise the number of the step that failed. */
int
c_client_round_trip(const char* application)
{
	PrefApp* app = NULL;
	PrefSet* set = NULL;
	const void* data = NULL;
	ssize_t size = 0;
	type_code type = 0;
	bool flag = true;

	if (PREFInit(application, &app) != B_OK)
		return 1;
	if (PREFLoadSet(app, "settings", true, &set) != B_OK)
		return 2;
	if (PREFSetData(set, "armytime", &flag, sizeof(flag), B_BOOL_TYPE) != B_OK)
		return 3;
	if (PREFSaveSet(set) != B_OK)
		return 4;
	if (PREFDisposeSet(&set) != B_OK || set != NULL)
		return 5;
	if (PREFShutdown(app) != B_OK)
		return 6;

	if (PREFInit(application, &app) != B_OK)
		return 7;
	if (PREFLoadSet(app, "settings", true, &set) != B_OK)
		return 8;
	if (PREFGetData(set, "armytime", &data, &size, &type) != B_OK)
		return 9;
	if (type != B_BOOL_TYPE || size != 1 || memcmp(data, &flag, 1) != 0)
		return 10;
	if (PREFGetData(set, "absent", &data, &size, &type) != PREF_ERR_NOT_FOUND)
		return 11;
	if (PREFShutdown(app) != B_OK)
		return 12;
	return 0;
}
