// Frames straight to the X server: a drawing thread puts the pixels it has just drawn into a
// window's backing store to the X window itself, without the GUI thread, Qt's repaint or its
// server-side pixmap. Qt's own xcb connection carries the puts (xcb is thread-safe): on one
// connection the X server takes requests in the order they were made, so no put can be
// overtaken by older pixels Qt sends, or reach a window after Qt's request to destroy it,
// and the X server's errors, should any come, go to Qt's event loop, which only logs them.
#include "WindowPrivate.h"
#include "WindowX11Private.h"

#ifdef HAVE_XCB
#include <QPointer>
#include <QScreen>
#include <QWindow>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace BPrivate {

#ifdef HAVE_XCB

namespace {

// Every expose Qt handles, the first after mapping among them (which Qt may put off until the
// window manager has placed the window), would show Qt's copy of the window, older than the
// frames put since: the copy is painted anew from the backing store first, holding the
// backing's lock until Qt has sent it.
class ExposeRepaint : public QObject {
public:
	ExposeRepaint(std::weak_ptr<WindowLink> link, QObject* parent)
		: QObject(parent), fLink(std::move(link)) {}

	bool eventFilter(QObject* watched, QEvent* event) override
	{
		// Unmapped, the window is told it is no longer exposed: nothing is shown.
		if (event->type() != QEvent::Expose || !static_cast<QWindow*>(watched)->isExposed())
			return false;
		std::shared_ptr<WindowLink> link = fLink.lock();
		if (link == nullptr || link->Widget() == nullptr)
			return false;
		link->WhileShowing([&] {
			link->Widget()->update();
			watched->event(event);
		});
		return true;
	}

private:
	std::weak_ptr<WindowLink> fLink;
};

}  // namespace

struct DirectTarget {
	xcb_connection_t* connection;
	xcb_window_t window;
	xcb_gcontext_t gc;
	uint8_t depth;
	// The longest request the X server takes, in bytes.
	uint32_t maxRequest;
	// The rectangle's rows one after the other, as PutImage takes them; drawing threads.
	std::vector<uint32_t> rows;
	// GUI thread only.
	QPointer<QObject> exposeRepaint;
	QMetaObject::Connection screenChange;
};

namespace {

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

}  // namespace

void StartDirectPuts(const std::shared_ptr<WindowLink>& link)
{
	QWidget* widget = link->Widget();
	xcb_connection_t* c = widget != nullptr && widget->windowHandle() != nullptr
		? X11Connection() : nullptr;
	if (c == nullptr)
		return;
	// At other scales Qt draws the pixels larger.
	if (widget->devicePixelRatioF() != 1.0)
		return;
	if (link->Direct().HasTarget())
		return;
	xcb_window_t window = (xcb_window_t)widget->winId();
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
	QWindow* handle = widget->windowHandle();
	target->exposeRepaint = new ExposeRepaint(link, widget);
	handle->installEventFilter(target->exposeRepaint);
	// On a screen of another scale the window takes Qt's path again.
	std::weak_ptr<WindowLink> weak = link;
	target->screenChange = QObject::connect(handle, &QWindow::screenChanged, widget, [weak] {
		if (std::shared_ptr<WindowLink> moved = weak.lock()) {
			StopDirectPuts(moved.get(), false);
			StartDirectPuts(moved);
		}
	});
	// Puts before the window is mapped are lost, and harmless: its first expose shows all.
	link->Direct().SetTarget(target);
}

void StopDirectPuts(WindowLink* link, bool widgetGoing)
{
	std::shared_ptr<DirectTarget> target = link->Direct().TakeTarget();
	if (target == nullptr)
		return;
	// After the last put, on the same connection.
	xcb_free_gc(target->connection, target->gc);
	xcb_flush(target->connection);
	QObject::disconnect(target->screenChange);
	delete target->exposeRepaint.data();
	// Qt's copy of the window is older than the screen.
	if (!widgetGoing)
		link->RepaintNow();
}

bool DirectPuts::Put(const BBitmap* backing, const BRect* rects, size_t count)
{
	if (fQtPainting.load())
		return false;
	std::lock_guard<std::mutex> guard(fLock);
	DirectTarget* target = fTarget.get();
	if (target == nullptr || backing->ColorSpace() != B_RGB32)
		return false;
	const uint8* bits = (const uint8*)backing->Bits();
	for (size_t i = 0; i < count; i++) {
		const BRect& rect = rects[i];
		int32 left = std::max(0, RoundToPixel(rect.left));
		int32 top = std::max(0, RoundToPixel(rect.top));
		int32 right = std::min(backing->Width() - 1, RoundToPixel(rect.right));
		int32 bottom = std::min(backing->Height() - 1, RoundToPixel(rect.bottom));
		if (left > right || top > bottom)
			continue;
		const uint32_t width = (uint32_t)(right - left + 1);
		const uint32_t rowBytes = width * 4;
		if (target->maxRequest < kPutHeader + rowBytes)
			return false;
		// In bands of rows that each fit in one request.
		const int32 band = (int32)std::min<uint32_t>(
			(target->maxRequest - kPutHeader) / rowBytes, (uint32_t)(bottom - top + 1));
		target->rows.resize((size_t)width * band);
		for (int32 y = top; y <= bottom; y += band) {
			int32 rows = std::min(band, bottom - y + 1);
			for (int32 r = 0; r < rows; r++) {
				memcpy(&target->rows[(size_t)r * width],
					bits + (ptrdiff_t)(y + r) * backing->BytesPerRow() + (ptrdiff_t)left * 4,
					rowBytes);
			}
			xcb_put_image(target->connection, XCB_IMAGE_FORMAT_Z_PIXMAP, target->window,
				target->gc, (uint16_t)width, (uint16_t)rows, (int16_t)left, (int16_t)y, 0,
				target->depth, (uint32_t)rows * rowBytes,
				(const uint8_t*)target->rows.data());
		}
	}
	// One write to the X server for all of them.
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

bool DirectPuts::Put(const BBitmap*, const BRect*, size_t)
{
	return false;
}

#endif

}  // namespace BPrivate
