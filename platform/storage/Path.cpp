/*
 * Holds a path string together with a status, and gives the string out only while that status is
 * B_OK. SetTo replaces both; Append needs a path that is already set, and when it refuses a
 * component it leaves the old path as it was.
 */
#include <Path.h>

#include <string.h>

BPath::BPath()
	:
	fStatus(B_NO_INIT)
{
}

BPath::BPath(const char* path, const char* leaf, bool normalize)
	:
	fStatus(B_NO_INIT)
{
	SetTo(path, leaf, normalize);
}

status_t BPath::InitCheck() const
{
	return fStatus;
}

status_t BPath::SetTo(const char* path, const char* leaf, bool /*normalize*/)
{
	fPath.clear();
	if (path == NULL || path[0] == '\0')
		return fStatus = B_BAD_VALUE;
	if (strlen(path) >= B_PATH_NAME_LENGTH)
		return fStatus = B_NAME_TOO_LONG;
	fPath = path;
	fStatus = B_OK;
	if (leaf != NULL)
		return Append(leaf);
	return B_OK;
}

void BPath::Unset()
{
	fPath.clear();
	fStatus = B_NO_INIT;
}

status_t BPath::Append(const char* path, bool /*normalize*/)
{
	if (fStatus != B_OK)
		return fStatus;
	if (path == NULL || path[0] == '\0')
		return B_OK;
	// Only a relative component can be added below a path.
	if (path[0] == '/')
		return B_BAD_VALUE;
	// The 1 counts the slash, and >= leaves room for the closing NUL.
	if (fPath.size() + 1 + strlen(path) >= B_PATH_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	fPath += '/';
	fPath += path;
	return B_OK;
}

const char* BPath::Path() const
{
	return fStatus == B_OK ? fPath.c_str() : NULL;
}

const char* BPath::Leaf() const
{
	if (fStatus != B_OK)
		return NULL;
	// With a trailing slash the leaf is an empty string.
	size_t slash = fPath.rfind('/');
	return fPath.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}
