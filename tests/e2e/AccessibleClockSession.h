// A clock session whose programs join the accessibility bus as they would under a screen
// reader: the bus comes up first, and the programs run with the bridge always on.
#ifndef ACCESSIBLE_CLOCK_SESSION_H
#define ACCESSIBLE_CLOCK_SESSION_H

#include "ClockSession.h"
#include "ScreenReader.h"

class AccessibleClockSession : public ClockSession {
protected:
	void SetUp() override
	{
		ClockSession::SetUp();
		start_accessibility_bus();
	}

	std::map<std::string, std::string> Environment() const
	{
		std::map<std::string, std::string> env = ClockSession::Environment();
		env[kAccessibilityAlwaysOn] = "1";
		return env;
	}
};

#endif
