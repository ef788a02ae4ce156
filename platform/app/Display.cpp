// Whether the application can reach a display, and which Qt platform it picks for it.
#include <Application.h>

#include "DisplayPrivate.h"

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define HAVE_XCB 1
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool HasVariable(const char* name)
{
	const char* value = getenv(name);
	return value != NULL && value[0] != '\0';
}

// Qt names several platforms at once as "a;b".
bool PlatformAvailable(const std::string& platforms)
{
	size_t start = 0;
	while (start <= platforms.size()) {
		size_t end = platforms.find(';', start);
		if (end == std::string::npos)
			end = platforms.size();
		std::string name = platforms.substr(start, end - start);
		name = name.substr(0, name.find(':'));
		if (name == "xcb") {
			if (HasVariable("DISPLAY"))
				return true;
		} else if (name.rfind("wayland", 0) == 0) {
			if (HasVariable("WAYLAND_DISPLAY"))
				return true;
		} else if (!name.empty()) {
			// offscreen, minimal, vnc and the like need nothing outside.
			return true;
		}
		start = end + 1;
	}
	return false;
}

// Tries the X server the way the toolkit will. Without the library to ask, the toolkit
// says what is wrong.
bool XServerAnswers(const char* display)
{
#ifdef HAVE_XCB
	xcb_connection_t* connection = xcb_connect(display, NULL);
	bool answers = connection != NULL && xcb_connection_has_error(connection) == 0;
	if (connection != NULL)
		xcb_disconnect(connection);
	return answers;
#else
	(void)display;
	return true;
#endif
}

}  // namespace

const char* BPrivate::ChooseQtPlatform()
{
	if (HasVariable("QT_QPA_PLATFORM"))
		return BApplication::DisplayAvailable() ? NULL : "offscreen";
	// Wayland lets no client place its windows; XWayland does.
	if (HasVariable("WAYLAND_DISPLAY") && HasVariable("DISPLAY"))
		return "xcb";
	if (!HasVariable("WAYLAND_DISPLAY") && !HasVariable("DISPLAY"))
		return "offscreen";
	return NULL;
}

std::string BPrivate::WholeScaleFactor(const char* value)
{
	if (value == NULL || value[0] == '\0')
		return std::string();
	char* end;
	double factor = strtod(value, &end);
	// What Qt would not read either stays for Qt to refuse.
	if (end == value || *end != '\0' || !(factor > 0))
		return std::string();
	double whole = std::max(1.0, std::floor(factor + 0.5));
	if (whole == factor)
		return std::string();
	return std::to_string((int)whole);
}

bool BApplication::DisplayAvailable()
{
	if (HasVariable("QT_QPA_PLATFORM"))
		return PlatformAvailable(getenv("QT_QPA_PLATFORM"));
	return HasVariable("DISPLAY") || HasVariable("WAYLAND_DISPLAY");
}

std::string BApplication::DisplayProblem()
{
	// A platform without a screen (offscreen, minimal, vnc ...) needs no display.
	const char* platform = getenv("QT_QPA_PLATFORM");
	if (platform != NULL && platform[0] != '\0' && strncmp(platform, "xcb", 3) != 0
		&& strncmp(platform, "wayland", 7) != 0)
		return std::string();
	bool wantsX = platform != NULL && strncmp(platform, "xcb", 3) == 0;
	if (!wantsX && HasVariable("WAYLAND_DISPLAY"))
		return std::string();
	// Told to use Wayland, the application would run offscreen however well X answers.
	if (!wantsX && platform != NULL && platform[0] != '\0' && !PlatformAvailable(platform))
		return "No Wayland display (WAYLAND_DISPLAY is not set)";
	if (!HasVariable("DISPLAY"))
		return "No X display (DISPLAY is not set)";
	const char* display = getenv("DISPLAY");
	if (!XServerAnswers(display))
		return std::string("Cannot reach the X display ") + display;
	return std::string();
}
