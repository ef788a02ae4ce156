// The desktop's background picture on X11: the pixmap that wallpaper setters publish on the
// root window (_XROOTPMAP_ID, or the older ESETROOT_PMAP_ID), read through Qt's own
// connection on the GUI thread, and the root's property changes that say another one was
// set. The GUI thread keeps a copy of what it read last, which other threads crop without
// waiting for it: a window's thread may ask while drawing, when the GUI may be waiting for
// that window's pixels. A setter frees the pixmap it replaces, at any time: every request
// that names it takes its error in the reply, so none reaches Qt's event loop.
#include "DesktopBackgroundPrivate.h"
#include "GuiHandOff.h"
#include "WindowPrivate.h"
#include "WindowX11Private.h"

#include <Bitmap.h>

#include <QGuiApplication>
#include <QScreen>

#ifdef HAVE_XCB
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace BPrivate {

#ifdef HAVE_XCB

namespace {

const char* const kPictureAtoms[] = {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"};
// The most bytes read by one request: a setter's pixmap can be larger than any screen.
constexpr uint32_t kBandBytes = 8u << 20;
// A larger pixmap or frame is refused rather than allocated.
constexpr int64_t kMostPixels = (int64_t)1 << 26;

const xcb_screen_t* RootScreen(xcb_connection_t* c)
{
	return xcb_setup_roots_iterator(xcb_get_setup(c)).data;
}

// The pixmap the root names under the first of the atoms that names one, or none.
xcb_pixmap_t PublishedPixmap(xcb_connection_t* c, xcb_window_t root)
{
	for (const char* name : kPictureAtoms) {
		xcb_atom_t atom = X11Atom(c, name);
		if (atom == XCB_ATOM_NONE)
			continue;
		xcb_get_property_reply_t* reply = xcb_get_property_reply(c,
			xcb_get_property(c, 0, root, atom, XCB_ATOM_PIXMAP, 0, 1), NULL);
		xcb_pixmap_t pixmap = XCB_NONE;
		if (reply != NULL && reply->type == XCB_ATOM_PIXMAP && reply->format == 32
			&& xcb_get_property_value_length(reply) >= 4)
			memcpy(&pixmap, xcb_get_property_value(reply), 4);
		free(reply);
		if (pixmap != XCB_NONE)
			return pixmap;
	}
	return XCB_NONE;
}

// How a pixel of a depth is laid out, by the colour visual of that depth (the root's when it
// has that depth) and the server's format for it.
struct PixelLayout {
	uint32_t masks[3];
	int bitsPerPixel;
	int scanlinePad;
	bool lsbFirst;
};

bool LayoutOf(xcb_connection_t* c, const xcb_screen_t* screen, uint8_t depth,
	PixelLayout* layout)
{
	const xcb_visualtype_t* visual = NULL;
	for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
		if (d.data->depth != depth)
			continue;
		for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
			if (v.data->_class != XCB_VISUAL_CLASS_TRUE_COLOR
				&& v.data->_class != XCB_VISUAL_CLASS_DIRECT_COLOR)
				continue;
			if (visual == NULL || v.data->visual_id == screen->root_visual)
				visual = v.data;
		}
	}
	if (visual == NULL || visual->red_mask == 0 || visual->green_mask == 0
		|| visual->blue_mask == 0)
		return false;
	const xcb_setup_t* setup = xcb_get_setup(c);
	for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
		if (f.data->depth != depth)
			continue;
		int bits = f.data->bits_per_pixel;
		if (bits != 16 && bits != 24 && bits != 32)
			return false;
		*layout = PixelLayout{{visual->red_mask, visual->green_mask, visual->blue_mask}, bits,
			f.data->scanline_pad, setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST};
		return layout->scanlinePad % 8 == 0 && layout->scanlinePad > 0;
	}
	return false;
}

// One channel of a pixel, brought to 8 bits.
uint8 Channel(uint32_t pixel, uint32_t mask)
{
	int shift = __builtin_ctz(mask);
	int bits = __builtin_popcount(mask);
	uint32_t value = (pixel & mask) >> shift;
	if (bits >= 8)
		return (uint8)(value >> (bits - 8));
	return (uint8)(value * 255 / ((1u << bits) - 1));
}

// A pixmap's pixels, as 0xAARRGGBB rows.
struct Pixels {
	int32_t width = 0, height = 0;
	std::vector<uint32_t> rows;

	uint32_t At(int32_t x, int32_t y) const { return rows[(size_t)y * width + x]; }
};

