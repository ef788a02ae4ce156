// How long a program takes from exec to its first face on screen: it is started, and every
// top-level window of a client (one with WM_CLASS, so not a window manager's frame) is watched
// through the DAMAGE extension; the first time such a window shows two colours or more outside
// its bottom-right 8 x 8 corner (where the clock's dragger sits), the time is printed in
// milliseconds and the program is ended.
//   first_face COMMAND [ARGS...]
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double now_ms()
{
	timespec t;
	clock_gettime(CLOCK_MONOTONIC, &t);
	return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

bool is_client_window(xcb_connection_t* c, xcb_window_t window)
{
	xcb_get_property_reply_t* reply = xcb_get_property_reply(c,
		xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), NULL);
	bool found = reply != NULL && xcb_get_property_value_length(reply) > 0;
	free(reply);
	return found;
}

// Two colours or more outside the corner: a face, not a blank or a lone dragger.
bool shows_face(xcb_connection_t* c, xcb_window_t window)
{
	xcb_get_geometry_reply_t* geometry
		= xcb_get_geometry_reply(c, xcb_get_geometry(c, window), NULL);
	if (geometry == NULL)
		return false;
	int width = geometry->width, height = geometry->height;
	free(geometry);
	if (width < 16 || height < 16)
		return false;
	xcb_get_image_reply_t* image = xcb_get_image_reply(c, xcb_get_image(c,
		XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, width, height, 0xffffffff), NULL);
	if (image == NULL)
		return false;
	bool face = false;
	if (xcb_get_image_data_length(image) >= width * height * 4) {
		const uint32_t* pixels = (const uint32_t*)xcb_get_image_data(image);
		uint32_t first = pixels[0] & 0xffffff;
		for (int y = 0; y < height && !face; y++) {
			for (int x = 0; x < width; x++) {
				if (x >= width - 8 && y >= height - 8)
					continue;
				if ((pixels[y * width + x] & 0xffffff) != first) {
					face = true;
					break;
				}
			}
		}
	}
	free(image);
	return face;
}

}  // namespace

int main(int argc, char** argv)
{
	if (argc < 2) {
		fprintf(stderr, "usage: first_face COMMAND [ARGS...]\n");
		return 2;
	}
	xcb_connection_t* c = xcb_connect(NULL, NULL);
	if (xcb_connection_has_error(c)) {
		fprintf(stderr, "first_face: cannot reach the X display\n");
		return 1;
	}
	const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
	if (damage == NULL || !damage->present) {
		fprintf(stderr, "first_face: the X server has no DAMAGE extension\n");
		return 1;
	}
	free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), NULL));
	xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
	uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
	xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
	free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), NULL));

	double started = now_ms();
	pid_t child = fork();
	if (child == 0) {
		int null = open("/dev/null", O_RDWR);
		dup2(null, 1);
		dup2(null, 2);
		execvp(argv[1], argv + 1);
		_exit(127);
	}

	std::set<xcb_window_t> candidates;
	int status = 1;
	const double deadline = started + 20000;
	while (now_ms() < deadline) {
		xcb_generic_event_t* event = xcb_poll_for_event(c);
		if (event == NULL) {
			if (xcb_connection_has_error(c))
				break;
			pollfd fd = {xcb_get_file_descriptor(c), POLLIN, 0};
			poll(&fd, 1, 5);
			if (waitpid(child, NULL, WNOHANG) == child) {
				child = -1;
				break;
			}
			continue;
		}
		std::unique_ptr<xcb_generic_event_t, decltype(&free)> owned(event, &free);
		uint8_t type = event->response_type & 0x7f;
		if (type == XCB_CREATE_NOTIFY) {
			auto* created = (xcb_create_notify_event_t*)event;
			if (created->parent == screen->root) {
				xcb_damage_damage_t id = xcb_generate_id(c);
				xcb_damage_create(c, id, created->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
			}
		} else if (type == damage->first_event + XCB_DAMAGE_NOTIFY) {
			auto* notify = (xcb_damage_notify_event_t*)event;
			// Looked at again at the next damage.
			xcb_damage_subtract(c, notify->damage, XCB_NONE, XCB_NONE);
			xcb_window_t window = notify->drawable;
			if (candidates.count(window) == 0) {
				if (!is_client_window(c, window))
					continue;
				candidates.insert(window);
			}
			if (shows_face(c, window)) {
				printf("%.1f\n", now_ms() - started);
				status = 0;
				break;
			}
		}
		xcb_flush(c);
	}
	if (child > 0) {
		kill(child, SIGTERM);
		waitpid(child, NULL, 0);
	}
	if (status != 0)
		fprintf(stderr, "first_face: no face within 20 s\n");
	return status;
}
