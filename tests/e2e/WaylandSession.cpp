/*
 * Reads windows and pixels from the compositor by running command-line tools and parsing their
 * output, and feeds input back to it. Window rectangles come from sway's tree and go on to grim,
 * whose picture is checked before it is unpacked into pixels. The virtual pointer keeps its own
 * Wayland connection while it lives; button presses and plain moves still go through sway's seat
 * commands, and only the gliding moves are sent over that connection. The pointer remembers where
 * it was last sent, so a glide continues from an earlier move.
 */
#include "WaylandSession.h"

#include <OS.h>

#include <wayland-client.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// The views of sway's tree that belong to a program, one a line: pid, x, y, width, height
// and the title, tab-separated.
const char kViewLister[] = R"(
import json, subprocess, sys
def walk(node):
    if node.get("pid"):
        r = node["rect"]
        print("%d\t%d\t%d\t%d\t%d\t%s" % (node["pid"], r["x"], r["y"], r["width"],
            r["height"], node.get("name") or ""))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.loads(subprocess.run(["swaymsg", "-t", "get_tree"], capture_output=True).stdout))
)";

// The virtual pointer protocol of wlroots' compositors, as its messages' signatures go:
// the manager's first request makes a pointer on a seat.
extern const wl_interface kVirtualPointer;
// One entry for each argument of "?on": the seat, which may be null, and the new object's
// interface.
const wl_interface* kCreateTypes[] = {&wl_seat_interface, &kVirtualPointer};
const wl_message kManagerRequests[] = {
	{"create_virtual_pointer", "?on", kCreateTypes},
	{"destroy", "", nullptr},
};
const wl_interface kPointerManager = {"zwlr_virtual_pointer_manager_v1", 1, 2,
	kManagerRequests, 0, nullptr};
// A request's place in this array is its opcode on the wire, so the order is fixed and the
// constants below index it: motion_absolute is 1, frame 4, destroy 8.
const wl_message kPointerRequests[] = {
	{"motion", "uff", nullptr},
	{"motion_absolute", "uuuuu", nullptr},
	{"button", "uuu", nullptr},
	{"axis", "uuf", nullptr},
	{"frame", "", nullptr},
	{"axis_source", "u", nullptr},
	{"axis_stop", "uu", nullptr},
	{"axis_discrete", "uufi", nullptr},
	{"destroy", "", nullptr},
};
const wl_interface kVirtualPointer = {"zwlr_virtual_pointer_v1", 1, 9, kPointerRequests, 0,
	nullptr};
constexpr uint32_t kPointerMotionAbsolute = 1;
constexpr uint32_t kPointerFrame = 4;
constexpr uint32_t kPointerDestroy = 8;

struct Globals {
	wl_seat* seat = nullptr;
	wl_proxy* manager = nullptr;
};

// Runs inside the constructor's first roundtrip, once for each global announced. The first seat is
// kept and later ones are passed over.
void on_global(void* data, wl_registry* registry, uint32_t name, const char* interface,
	uint32_t)
{
	Globals* globals = static_cast<Globals*>(data);
	if (strcmp(interface, wl_seat_interface.name) == 0 && globals->seat == nullptr)
		globals->seat = static_cast<wl_seat*>(
			wl_registry_bind(registry, name, &wl_seat_interface, 1));
	else if (strcmp(interface, kPointerManager.name) == 0)
		globals->manager = static_cast<wl_proxy*>(
			wl_registry_bind(registry, name, &kPointerManager, 1));
}

void on_global_remove(void*, wl_registry*, uint32_t)
{
}

const wl_registry_listener kRegistryListener = {on_global, on_global_remove};

}  // namespace

std::vector<View>
program_views(pid_t pid)
{
	std::vector<View> views;
	std::istringstream lines(run_tool({MORPHODROME_SYSTEM_PYTHON, "-c", kViewLister}));
	std::string line;
	while (std::getline(lines, line)) {
		View view;
		std::istringstream fields(line);
		fields >> view.pid >> view.x >> view.y >> view.width >> view.height;
		if (!fields || view.pid != pid)
			continue;
		// Extraction stops at the tab before the title. Left in place, it would become the name's
		// first character and no title would match. The rest of the line is then taken whole, as
		// titles may hold spaces.
		fields.get();
		std::getline(fields, view.name);
		views.push_back(view);
	}
	return views;
}

// Lists the windows afresh on each try; the caller's view is written only on a match.
bool
wait_for_view(pid_t pid, const char* title, View* view, milliseconds deadline)
{
	return wait_until([&] {
		for (const View& found : program_views(pid)) {
			if (found.name == title) {
				*view = found;
				return true;
			}
		}
		return false;
	}, deadline);
}

bool
sway_command(const std::string& command)
{
	int status = -1;
	std::string answer = run_tool({"swaymsg", command}, &status);
	return status == 0 && answer.find("\"success\": true") != std::string::npos;
}

