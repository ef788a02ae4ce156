// Counts the frames shown on windows over a given time, as the X server sees them: the
// DAMAGE extension reports every request that drew on a window (a put, a copy from a server
// pixmap), with the server's time. A frame is shown when it stays: drawing on the same part
// of a window that follows within the gap (17 ms, a refresh of a 60 Hz screen) replaces it
// before it can be seen, so a burst of such drawing counts as one shown frame. Puts are the
// requests themselves.
//
// The windows are every top-level one with that name (WM_NAME), the first waited for up to
// 20 s; with --cell, each window is cut into cells of that size from its left-top (the
// replicants of a shelf laid out side by side), and each cell counts on its own.
//   frame_count [--cell WIDTH HEIGHT] [--gap MS] NAME SECONDS
// prints "PARTS PUTS SHOWN": the windows (or the cells drawn on), and the puts and shown
// frames of all of them together.
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <poll.h>
#include <string>
#include <tuple>
#include <vector>

namespace {

double now_s()
{
	timespec t;
	clock_gettime(CLOCK_MONOTONIC, &t);
	return t.tv_sec + t.tv_nsec / 1e9;
}

std::string name_of(xcb_connection_t* c, xcb_window_t window)
{
	xcb_get_property_reply_t* reply = xcb_get_property_reply(c,
		xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
		NULL);
	std::string name;
	if (reply != NULL)
		name.assign((const char*)xcb_get_property_value(reply),
			xcb_get_property_value_length(reply));
	free(reply);
	return name;
}

// The windows of that name among the root's children and theirs (a window manager's frames).
void find_windows(xcb_connection_t* c, xcb_window_t parent, const char* name, int depth,
	std::vector<xcb_window_t>* found)
{
	xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, parent), NULL);
	if (tree == NULL)
		return;
	xcb_window_t* children = xcb_query_tree_children(tree);
	for (int i = 0; i < xcb_query_tree_children_length(tree); i++) {
		if (name_of(c, children[i]) == name)
			found->push_back(children[i]);
		else if (depth > 0)
			find_windows(c, children[i], name, depth - 1, found);
	}
	free(tree);
}

// What one part of a window has seen: its puts, and its shown frames but the last, which is
// shown if nothing follows within the gap.
struct Part {
	long puts = 0;
	long shown = 0;
	bool drawn = false;
	uint32_t last = 0;
};

}  // namespace

int main(int argc, char** argv)
{
	int cellWidth = 0;
	int cellHeight = 0;
	uint32_t gap = 17;
	int arg = 1;
	for (; arg < argc && strncmp(argv[arg], "--", 2) == 0; arg++) {
		if (strcmp(argv[arg], "--cell") == 0 && arg + 2 < argc) {
			cellWidth = atoi(argv[++arg]);
			cellHeight = atoi(argv[++arg]);
		} else if (strcmp(argv[arg], "--gap") == 0 && arg + 1 < argc) {
			gap = (uint32_t)atoi(argv[++arg]);
		} else {
			break;
		}
	}
	if (argc - arg != 2 || (cellWidth != 0 && (cellWidth <= 0 || cellHeight <= 0))) {
		fprintf(stderr, "usage: frame_count [--cell WIDTH HEIGHT] [--gap MS] NAME SECONDS\n");
		return 2;
	}
	const char* name = argv[arg];
	const double seconds = atof(argv[arg + 1]);
	xcb_connection_t* c = xcb_connect(NULL, NULL);
	if (xcb_connection_has_error(c)) {
		fprintf(stderr, "frame_count: cannot reach the X display\n");
		return 1;
	}
	const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
	if (damage == NULL || !damage->present) {
		fprintf(stderr, "frame_count: the X server has no DAMAGE extension\n");
		return 1;
	}
	free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), NULL));
	xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;

	std::vector<xcb_window_t> windows;
	for (double give_up = now_s() + 20; windows.empty() && now_s() < give_up;) {
		find_windows(c, root, name, 1, &windows);
		if (windows.empty())
			poll(NULL, 0, 20);
	}
	if (windows.empty()) {
		fprintf(stderr, "frame_count: no window named %s\n", name);
		return 1;
	}
	for (xcb_window_t window : windows) {
		xcb_damage_create(c, xcb_generate_id(c), window,
			XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
	}
	xcb_flush(c);

	std::map<std::tuple<xcb_window_t, int, int>, Part> parts;
	auto drawn = [&](xcb_window_t window, int column, int row, uint32_t time, bool request) {
		Part& part = parts[{window, column, row}];
		if (request)
			part.puts++;
		if (part.drawn && time - part.last >= gap)
			part.shown++;
		part.drawn = true;
		part.last = time;
	};
	const double end = now_s() + seconds;
	while (now_s() < end) {
		xcb_generic_event_t* event = xcb_poll_for_event(c);
		if (event == NULL) {
			if (xcb_connection_has_error(c))
				break;
			pollfd fd = {xcb_get_file_descriptor(c), POLLIN, 0};
			poll(&fd, 1, (int)((end - now_s()) * 1000) + 1);
			continue;
		}
		if ((event->response_type & 0x7f) == damage->first_event + XCB_DAMAGE_NOTIFY) {
			auto* notify = (xcb_damage_notify_event_t*)event;
			// One report per rectangle a request drew; the last of them has no "more" bit.
			bool request = (notify->level & 0x80) == 0;
			const xcb_rectangle_t& area = notify->area;
			if (cellWidth == 0) {
				drawn(notify->drawable, 0, 0, notify->timestamp, request);
			} else if (area.width > 0 && area.height > 0) {
				for (int row = area.y / cellHeight;
						row <= (area.y + area.height - 1) / cellHeight; row++) {
					for (int column = area.x / cellWidth;
							column <= (area.x + area.width - 1) / cellWidth; column++)
						drawn(notify->drawable, column, row, notify->timestamp, request);
				}
			}
		}
		free(event);
	}
	long puts = 0;
	long shown = 0;
	for (const auto& [key, part] : parts) {
		puts += part.puts;
		shown += part.shown + (part.drawn ? 1 : 0);
	}
	printf("%zu %ld %ld\n", cellWidth == 0 ? windows.size() : parts.size(), puts, shown);
	return 0;
}
