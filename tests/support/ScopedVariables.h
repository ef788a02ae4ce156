/* Environment variables set for one scope (a NULL value unsets one), and put back as they
   were when it ends. */
#ifndef TEST_SCOPED_VARIABLES_H
#define TEST_SCOPED_VARIABLES_H

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ScopedVariables {
public:
	ScopedVariables(std::initializer_list<std::pair<const char*, const char*>> values)
	{
		for (auto& [name, value] : values) {
			/* The old value is copied into a string before the change, since getenv's pointer may
			   not outlive the setenv or unsetenv below. An unset variable is kept as nullopt,
			   which tells it apart from an empty one. */
			const char* old = getenv(name);
			fSaved.emplace_back(name,
				old != nullptr ? std::optional<std::string>(old) : std::nullopt);
			if (value != nullptr)
				setenv(name, value, 1);
			else
				unsetenv(name);
		}
	}
	ScopedVariables(const char* name, const char* value)
		: ScopedVariables({{name, value}})
	{
	}
	~ScopedVariables()
	{
		/* Undone in reverse, so that a name listed twice ends at its first saved value: with A=1
		   outside and {A,2}, {A,3} given, A goes back to 2 and then to 1. */
		for (auto it = fSaved.rbegin(); it != fSaved.rend(); ++it) {
			if (it->second)
				setenv(it->first.c_str(), it->second->c_str(), 1);
			else
				unsetenv(it->first.c_str());
		}
	}
	ScopedVariables(const ScopedVariables&) = delete;
	ScopedVariables& operator=(const ScopedVariables&) = delete;

private:
	std::vector<std::pair<std::string, std::optional<std::string>>> fSaved;
};

#endif
