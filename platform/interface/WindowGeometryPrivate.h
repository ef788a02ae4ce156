/* Where a window is: its frame on the screen, the pointer as the widget last saw it, and the
   frame changes the window has asked of its widget that the GUI has not applied yet. The
   window's thread and the GUI thread both set the frame; any thread reads it. */
#ifndef _WINDOW_GEOMETRY_PRIVATE_H
#define _WINDOW_GEOMETRY_PRIVATE_H

#include <Rect.h>

#include <atomic>
#include <mutex>

namespace BPrivate {

class WindowGeometry {
public:
	// The content area on the screen, both edges included.
	BRect Frame() const
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fFrame;
	}
	void SetFrame(BRect frame)
	{
		std::lock_guard<std::mutex> guard(fLock);
		fFrame = frame;
	}
	// The frame with its left-top moved there, or its right and bottom that far from its
	// left and top; returns the new frame.
	BRect MoveTo(BPoint leftTop)
	{
		std::lock_guard<std::mutex> guard(fLock);
		fFrame.OffsetTo(leftTop.x, leftTop.y);
		return fFrame;
	}
	BRect ResizeTo(float width, float height)
	{
		std::lock_guard<std::mutex> guard(fLock);
		fFrame.right = fFrame.left + width;
		fFrame.bottom = fFrame.top + height;
		return fFrame;
	}
	// GUI thread: takes the frame the widget has, at the position asked for unless
	// positioned (a compositor tells no client where its window is). False when that is the
	// frame already; frame is then the one taken.
	bool Report(BRect* frame, bool positioned)
	{
		std::lock_guard<std::mutex> guard(fLock);
		if (!positioned)
			frame->OffsetTo(fFrame.LeftTop());
		if (fFrame == *frame)
			return false;
		fFrame = *frame;
		return true;
	}

	// GUI thread: the pointer at where in the window with the buttons held; returns where it
	// is on the screen, from the window's own frame.
	BPoint SetPointer(BPoint where, uint32 buttons)
	{
		std::lock_guard<std::mutex> guard(fLock);
		fPointer = fFrame.LeftTop() + where;
		fButtons = buttons;
		return fPointer;
	}
	// The pointer on the screen and the buttons held, as the widget last saw them.
	void GetPointer(BPoint* screen, uint32* buttons) const
	{
		std::lock_guard<std::mutex> guard(fLock);
		*screen = fPointer;
		*buttons = fButtons;
	}

	// A frame change posted to the GUI, and applied there. While any is on its way the GUI
	// reports no frame: it would be older than the one just set.
	void RequestPosted() { fRequests++; }
	void RequestApplied() { fRequests--; }
	bool RequestsPending() const { return fRequests.load() != 0; }

private:
	mutable std::mutex fLock;
	BRect fFrame;
	BPoint fPointer;
	uint32 fButtons = 0;
	std::atomic<int> fRequests{0};
};

}  // namespace BPrivate

#endif