bool
capture_area(int x, int y, int width, int height, Picture* picture)
{
	std::string area = std::to_string(x) + "," + std::to_string(y) + " "
		+ std::to_string(width) + "x" + std::to_string(height);
	std::string data = run_tool({"grim", "-g", area, "-t", "ppm", "-"});
	// P6, the width, the height and the largest value, each ended by one blank.
	std::istringstream header(data);
	std::string magic;
	int w = 0, h = 0, largest = 0;
	header >> magic >> w >> h >> largest;
	// Another size than the one asked for would shift each row, so it counts as a failure, and the
	// picture stays untouched.
	if (!header || magic != "P6" || largest != 255 || w != width || h != height)
		return false;
	// Exactly one blank is skipped, since a pixel byte may itself look like a blank. For "P6\n225
	// 65\n255\n" the position after 255 is 13, so the pixels start at 14 and need 225 * 65 * 3 =
	// 43875 bytes.
	size_t start = (size_t)header.tellg() + 1;
	if (data.size() < start + (size_t)w * h * 3)
		return false;
	picture->width = w;
	picture->height = h;
	picture->pixels.resize((size_t)w * h);
	const uint8_t* p = reinterpret_cast<const uint8_t*>(data.data()) + start;
	for (Rgb& pixel : picture->pixels) {
		pixel = Rgb{p[0], p[1], p[2]};
		p += 3;
	}
	return true;
}

bool
capture_view(const View& view, Picture* picture)
{
	return capture_area(view.x, view.y, view.width, view.height, picture);
}

VirtualPointer::VirtualPointer()
	:
	fDisplay(wl_display_connect(nullptr)),
	fPointer(nullptr)
{
	if (fDisplay == nullptr)
		return;
	Globals globals;
	wl_registry* registry = wl_display_get_registry(fDisplay);
	wl_registry_add_listener(registry, &kRegistryListener, &globals);
	// The globals are filled in only once this returns.
	wl_display_roundtrip(fDisplay);
	if (globals.seat != nullptr && globals.manager != nullptr) {
		fPointer = wl_proxy_marshal_constructor(globals.manager, 0, &kVirtualPointer,
			globals.seat, nullptr);
		// Once the compositor has it, the seat has a pointer.
		if (wl_display_roundtrip(fDisplay) < 0)
			fPointer = nullptr;
	}
	// Both served only to create the pointer, which outlives them. The registry goes too, before
	// the local struct its listener writes to.
	if (globals.manager != nullptr)
		wl_proxy_destroy(globals.manager);
	if (globals.seat != nullptr)
		wl_seat_destroy(globals.seat);
	wl_registry_destroy(registry);
}

VirtualPointer::~VirtualPointer()
{
	// The pointer belongs to the connection, so it has to go first.
	if (fPointer != nullptr) {
		wl_proxy_marshal(fPointer, kPointerDestroy);
		wl_proxy_destroy(fPointer);
	}
	if (fDisplay != nullptr)
		wl_display_disconnect(fDisplay);
}

void
VirtualPointer::GlideTo(int x, int y)
{
	if (fPointer == nullptr)
		return;
	const int steps = 10;
	// Multiplying before dividing makes the last step land exactly: from 221 to 41 the steps are
	// 203, 185 and so on down to 41. Each step is a motion closed by a frame, and the roundtrip
	// has the compositor handle it before the next is sent.
	for (int i = 1; i <= steps; i++) {
		uint32_t time = (uint32_t)(system_time() / 1000);
		wl_proxy_marshal(fPointer, kPointerMotionAbsolute, time,
			(uint32_t)(fX + (x - fX) * i / steps), (uint32_t)(fY + (y - fY) * i / steps),
			(uint32_t)kOutputWidth, (uint32_t)kOutputHeight);
		wl_proxy_marshal(fPointer, kPointerFrame);
		wl_display_roundtrip(fDisplay);
	}
	fX = x;
	fY = y;
}

bool
VirtualPointer::MoveTo(int x, int y)
{
	fX = x;
	fY = y;
	return sway_command("seat - cursor set " + std::to_string(x) + " " + std::to_string(y));
}

bool
VirtualPointer::Press(const char* button)
{
	return sway_command(std::string("seat - cursor press ") + button);
}

bool
VirtualPointer::Release(const char* button)
{
	return sway_command(std::string("seat - cursor release ") + button);
}

bool
VirtualPointer::Click(const char* button)
{
	return Press(button) && Release(button);
}

// The holder sleeps for 3600000 ms, one hour, which bounds how long its keyboard stays. The seat
// is then polled until it lists a keyboard.
VirtualKeyboard::VirtualKeyboard()
	:
	fHolder("wtype", {}, {"-s", "3600000", ""}),
	fValid(false)
{
	fValid = wait_until([] {
		return run_tool({"swaymsg", "-t", "get_seats"}).find("\"type\": \"keyboard\"")
			!= std::string::npos;
	}, milliseconds(20000));
}

void
VirtualKeyboard::Type(const std::vector<std::string>& keys)
{
	std::vector<std::string> command = {"wtype"};
	command.insert(command.end(), keys.begin(), keys.end());
	run_tool(command);
}
