// The floor of the clock's job: a 225 x 65 face put whole to its window ten times a second,
// from one thread sleeping to absolute 100 ms deadlines, with raw xcb and nothing else. What
// the clock costs is measured against this (bench/clock-cpu.sh).
//   floor_clock
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

constexpr int kWidth = 225;
constexpr int kHeight = 65;
constexpr long kPeriodNs = 100000000;

void add_ns(timespec* t, long ns)
{
	t->tv_nsec += ns;
	while (t->tv_nsec >= 1000000000) {
		t->tv_nsec -= 1000000000;
		t->tv_sec++;
	}
}

// A face that moves: eight cells whose ink slides one column a tick.
void paint(std::vector<uint32_t>& pixels, int tick)
{
	for (int y = 0; y < kHeight; y++) {
		for (int x = 0; x < kWidth; x++) {
			bool ink = y > 4 && y < 60 && ((x + tick) % 28) < 6 && x < 224;
			pixels[y * kWidth + x] = ink ? 0xff00ff00u : 0xff000000u;
		}
	}
}

}  // namespace

int main()
{
	xcb_connection_t* c = xcb_connect(NULL, NULL);
	if (xcb_connection_has_error(c)) {
		fprintf(stderr, "floor_clock: cannot reach the X display\n");
		return 1;
	}
	xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
	if (screen->root_depth != 24) {
		fprintf(stderr, "floor_clock: needs a 24-bit screen\n");
		return 1;
	}
	xcb_window_t window = xcb_generate_id(c);
	uint32_t values[] = {screen->black_pixel, XCB_EVENT_MASK_EXPOSURE};
	xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, kWidth, kHeight, 0,
		XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
		values);
	const char title[] = "floor";
	xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
		sizeof(title) - 1, title);
	const char wmClass[] = "floor\0Floor";
	xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
		sizeof(wmClass), wmClass);
	xcb_gcontext_t gc = xcb_generate_id(c);
	uint32_t noExposures = 0;
	xcb_create_gc(c, gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
	xcb_map_window(c, window);
	xcb_flush(c);

	// The first face goes out when the window can show it.
	for (;;) {
		xcb_generic_event_t* event = xcb_wait_for_event(c);
		if (event == NULL)
			return 1;
		bool exposed = (event->response_type & 0x7f) == XCB_EXPOSE;
		free(event);
		if (exposed)
			break;
	}

	std::vector<uint32_t> pixels(kWidth * kHeight);
	timespec deadline;
	clock_gettime(CLOCK_MONOTONIC, &deadline);
	for (int tick = 0;; tick++) {
		// Exposes are answered by the next put, which covers the whole window.
		while (xcb_generic_event_t* event = xcb_poll_for_event(c))
			free(event);
		if (xcb_connection_has_error(c))
			return 0;
		paint(pixels, tick);
		xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, kWidth, kHeight, 0, 0, 0, 24,
			(uint32_t)(pixels.size() * 4), (const uint8_t*)pixels.data());
		xcb_flush(c);
		add_ns(&deadline, kPeriodNs);
		while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, NULL) != 0) {
		}
	}
}
