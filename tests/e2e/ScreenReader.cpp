/*
 * Runs the reader script through run_tool and parses what it prints: a line of tab-separated
 * fields for each object, or a count of insertions. Nothing is kept between calls, so each lookup
 * reads the objects anew.
 */
#include "ScreenReader.h"

#include "XSession.h"

#include <cstdio>
#include <sstream>

namespace {

std::vector<std::string> split_tabs(const std::string& line)
{
	std::vector<std::string> fields;
	std::istringstream stream(line);
	std::string field;
	while (std::getline(stream, field, '\t'))
		fields.push_back(field);
	return fields;
}

std::string run_reader(const std::vector<std::string>& arguments)
{
	std::vector<std::string> argv{MORPHODROME_SYSTEM_PYTHON, MORPHODROME_READ_ACCESSIBLE};
	argv.insert(argv.end(), arguments.begin(), arguments.end());
	return run_tool(argv);
}

}

void start_accessibility_bus()
{
	run_reader({"--start"});
}

std::vector<AccessibleObject> accessible_objects(pid_t pid)
{
	std::vector<AccessibleObject> objects;
	std::istringstream lines(run_reader({std::to_string(pid)}));
	std::string line;
	while (std::getline(lines, line)) {
		std::vector<std::string> fields = split_tabs(line);
		// std::getline yields no field after a final tab, so "a\tb\tc\t" splits into three;
		// resizing fills the rest with empty strings and keeps the indexes below valid.
		fields.resize(4);
		objects.push_back(AccessibleObject{fields[0], fields[1], fields[2], fields[3]});
	}
	return objects;
}

AccessibleObject accessible_object(pid_t pid, const std::string& window, const std::string& role,
	const std::string& name)
{
	for (const AccessibleObject& object : accessible_objects(pid)) {
		if (object.window == window && object.role == role && object.name == name)
			return object;
	}
	return AccessibleObject{};
}

int text_changes(pid_t pid, double seconds)
{
	std::string out = run_reader({std::to_string(pid), "--changes", std::to_string(seconds)});
	int count = -1;
	// Output of another form gives -1, which keeps a failed reading apart from 0 changes.
	if (sscanf(out.c_str(), "inserted %d", &count) != 1)
		return -1;
	return count;
}
