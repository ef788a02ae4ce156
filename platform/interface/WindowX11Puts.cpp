// Frames straight to the X server: a drawing thread puts the pixels it has just drawn into a
// window's backing store to the X window itself, without the GUI thread, Qt's repaint or its
// server-side pixmap. Qt's own xcb connection carries the puts (xcb is thread-safe): on one
// connection the X server takes requests in the order they were made, so no put can be
// overtaken by older pixels Qt sends, or reach a window after Qt's request to destroy it,
// and the X server's errors, should any come, go to Qt's event loop, which only logs them.
#include "WindowPrivate.h"

#include "GuiHandOff.h"

#if __has_include(<xcb/xcb.h>)
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#define HAVE_XCB 1
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace BPrivate {

#ifdef HAVE_XCB

struct DirectTarget {
	xcb_connection_t* connection;
	xcb_window_t window;
	xcb_gcontext_t gc;
	uint8_t depth;
	// The longest request the X server takes, in bytes.
	uint32_t maxRequest;
	// The rectangle's rows one after the other, as PutImage takes them.
	std::vector<uint32_t> rows;
};

namespace {

// A window the GUI watches for its X server's exposes; its target is the window's direct
// one once the X server has first exposed it. GUI thread only.
struct Watched {
	std::weak_ptr<WindowLink> link;
	std::shared_ptr<DirectTarget> target;
	// Exposed since the last of a series of exposes.
	QRegion exposed;
	QMetaObject::Connection screenChange;
};

std::map<xcb_window_t, Watched>& watched()
{
	static std::map<xcb_window_t, Watched> sWatched;
	return sWatched;
}

// PutImage's own bytes, with a big request's longer length.
constexpr uint32_t kPutHeader = 28;

// The depth of the window's visual when its pixels are the backing store's as they are:
// TrueColor with 8 bits of red, green and blue, 32 bits a pixel, least significant byte
// first. 0 for any other.
uint8_t direct_depth(xcb_connection_t* c, xcb_window_t window)
{
	xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(c,
		xcb_get_window_attributes(c, window), NULL);
	if (attributes == NULL)
		return 0;
	xcb_visualid_t visual = attributes->visual;
	free(attributes);
	const xcb_setup_t* setup = xcb_get_setup(c);
	if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
		return 0;
	uint8_t depth = 0;
	for (auto s = xcb_setup_roots_iterator(setup); s.rem && depth == 0; xcb_screen_next(&s)) {
		for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem && depth == 0;
				xcb_depth_next(&d)) {
			for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
				const xcb_visualtype_t* type = v.data;
				if (type->visual_id != visual)
					continue;
				if (type->_class == XCB_VISUAL_CLASS_TRUE_COLOR && type->red_mask == 0xff0000
					&& type->green_mask == 0xff00 && type->blue_mask == 0xff)
					depth = d.data->depth;
				break;
			}
		}
	}
	if (depth == 0)
		return 0;
	for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
		if (f.data->depth == depth)
			return f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32 ? depth : 0;
	}
	return 0;
}

void activate(xcb_window_t window, const std::shared_ptr<WindowLink>& link)
{
	auto it = watched().find(window);
	if (it == watched().end() || it->second.link.lock() != link)
		return;
	std::lock_guard<std::mutex> guard(link->directLock);
	link->direct = it->second.target;
}

bool is_direct(WindowLink* link)
{
	std::lock_guard<std::mutex> guard(link->directLock);
	return link->direct != nullptr;
}

// The X server's exposes and unmaps of watched windows, before Qt sees them.
class ExposeFilter : public QAbstractNativeEventFilter {
public:
	bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
	{
		if (type != "xcb_generic_event_t")
			return false;
		auto* event = static_cast<xcb_generic_event_t*>(message);
		switch (event->response_type & 0x7f) {
			case XCB_EXPOSE:
				return Exposed(reinterpret_cast<xcb_expose_event_t*>(event));
			case XCB_UNMAP_NOTIFY:
				Unmapped(reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window);
				return false;
			default:
				return false;
		}
	}

private:
	static bool Exposed(const xcb_expose_event_t* event)
	{
		auto it = watched().find(event->window);
		if (it == watched().end())
			return false;
		std::shared_ptr<WindowLink> link = it->second.link.lock();
		if (link == nullptr)
			return false;
		if (!is_direct(link.get())) {
			// Qt shows its copy of the window for this expose, a mapping's included; frames
			// go straight to the X server only once that is sent, not to be covered by it.
			xcb_window_t window = event->window;
			PostToGui([window, link] { activate(window, link); });
			return false;
		}
		// Qt's copy is older than the screen: the exposed part is painted anew from the
		// backing store, and Qt does not show its copy.
		it->second.exposed += QRect(event->x, event->y, event->width, event->height);
		if (event->count == 0) {
			QRect area = it->second.exposed.boundingRect();
			it->second.exposed = QRegion();
			link->RepaintNow(area);
		}
		return true;
	}

