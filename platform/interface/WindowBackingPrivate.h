/* A window's backing store: the views' pixels (B_RGB32), replaced when the window is
   resized, and whether the GUI is to repaint the window from them soon. */
#ifndef _WINDOW_BACKING_PRIVATE_H
#define _WINDOW_BACKING_PRIVATE_H

#include <Bitmap.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace BPrivate {

class WindowBacking {
public:
	// The pixels now. Drawing threads (holding the window's lock) and the GUI's paint
	// both hold the bitmap's own lock while they use them.
	std::shared_ptr<BBitmap> Pixels() const
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fPixels;
	}
	// The window's thread: the pixels of a new size.
	void Replace(std::shared_ptr<BBitmap> pixels)
	{
		std::lock_guard<std::mutex> guard(fLock);
		fPixels = std::move(pixels);
	}

	// Any thread: a repaint is wanted; true when none was pending, so that one is to be
	// posted. The GUI takes it just before it repaints.
	bool WantRepaint() { return !fRepaintPending.exchange(true); }
	void TakeRepaint() { fRepaintPending = false; }

private:
	mutable std::mutex fLock;
	std::shared_ptr<BBitmap> fPixels;
	std::atomic<bool> fRepaintPending{false};
};

}  // namespace BPrivate

#endif