status_t ReadPixels(xcb_connection_t* c, xcb_pixmap_t pixmap, const PixelLayout& layout,
	Pixels* pixels)
{
	const int bytes = layout.bitsPerPixel / 8;
	const uint32_t stride = ((uint32_t)pixels->width * layout.bitsPerPixel
		+ layout.scanlinePad - 1) / layout.scanlinePad * layout.scanlinePad / 8;
	const int32_t band = (int32_t)std::max<uint32_t>(1, kBandBytes / stride);
	pixels->rows.resize((size_t)pixels->width * pixels->height);
	for (int32_t y = 0; y < pixels->height; y += band) {
		int32_t rows = std::min(band, pixels->height - y);
		xcb_generic_error_t* error = NULL;
		xcb_get_image_reply_t* image = xcb_get_image_reply(c, xcb_get_image(c,
			XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 0, (int16_t)y, (uint16_t)pixels->width,
			(uint16_t)rows, ~0u),
			&error);
		free(error);
		if (image == NULL)
			return B_NAME_NOT_FOUND;
		const uint8_t* data = xcb_get_image_data(image);
		if ((uint32_t)xcb_get_image_data_length(image) < stride * (uint32_t)rows) {
			free(image);
			return B_NAME_NOT_FOUND;
		}
		for (int32_t r = 0; r < rows; r++) {
			const uint8_t* in = data + (size_t)r * stride;
			uint32_t* out = &pixels->rows[(size_t)(y + r) * pixels->width];
			for (int32_t x = 0; x < pixels->width; x++, in += bytes) {
				uint32_t value = 0;
				for (int b = 0; b < bytes; b++) {
					int at = layout.lsbFirst ? b : bytes - 1 - b;
					value |= (uint32_t)in[at] << (8 * b);
				}
				out[x] = 0xff000000u | (uint32_t)Channel(value, layout.masks[0]) << 16
					| (uint32_t)Channel(value, layout.masks[1]) << 8
					| Channel(value, layout.masks[2]);
			}
		}
		free(image);
	}
	return B_OK;
}

int32_t Wrap(int64_t value, int32_t size)
{
	int64_t wrapped = value % size;
	return (int32_t)(wrapped < 0 ? wrapped + size : wrapped);
}

// What the GUI thread read: the whole pixmap, or why there is none, with the screens' places
// and scales of that moment (Qt's coordinates are X's times the scale).
struct Picture {
	struct Screen {
		QRect geometry;
		double scale;
	};

	status_t status = B_NAME_NOT_FOUND;
	Pixels pixels;
	std::vector<Screen> screens;
};

// GUI thread.
std::shared_ptr<const Picture> ReadPicture(xcb_connection_t* c)
{
	auto picture = std::make_shared<Picture>();
	for (QScreen* screen : QGuiApplication::screens())
		picture->screens.push_back(Picture::Screen{screen->geometry(), screen->devicePixelRatio()});
	const xcb_screen_t* screen = RootScreen(c);
	xcb_pixmap_t pixmap = PublishedPixmap(c, screen->root);
	if (pixmap == XCB_NONE)
		return picture;
	xcb_generic_error_t* error = NULL;
	xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c,
		xcb_get_geometry(c, pixmap), &error);
	free(error);
	if (geometry == NULL)
		return picture;
	Pixels& pixels = picture->pixels;
	pixels.width = geometry->width;
	pixels.height = geometry->height;
	const uint8_t depth = geometry->depth;
	free(geometry);
	PixelLayout layout;
	if (pixels.width == 0 || pixels.height == 0
		|| (int64_t)pixels.width * pixels.height > kMostPixels
		|| !LayoutOf(c, screen, depth, &layout)) {
		picture->status = B_UNSUPPORTED;
		return picture;
	}
	picture->status = ReadPixels(c, pixmap, layout, &pixels);
	if (picture->status != B_OK)
		pixels.rows.clear();
	return picture;
}

std::mutex sPictureLock;
// Under sPictureLock: the picture while a watch keeps it current, else NULL.
std::shared_ptr<const Picture> sPicture;

// The changes of the root's picture properties, for as long as Qt's application lasts: the
// picture is read again, then the watchers are told.
class PictureWatch : public QObject, public QAbstractNativeEventFilter {
public:
	PictureWatch(xcb_connection_t* c, void (*changed)())
		: QObject(QCoreApplication::instance()), fConnection(c), fChanged(changed),
		  fRoot(RootScreen(c)->root), fPending(false)
	{
		for (int i = 0; i < 2; i++)
			fAtoms[i] = X11Atom(c, kPictureAtoms[i]);
		// Qt asks for the root's property changes itself; kept so should that change.
		xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(c,
			xcb_get_window_attributes(c, fRoot), NULL);
		if (attributes != NULL
			&& (attributes->your_event_mask & XCB_EVENT_MASK_PROPERTY_CHANGE) == 0) {
			uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
			xcb_change_window_attributes(c, fRoot, XCB_CW_EVENT_MASK, &mask);
			xcb_flush(c);
		}
		free(attributes);
		QCoreApplication::instance()->installNativeEventFilter(this);
	}

