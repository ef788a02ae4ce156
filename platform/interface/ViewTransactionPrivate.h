/* What a window's views draw from the outermost begin of a view transaction to its end, kept
   to be shown together. Used with the window's lock held, which guards it. */
#ifndef _VIEW_TRANSACTION_PRIVATE_H
#define _VIEW_TRANSACTION_PRIVATE_H

#include <Rect.h>

#include <vector>

namespace BPrivate {

class ViewTransaction {
public:
	void Begin() { fDepth++; }
	// True when this ends the outermost: what was kept is to be shown.
	bool End() { return fDepth > 0 && --fDepth == 0; }
	bool IsOpen() const { return fDepth > 0; }

	// A rectangle drawn, to be put straight to the screen (direct) or repainted by the GUI.
	void Keep(BRect rect, bool direct)
	{
		if (direct)
			fDirect.push_back(rect);
		else
			fRepaint = true;
	}
	// What was kept, forgotten here: the rectangles to put, and whether to repaint.
	bool TakeKept(std::vector<BRect>* direct)
	{
		direct->swap(fDirect);
		fDirect.clear();
		bool repaint = fRepaint;
		fRepaint = false;
		return repaint;
	}

private:
	int32 fDepth = 0;
	std::vector<BRect> fDirect;
	bool fRepaint = false;
};

}  // namespace BPrivate

#endif
