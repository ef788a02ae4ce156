/* Frames straight to the X server, for one window (WindowX11Puts.cpp): where they go, set and
   taken away on the GUI thread, and whether Qt is painting the window on its own. */
#ifndef _DIRECT_PUTS_PRIVATE_H
#define _DIRECT_PUTS_PRIVATE_H

#include <Rect.h>

#include <atomic>
#include <memory>
#include <mutex>

class BBitmap;

namespace BPrivate {

struct DirectTarget;

class DirectPuts {
public:
	// A drawing thread holding the backing's lock: puts the rectangles of the backing to the
	// window in one batch, or returns false when the window takes no direct puts now.
	bool Put(const BBitmap* backing, const BRect* rects, size_t count);

	// GUI thread: set while Qt paints the widget on its own (not through a repaint that
	// holds the backing's lock) until it has sent the result; nothing is put meanwhile.
	void SetQtPainting(bool painting) { fQtPainting = painting; }

	// GUI thread: whether frames go straight to the window, where they go from now on, and
	// the target taken away (NULL when there was none).
	bool HasTarget() const
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fTarget != nullptr;
	}
	void SetTarget(std::shared_ptr<DirectTarget> target)
	{
		std::lock_guard<std::mutex> guard(fLock);
		fTarget = std::move(target);
	}
	std::shared_ptr<DirectTarget> TakeTarget()
	{
		std::lock_guard<std::mutex> guard(fLock);
		return std::move(fTarget);
	}

private:
	std::atomic<bool> fQtPainting{false};
	mutable std::mutex fLock;
	std::shared_ptr<DirectTarget> fTarget;
};

}  // namespace BPrivate

#endif
