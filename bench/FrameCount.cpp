// Counts the frames drawn on a window over a given time: the requests that the X server
// reports, through the DAMAGE extension, to have drawn on it (a put of the whole frame, or a
// copy from a server pixmap, is one). The window is the first top-level one with that name
// (WM_NAME), waited for up to 20 s.
//   frame_count NAME SECONDS
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <string>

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

// The window of that name among the root's children and theirs (a window manager's frames).
xcb_window_t find_window(xcb_connection_t* c, xcb_window_t parent, const char* name, int depth)
{
	xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, parent), NULL);
	if (tree == NULL)
		return XCB_NONE;
	xcb_window_t found = XCB_NONE;
	xcb_window_t* children = xcb_query_tree_children(tree);
	for (int i = 0; i < xcb_query_tree_children_length(tree) && found == XCB_NONE; i++) {
		if (name_of(c, children[i]) == name)
			found = children[i];
		else if (depth > 0)
			found = find_window(c, children[i], name, depth - 1);
	}
	free(tree);
	return found;
}

}  // namespace

int main(int argc, char** argv)
{
	if (argc != 3) {
		fprintf(stderr, "usage: frame_count NAME SECONDS\n");
		return 2;
	}
	const double seconds = atof(argv[2]);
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

	xcb_window_t window = XCB_NONE;
	for (double give_up = now_s() + 20; window == XCB_NONE && now_s() < give_up;) {
		window = find_window(c, root, argv[1], 1);
		if (window == XCB_NONE)
			poll(NULL, 0, 20);
	}
	if (window == XCB_NONE) {
		fprintf(stderr, "frame_count: no window named %s\n", argv[1]);
		return 1;
	}
	xcb_damage_damage_t id = xcb_generate_id(c);
	xcb_damage_create(c, id, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
	xcb_flush(c);

	long frames = 0;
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
			// One report per rectangle a request drew; the last of them has no "more" bit.
			auto* notify = (xcb_damage_notify_event_t*)event;
			if ((notify->level & 0x80) == 0)
				frames++;
		}
		free(event);
	}
	printf("%ld\n", frames);
	return 0;
}
