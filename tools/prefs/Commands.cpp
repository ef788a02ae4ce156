/*
 * Carries out the tool's commands on a StoreSession and turns each outcome into an exit status.
 * Commands that need a set to be there go through load_existing_set; run_set and run_load instead
 * judge their input first, then open the session, load the set and alter it inside Change.
 * Failures go through not_found, bad_usage or refused, whose result the command returns. The
 * arguments are taken by position (application, set, then key or file) without a check of their
 * count, so the Invocation must already hold enough of them.
 */
#include "Commands.h"

#include "SetDump.h"
#include "StoreSession.h"
#include "StoreStatus.h"
#include "ValueText.h"
#include "ValueTypes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

const char kToolAppName[] = "morphodrome-prefs";

namespace {

// A dump of the largest set, in hex, with room for the JSON around it.
const size_t kMaxDumpSize = 4 * (size_t)PREF_MAX_SET_SIZE;

}	// namespace

std::string
quoted(const std::string& name)
{
	std::string text = "\"";
	text += one_line(name);
	return text + '"';
}

std::string
set_title(const Invocation& invocation)
{
	return std::string(invocation.common ? "common set " : "set ")
		+ quoted(invocation.arguments[1]) + " of " + quoted(invocation.arguments[0]);
}

int
open_session(StoreSession& session, const std::string& app)
{
	// The constructor of the session can return nothing, so its outcome is asked for here, before
	// any other call on the session.
	if (session.Status() != B_OK)
		return refused("cannot open the store for " + quoted(app), session.Status());
	return kExitDone;
}

int
load_existing_set(StoreSession& session, const Invocation& invocation)
{
	const std::string& app = invocation.arguments[0];
	const std::string& set = invocation.arguments[1];
	bool common = invocation.common;
	int result = open_session(session, app);
	if (result != kExitDone)
		return result;
	// The application is looked for before the set, so that the message names the outer of the two
	// when both are missing. The session's flag stands for the user's side, hence the negated
	// common. found has no value until a call returns B_OK, so the status is tested first.
	bool found;
	status_t status = session.HasApplication(!common, &found);
	if (status != B_OK)
		return refused("cannot list the applications", status);
	if (!found)
		return not_found(std::string("no ") + (common ? "common " : "") + "application "
			+ quoted(app));
	status = session.HasSet(set, !common, &found);
	if (status != B_OK)
		return refused("cannot list the sets of " + quoted(app), status);
	if (!found)
		return not_found("no " + set_title(invocation));
	status = session.LoadSet(set, !common);
	if (status != B_OK)
		return refused("cannot load the " + set_title(invocation), status);
	return kExitDone;
}

int
read_values(StoreSession& session, const Invocation& invocation, StoredValues* values)
{
	status_t status = session.ReadValues(values);
	if (status != B_OK)
		return refused("cannot read the " + set_title(invocation), status);
	return kExitDone;
}

namespace {

int
print_names(const std::vector<std::string>& names)
{
	for (const std::string& name : names)
		printf("%s\n", one_line(name).c_str());
	return kExitDone;
}

bool
read_input(const std::string& file, std::string* text, std::string* error)
{
	std::istream* input = &std::cin;
	std::ifstream stream;
	if (file != "-") {
		stream.open(file, std::ios::binary);
		if (!stream) {
			*error = strerror(errno);
			return false;
		}
		input = &stream;
	}
	text->clear();
	// A file's whole size at once, not by doubling as it comes.
	if (input == &stream && stream.seekg(0, std::ios::end)) {
		std::streamoff size = stream.tellg();
		stream.seekg(0);
		// A size above the limit reserves nothing, as the loop below is going to refuse the file.
		if (size > 0 && (size_t)size <= kMaxDumpSize)
			text->reserve(size);
	}
	char buffer[65536];
	// When the last block is short, read fails but gcount still tells its bytes. A file of 70000
	// bytes gives 65536, then 4464 with a failed read; the third read gives none and ends the
	// loop.
	while (input->read(buffer, sizeof(buffer)) || input->gcount() > 0) {
		text->append(buffer, input->gcount());
		// Checked after each block, so endless input is stopped at most one buffer past the limit.
		if (text->size() > kMaxDumpSize) {
			*error = "too large for a set";
			return false;
		}
	}
	if (input->bad()) {
		*error = "cannot be read";
		return false;
	}
	return true;
}

}	// namespace

int
not_found(const std::string& what)
{
	fprintf(stderr, "morphodrome-prefs: %s\n", what.c_str());
	return kExitNotFound;
}

int
bad_usage(const std::string& what)
{
	fprintf(stderr, "morphodrome-prefs: %s\n", what.c_str());
	return kExitUsage;
}

