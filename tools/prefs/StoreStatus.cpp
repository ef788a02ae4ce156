/*
 * Turns a result code into text for messages: a small table of store codes is searched first, then
 * the platform's status_name, and a code with no name in either is printed as a number.
 */
#include "StoreStatus.h"

#include <Errors.h>
#include <libprefs.h>

#include <cinttypes>
#include <cstdio>

namespace {

#define NAMED(code) {code, #code}

const struct {
	status_t code;
	const char* name;
} kStoreCodes[] = {
	NAMED(PREF_ERR_NOT_FOUND), NAMED(PREF_ERR_PATH_TOO_LONG), NAMED(PREF_ERR_NO_LOCK),
	NAMED(PREF_ERR_IN_USE), NAMED(PREF_ERR_TOO_LARGE), NAMED(PREF_ERR_NOT_A_FILE),
};

#undef NAMED

}	// namespace

std::string
status_text(status_t status)
{
	for (const auto& code : kStoreCodes) {
		if (code.code == status)
			return code.name;
	}
	if (const char* name = status_name(status))
		return name;
	// The longest result, "code -2147483648 (0x80000000)", is 29 characters, so it fits with its
	// NUL.
	char number[32];
	snprintf(number, sizeof(number), "code %" PRId32 " (0x%08" PRIx32 ")", status,
		(uint32)status);
	return number;
}