	~PictureWatch() override
	{
		std::lock_guard<std::mutex> guard(sPictureLock);
		sPicture = nullptr;
	}

	void Refresh()
	{
		std::shared_ptr<const Picture> picture = ReadPicture(fConnection);
		std::lock_guard<std::mutex> guard(sPictureLock);
		sPicture = std::move(picture);
	}

	bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
	{
		if (type != "xcb_generic_event_t")
			return false;
		auto* event = static_cast<xcb_generic_event_t*>(message);
		if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
			return false;
		auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
		if (notify->window != fRoot
			|| (notify->atom != fAtoms[0] && notify->atom != fAtoms[1]))
			return false;
		// A setter changes both properties at once: one reading, once Qt has handled the
		// events that came with them.
		if (!fPending) {
			fPending = true;
			QPointer<PictureWatch> self(this);
			PostToGui([self] {
				if (!self)
					return;
				self->fPending = false;
				self->Refresh();
				self->fChanged();
			});
		}
		return false;
	}

private:
	xcb_connection_t* fConnection;
	void (*fChanged)();
	xcb_window_t fRoot;
	xcb_atom_t fAtoms[2];
	bool fPending;
};

QPointer<PictureWatch> sWatch;

}  // namespace

status_t ReadDesktopBackground(BRect frame, BBitmap** bitmap)
{
	const int32_t width = frame.IntegerWidth() + 1;
	const int32_t height = frame.IntegerHeight() + 1;
	if (width <= 0 || height <= 0 || (int64_t)width * height > kMostPixels)
		return B_BAD_VALUE;
	std::shared_ptr<const Picture> picture;
	if (IsGuiThread()) {
		xcb_connection_t* c = X11Connection();
		if (c == nullptr)
			return B_UNSUPPORTED;
		if (sWatch)
			sWatch->Refresh();
		else
			picture = ReadPicture(c);
	}
	if (picture == nullptr) {
		std::lock_guard<std::mutex> guard(sPictureLock);
		picture = sPicture;
	}
	if (picture == nullptr)
		return B_NO_INIT;
	if (picture->status != B_OK)
		return picture->status;

	// X's pixels under the frame, at the scale of the screen that holds its left-top.
	const int32_t frameLeft = RoundToPixel(frame.left);
	const int32_t frameTop = RoundToPixel(frame.top);
	double scale = 1.0;
	for (const Picture::Screen& screen : picture->screens) {
		if (screen.geometry.contains(frameLeft, frameTop)) {
			scale = screen.scale;
			break;
		}
	}
	auto native = [scale](int32_t value) { return (int64_t)std::floor(value * scale); };
	const Pixels& pixels = picture->pixels;
	auto* result = new BBitmap(BRect(0, 0, width - 1, height - 1), B_RGB32);
	if (result->InitCheck() != B_OK) {
		delete result;
		return B_NO_MEMORY;
	}
	// A frame reaching past the pixmap shows its copies side by side.
	for (int32_t y = 0; y < height; y++) {
		int32_t fromY = Wrap(native(frameTop + y), pixels.height);
		uint32_t* out = (uint32_t*)((uint8*)result->Bits()
			+ (ptrdiff_t)y * result->BytesPerRow());
		for (int32_t x = 0; x < width; x++)
			out[x] = pixels.At(Wrap(native(frameLeft + x), pixels.width), fromY);
	}
	*bitmap = result;
	return B_OK;
}

status_t WatchDesktopBackground(void (*changed)())
{
	xcb_connection_t* c = X11Connection();
	if (c == nullptr)
		return B_UNSUPPORTED;
	if (!sWatch) {
		sWatch = new PictureWatch(c, changed);
		sWatch->Refresh();
	}
	return B_OK;
}

bool WatchingDesktopBackground()
{
	std::lock_guard<std::mutex> guard(sPictureLock);
	return sPicture != nullptr;
}

#else

status_t ReadDesktopBackground(BRect, BBitmap**)
{
	return B_UNSUPPORTED;
}

status_t WatchDesktopBackground(void (*)())
{
	return B_UNSUPPORTED;
}

bool WatchingDesktopBackground()
{
	return false;
}

#endif

}  // namespace BPrivate