	static void Unmapped(xcb_window_t window)
	{
		auto it = watched().find(window);
		if (it == watched().end())
			return;
		std::shared_ptr<WindowLink> link = it->second.link.lock();
		if (link == nullptr)
			return;
		bool was;
		{
			std::lock_guard<std::mutex> guard(link->directLock);
			was = link->direct != nullptr;
			link->direct.reset();
		}
		// Mapped again, the window shows Qt's copy first.
		if (was)
			link->RepaintNow();
	}
};

ExposeFilter sExposeFilter;

}  // namespace

void StartDirectPuts(const std::shared_ptr<WindowLink>& link)
{
	QWidget* widget = link->widget;
	if (widget == nullptr || QGuiApplication::platformName() != QLatin1String("xcb"))
		return;
	auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
	if (x11 == nullptr || x11->connection() == nullptr)
		return;
	// At other scales Qt draws the pixels larger.
	if (widget->devicePixelRatioF() != 1.0 || widget->windowHandle() == nullptr)
		return;
	xcb_connection_t* c = x11->connection();
	xcb_window_t window = (xcb_window_t)widget->winId();
	if (watched().count(window) != 0)
		return;
	uint8_t depth = direct_depth(c, window);
	if (depth == 0)
		return;

	auto target = std::make_shared<DirectTarget>();
	target->connection = c;
	target->window = window;
	target->depth = depth;
	target->maxRequest = xcb_get_maximum_request_length(c) * 4;
	target->gc = xcb_generate_id(c);
	uint32_t noExposures = 0;
	xcb_create_gc(c, target->gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
	xcb_flush(c);

	Watched& entry = watched()[window];
	entry.link = link;
	entry.target = target;
	// On a screen of another scale the window takes Qt's path again.
	std::weak_ptr<WindowLink> weak = link;
	entry.screenChange = QObject::connect(widget->windowHandle(), &QWindow::screenChanged,
		widget, [weak] {
			if (std::shared_ptr<WindowLink> moved = weak.lock()) {
				StopDirectPuts(moved.get(), false);
				StartDirectPuts(moved);
			}
		});
	// Installing again does nothing; the filter is the application's.
	QCoreApplication::instance()->installNativeEventFilter(&sExposeFilter);
}

void StopDirectPuts(WindowLink* link, bool widgetGoing)
{
	auto it = std::find_if(watched().begin(), watched().end(),
		[link](const auto& entry) { return entry.second.link.lock().get() == link; });
	if (it == watched().end())
		return;
	bool was;
	{
		std::lock_guard<std::mutex> guard(link->directLock);
		was = link->direct != nullptr;
		link->direct.reset();
	}
	// After the last put, on the same connection.
	DirectTarget& target = *it->second.target;
	xcb_free_gc(target.connection, target.gc);
	xcb_flush(target.connection);
	QObject::disconnect(it->second.screenChange);
	watched().erase(it);
	if (was && !widgetGoing)
		link->RepaintNow();
}

bool PutDirect(WindowLink* link, const BBitmap* backing, BRect rect)
{
	if (link->qtPainting.load())
		return false;
	std::lock_guard<std::mutex> guard(link->directLock);
	DirectTarget* target = link->direct.get();
	if (target == nullptr || backing->ColorSpace() != B_RGB32)
		return false;
	int32 left = std::max(0, RoundToPixel(rect.left));
	int32 top = std::max(0, RoundToPixel(rect.top));
	int32 right = std::min(backing->Width() - 1, RoundToPixel(rect.right));
	int32 bottom = std::min(backing->Height() - 1, RoundToPixel(rect.bottom));
	if (left > right || top > bottom)
		return true;
	const uint32_t width = (uint32_t)(right - left + 1);
	const uint32_t rowBytes = width * 4;
	if (target->maxRequest < kPutHeader + rowBytes)
		return false;
	// In bands of rows that each fit in one request.
	const int32 band = (int32)std::min<uint32_t>((target->maxRequest - kPutHeader) / rowBytes,
		(uint32_t)(bottom - top + 1));
	target->rows.resize((size_t)width * band);
	const uint8* bits = (const uint8*)backing->Bits();
	for (int32 y = top; y <= bottom; y += band) {
		int32 rows = std::min(band, bottom - y + 1);
		for (int32 r = 0; r < rows; r++) {
			memcpy(&target->rows[(size_t)r * width],
				bits + (ptrdiff_t)(y + r) * backing->BytesPerRow() + (ptrdiff_t)left * 4,
				rowBytes);
		}
		xcb_put_image(target->connection, XCB_IMAGE_FORMAT_Z_PIXMAP, target->window,
			target->gc, (uint16_t)width, (uint16_t)rows, (int16_t)left, (int16_t)y, 0,
			target->depth, (uint32_t)rows * rowBytes, (const uint8_t*)target->rows.data());
	}
	xcb_flush(target->connection);
	return true;
}

#else

struct DirectTarget {
};

void StartDirectPuts(const std::shared_ptr<WindowLink>&)
{
}

void StopDirectPuts(WindowLink*, bool)
{
}

bool PutDirect(WindowLink*, const BBitmap*, BRect)
{
	return false;
}

#endif

}  // namespace BPrivate