int
refused(const std::string& what, status_t status)
{
	fprintf(stderr, "morphodrome-prefs: %s: %s\n", what.c_str(), status_text(status).c_str());
	return kExitRefused;
}

int
run_apps(const Invocation& invocation)
{
	// The listing concerns no single application, so the tool registers under its own name.
	StoreSession session(kToolAppName);
	int result = open_session(session, kToolAppName);
	if (result != kExitDone)
		return result;
	std::vector<std::string> names;
	status_t status = session.ListApplications(!invocation.common, &names);
	if (status != B_OK)
		return refused("cannot list the applications", status);
	return print_names(names);
}

int
run_sets(const Invocation& invocation)
{
	const std::string& app = invocation.arguments[0];
	StoreSession session(app);
	int result = open_session(session, app);
	if (result != kExitDone)
		return result;
	// An unknown application thus ends with kExitNotFound, while a known one without sets prints
	// nothing and ends with kExitDone.
	bool found;
	status_t status = session.HasApplication(!invocation.common, &found);
	if (status != B_OK)
		return refused("cannot list the applications", status);
	if (!found)
		return not_found(std::string("no ") + (invocation.common ? "common " : "")
			+ "application " + quoted(app));
	std::vector<std::string> names;
	status = session.ListSets(!invocation.common, &names);
	if (status != B_OK)
		return refused("cannot list the sets of " + quoted(app), status);
	return print_names(names);
}

int
run_list(const Invocation& invocation)
{
	StoreSession session(invocation.arguments[0]);
	// The values are all read before the first line is printed, so a failed read leaves no partial
	// list, unlike in run_dump.
	int result = load_existing_set(session, invocation);
	StoredValues values;
	if (result == kExitDone)
		result = read_values(session, invocation, &values);
	if (result != kExitDone)
		return result;
	for (const StoredValue& value : values) {
		printf("%s %s %zu\n", one_line(value.name).c_str(), type_name(value.type).c_str(),
			value.bytes.size());
	}
	return kExitDone;
}

int
run_get(const Invocation& invocation)
{
	StoreSession session(invocation.arguments[0]);
	int result = load_existing_set(session, invocation);
	if (result != kExitDone)
		return result;
	const std::string& key = invocation.arguments[2];
	const void* data;
	ssize_t size;
	type_code type;
	status_t status = PREFGetData(session.Set(), key.c_str(), &data, &size, &type);
	// Tested before the general failure, so that a missing value ends with kExitNotFound and not
	// with kExitRefused.
	if (status == PREF_ERR_NOT_FOUND)
		return not_found("no value " + quoted(key) + " in the " + set_title(invocation));
	if (status != B_OK)
		return refused("cannot read " + quoted(key), status);
	// The value is copied by its size, not up to a terminator, so zero bytes inside it reach
	// format_value; fwrite below keeps any that are in the text.
	std::string text = format_value(type, std::string(static_cast<const char*>(data), size));
	fwrite(text.data(), 1, text.size(), stdout);
	putchar('\n');
	return kExitDone;
}

int
run_set(const Invocation& invocation)
{
	const std::string& key = invocation.arguments[2];
	type_code type;
	std::string bytes;
	std::string error;
	// Judged before the store is touched, so that a bad value changes nothing.
	const std::string& typeName = invocation.arguments[3];
	const std::string& text = invocation.arguments[4];
	// Two tests for two messages: an unknown type name points to the help, while a text that does
	// not fit a known type gets the reason from parse_value.
	if (!type_from_name(typeName, &type))
		return bad_usage("unknown type " + quoted(typeName) + "; see set --help");
	if (!parse_value(typeName, text, &type, &bytes, &error))
		return bad_usage("bad " + typeName + " for " + quoted(key) + ": " + quoted(text)
			+ " is " + error);

	StoreSession session(invocation.arguments[0]);
	int result = open_session(session, invocation.arguments[0]);
	if (result != kExitDone)
		return result;
	std::string title = set_title(invocation);
	// Unlike load_existing_set, this does not ask whether the application or set is listed, so a
	// new name is not an error here.
	status_t status = session.LoadSet(invocation.arguments[1], !invocation.common);
	if (status != B_OK)
		return refused("cannot load the " + title, status);
	status = session.Change([&](PrefSet* set) {
		return PREFSetData(set, key.c_str(), bytes.data(), (ssize_t)bytes.size(), type);
	});
	if (status != B_OK)
		return refused("cannot set " + quoted(key) + " in the " + title, status);
	return kExitDone;
}

