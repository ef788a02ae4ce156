/* The surface under a shelf's replicants. A secondary press on it, where no replicant is,
   opens the shelf's menu: "About Morphodrome" and "Quit". The desktop's shows the desktop's
   background picture, the wallpaper, following its changes and the window's place, and the
   plain colour only where no picture is set. */
#ifndef SHELF_BACKGROUND_H
#define SHELF_BACKGROUND_H

#include <Bitmap.h>
#include <View.h>

#include <memory>

class ShelfBackground : public BView {
public:
	explicit ShelfBackground(BRect frame);

	virtual void MouseDown(BPoint where);
	virtual void MessageReceived(BMessage* message);
};

// B_DESKTOP_BACKGROUND_CHANGED, from the screen or from the window that has moved or
// resized, reads the picture under the view again.
class DesktopBackground : public ShelfBackground {
public:
	explicit DesktopBackground(BRect frame);

	virtual void AttachedToWindow();
	virtual void DetachedFromWindow();
	virtual void Draw(BRect updateRect);
	virtual void MessageReceived(BMessage* message);

private:
	void _ReadPicture();

	bool fWatching;
	std::unique_ptr<BBitmap> fPicture;
};

#endif
