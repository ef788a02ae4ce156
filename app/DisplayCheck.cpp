#include "DisplayCheck.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace {

const char kWithoutDisplay[] =
	"the clock needs a desktop. build/morphodrome-face renders the face to a PNG without one.";

bool
is_set(const char* name)
{
	const char* value = getenv(name);
	return value != NULL && value[0] != '\0';
}

// Tries the X server the way the toolkit will, through the library it uses for it. The
// library is opened at run time so that the program needs no X headers to build.
bool
x_server_answers(const char* display)
{
	void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
	if (xcb == NULL)
		return true;	// let the toolkit say what is wrong
	using Connect = void* (*)(const char*, int*);
	using HasError = int (*)(void*);
	using Disconnect = void (*)(void*);
	auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
	auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
	auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
	bool answers = true;
	if (connect != NULL && hasError != NULL && disconnect != NULL) {
		void* connection = connect(display, NULL);
		answers = connection != NULL && hasError(connection) == 0;
		if (connection != NULL)
			disconnect(connection);
	}
	dlclose(xcb);
	return answers;
}

}

std::string
display_problem()
{
	// A platform without a screen (offscreen, minimal, vnc ...) needs no display.
	const char* platform = getenv("QT_QPA_PLATFORM");
	if (platform != NULL && platform[0] != '\0' && strncmp(platform, "xcb", 3) != 0
		&& strncmp(platform, "wayland", 7) != 0)
		return std::string();
	bool wantsX = platform != NULL && strncmp(platform, "xcb", 3) == 0;
	if (!wantsX && is_set("WAYLAND_DISPLAY"))
		return std::string();
	if (!is_set("DISPLAY"))
		return std::string("No X display (DISPLAY is not set): ") + kWithoutDisplay;
	const char* display = getenv("DISPLAY");
	if (!x_server_answers(display))
		return std::string("Cannot reach the X display ") + display + ": " + kWithoutDisplay;
	return std::string();
}
