// Whether the application can reach a display, and which Qt platform it picks for it.
#include <Application.h>

#include "DisplayPrivate.h"

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define HAVE_XCB 1
#endif

#if __has_include(<wayland-client.h>)
#include <wayland-client.h>
#include <dlfcn.h>
#define HAVE_WAYLAND 1
#endif

#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool HasVariable(const char* name)
{
	const char* value = getenv(name);
	return value != NULL && value[0] != '\0';
}

bool IsWayland(const std::string& platform)
{
	return platform.rfind("wayland", 0) == 0;
}

// The platform Qt takes of a list "a;b" (options after a colon left out): the first whose
// display is named. Empty when there is none.
std::string PlatformTaken(const std::string& platforms)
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
				return name;
		} else if (IsWayland(name)) {
			if (HasVariable("WAYLAND_DISPLAY"))
				return name;
		} else if (!name.empty()) {
			// offscreen, minimal, vnc and the like need nothing outside.
			return name;
		}
		start = end + 1;
	}
	return std::string();
}

// The platform the application runs on, from QT_QPA_PLATFORM or else as ChooseQtPlatform
// picks it; empty when no display is named.
std::string PlatformInUse()
{
	if (HasVariable("QT_QPA_PLATFORM"))
		return PlatformTaken(getenv("QT_QPA_PLATFORM"));
	const char* chosen = BPrivate::ChooseQtPlatform();
	return chosen != NULL && strcmp(chosen, "offscreen") != 0 ? chosen : "";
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

#ifdef HAVE_WAYLAND
void QuietLog(const char*, va_list)
{
}

// As the library logs by default.
void StandardErrorLog(const char* format, va_list arguments)
{
	vfprintf(stderr, format, arguments);
}
#endif

// The calls the check makes, from the client library loaded only then: a start on X
// loads neither it nor the libraries it pulls in. Null when it cannot be loaded.
struct WaylandCalls {
	decltype(&wl_log_set_handler_client) setLogHandler;
	decltype(&wl_display_connect) connect;
	decltype(&wl_display_roundtrip) roundtrip;
	decltype(&wl_display_disconnect) disconnect;
};

const WaylandCalls* wayland_calls()
{
	static const WaylandCalls* sCalls = [] () -> const WaylandCalls* {
		// Kept loaded: the toolkit's own Wayland platform loads it next.
		void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
		if (library == NULL)
			return NULL;
		static WaylandCalls calls;
		calls.setLogHandler = reinterpret_cast<decltype(calls.setLogHandler)>(
			dlsym(library, "wl_log_set_handler_client"));
		calls.connect = reinterpret_cast<decltype(calls.connect)>(
			dlsym(library, "wl_display_connect"));
		calls.roundtrip = reinterpret_cast<decltype(calls.roundtrip)>(
			dlsym(library, "wl_display_roundtrip"));
		calls.disconnect = reinterpret_cast<decltype(calls.disconnect)>(
			dlsym(library, "wl_display_disconnect"));
		if (calls.setLogHandler == NULL || calls.connect == NULL || calls.roundtrip == NULL
				|| calls.disconnect == NULL)
			return NULL;
		return &calls;
	}();
	return sCalls;
}

// Connects to the compositor the way the toolkit will and waits for its answer to one
// request, as an X server answers a connection's setup.
bool CompositorAnswers()
{
#ifdef HAVE_WAYLAND
	// A socket the compositor handed down serves one connection: it stays for the toolkit.
	if (HasVariable("WAYLAND_SOCKET"))
		return true;
	// Without the library to ask, the toolkit says what is wrong.
	const WaylandCalls* wl = wayland_calls();
	if (wl == NULL)
		return true;
	// The library's own complaints would come before the one line the user gets.
	wl->setLogHandler(QuietLog);
	wl_display* display = wl->connect(NULL);
	bool answers = display != NULL && wl->roundtrip(display) >= 0;
	if (display != NULL)
		wl->disconnect(display);
	wl->setLogHandler(StandardErrorLog);
	return answers;
#else
	return true;
#endif
}

}  // namespace

const char* BPrivate::ChooseQtPlatform()
{
	if (HasVariable("QT_QPA_PLATFORM"))
		return BApplication::DisplayAvailable() ? NULL : "offscreen";
	// X wherever there is one, XWayland beside Wayland too, as windows go where they are
	// asked to there. Said outright: Qt's own choice would follow XDG_SESSION_TYPE.
	if (HasVariable("DISPLAY"))
		return "xcb";
	if (HasVariable("WAYLAND_DISPLAY"))
		return "wayland";
	return "offscreen";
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
		return !PlatformTaken(getenv("QT_QPA_PLATFORM")).empty();
	return HasVariable("DISPLAY") || HasVariable("WAYLAND_DISPLAY");
}

bool BApplication::DisplayIsWayland()
{
	if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
		return IsWayland(QGuiApplication::platformName().toStdString());
	return IsWayland(PlatformInUse());
}

std::string BApplication::DisplayProblem()
{
	const char* asked = getenv("QT_QPA_PLATFORM");
	std::string platform = PlatformInUse();
	if (platform.empty()) {
		if (!HasVariable("QT_QPA_PLATFORM")) {
			if (!HasVariable("DISPLAY") && !HasVariable("WAYLAND_DISPLAY"))
				return "No display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
		} else if (IsWayland(asked)) {
			// Told to use Wayland, the application would run offscreen however well X
			// answers.
			return "No Wayland display (WAYLAND_DISPLAY is not set)";
		}
		return "No X display (DISPLAY is not set)";
	}
	if (IsWayland(platform)) {
		if (!CompositorAnswers())
			return std::string("Cannot reach the Wayland display ") + getenv("WAYLAND_DISPLAY");
		return std::string();
	}
	// A platform without a screen (offscreen, minimal, vnc ...) needs no display.
	if (platform != "xcb")
		return std::string();
	const char* display = getenv("DISPLAY");
	if (!XServerAnswers(display))
		return std::string("Cannot reach the X display ") + display;
	return std::string();
}