int
run_delete(const Invocation& invocation)
{
	StoreSession session(invocation.arguments[0]);
	int result = load_existing_set(session, invocation);
	if (result != kExitDone)
		return result;
	const std::string& key = invocation.arguments[2];
	std::string title = set_title(invocation);
	// Set inside Change, where the lookup is made, and tested before the status. It tells an
	// absent value from the same code coming from PREFDelete or from Change itself: only the
	// absent value ends with kExitNotFound, the others count as refused.
	bool missing = false;
	status_t status = session.Change([&](PrefSet* set) {
		const void* data;
		ssize_t size;
		type_code type;
		if (PREFGetData(set, key.c_str(), &data, &size, &type) == PREF_ERR_NOT_FOUND) {
			missing = true;
			return PREF_ERR_NOT_FOUND;
		}
		return PREFDelete(set, key.c_str());
	});
	if (missing)
		return not_found("no value " + quoted(key) + " in the " + title);
	if (status != B_OK)
		return refused("cannot delete " + quoted(key) + " from the " + title, status);
	return kExitDone;
}

int
run_dump(const Invocation& invocation)
{
	StoreSession session(invocation.arguments[0]);
	int result = load_existing_set(session, invocation);
	if (result != kExitDone)
		return result;
	// Written as the values come, so that a large set is never held twice over.
	auto write = [](const std::string& text) { fwrite(text.data(), 1, text.size(), stdout); };
	// Tells set_dump_entry whether an entry came before, and set_dump_end whether there was one at
	// all. It must therefore change only after the entry is written.
	bool none = true;
	if (invocation.json)
		write(set_dump_start());
	status_t status = session.ForEachValue([&](StoredValue&& value) {
		if (invocation.json)
			write(set_dump_entry(value, none));
		else {
			printf("%s %s %s\n", one_line(value.name).c_str(), type_name(value.type).c_str(),
				one_line(format_value(value.type, value.bytes)).c_str());
		}
		none = false;
		return B_OK;
	});
	// Some values may already be on standard output by now. The closing text is then left out, and
	// the exit status tells the reader that the dump is incomplete.
	if (status != B_OK)
		return refused("cannot read the " + set_title(invocation), status);
	if (invocation.json)
		write(set_dump_end(none));
	return kExitDone;
}

int
run_load(const Invocation& invocation)
{
	const std::string& file = invocation.arguments[2];
	std::string text;
	std::string error;
	StoredValues values;
	// The whole dump is read and judged before the store is touched.
	if (!read_input(file, &text, &error))
		return bad_usage((file == "-" ? std::string("standard input") : file) + ": " + error);
	if (!read_set_dump(text, &values, &error))
		return bad_usage((file == "-" ? std::string("standard input") : file) + ": " + error);
	// Its values are all taken: the text goes before the set is loaded beside them.
	std::string().swap(text);

	StoreSession session(invocation.arguments[0]);
	int result = open_session(session, invocation.arguments[0]);
	if (result != kExitDone)
		return result;
	std::string title = set_title(invocation);
	status_t status = session.LoadSet(invocation.arguments[1], !invocation.common);
	if (status != B_OK)
		return refused("cannot load the " + title, status);
	// The whole list goes through one Change, so a single status covers the replacement.
	status = session.Change([&](PrefSet* set) { return replace_values(set, values); });
	if (status != B_OK)
		return refused("cannot load the values into the " + title, status);
	return kExitDone;
}

int
run_remove_set(const Invocation& invocation)
{
	StoreSession session(invocation.arguments[0]);
	int result = load_existing_set(session, invocation);
	if (result != kExitDone)
		return result;
	// RemoveSet takes no name: it relies on load_existing_set having loaded the set that is meant.
	status_t status = session.RemoveSet();
	if (status != B_OK)
		return refused("cannot remove the " + set_title(invocation), status);
	return kExitDone;
}

int
run_remove_app(const Invocation& invocation)
{
	const std::string& app = invocation.arguments[0];
	StoreSession session(app);
	int result = open_session(session, app);
	if (result != kExitDone)
		return result;
	bool user;
	bool common;
	// Both sides are asked, whatever invocation.common says, since RemoveApplication takes no side
	// either; the application counts as missing only when neither has it. The second call is
	// skipped after a failure and leaves common unset, so the status is tested before the two
	// flags are read.
	status_t status = session.HasApplication(true, &user);
	if (status == B_OK)
		status = session.HasApplication(false, &common);
	if (status != B_OK)
		return refused("cannot list the applications", status);
	if (!user && !common)
		return not_found("no application " + quoted(app));
	status = session.RemoveApplication();
	if (status != B_OK)
		return refused("cannot remove the application " + quoted(app), status);
	return kExitDone;
}
