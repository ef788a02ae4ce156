#ifndef _MENU_BAR_H
#define _MENU_BAR_H

#include <Menu.h>

enum menu_bar_border {
	B_BORDER_FRAME,
	B_BORDER_CONTENTS,
	B_BORDER_EACH_ITEM
};

class BMenuBar : public BMenu {
public:
	// resizeToFit: the bar is shown as wide and high as its items need.
	BMenuBar(BRect frame, const char* name,
		uint32 resizingMode = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
		menu_layout layout = B_ITEMS_IN_ROW, bool resizeToFit = true);
	virtual ~BMenuBar();

	// Recorded; the Qt menu bar draws its own border.
	virtual void SetBorder(menu_bar_border border);
	menu_bar_border Border() const;

protected:
	virtual BPrivate::PeerMaker MakePeer();
	virtual void PeerEvent(BMessage* message);
	virtual void MenuChanged();

private:
	bool fResizeToFit;
	menu_bar_border fBorder;
	int32 fGeneration;
};

#endif
