/* Runs a function in a forked child with its own environment, collecting what it writes. */
#ifndef RUN_IN_CHILD_H
#define RUN_IN_CHILD_H

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct ChildResult {
	int exitCode = -1;
	std::string output;
};

// The child sets the variables, sends stdout and stderr into one pipe, runs body and exits
// with its result; a signal shows as exit code 128 + signal.
ChildResult RunInChild(const std::vector<std::pair<std::string, std::string>>& environment,
	const std::function<int()>& body);

#endif
