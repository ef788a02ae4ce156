/* The small options window a click on the clock opens: the 24-hour and "Button 1 Shows
   Date" check boxes and the background colour menu. Changes go straight to the clock view. */
#ifndef OPTIONS_WINDOW_H
#define OPTIONS_WINDOW_H

#include <Window.h>

class BCheckBox;
class BMenuBar;
class BMenuItem;
class BPopUpMenu;
class BStringView;
class BTextView;
class BView;
class MorphodromeView;

class OptionsWindow : public BWindow {
public:
	// Built hidden; marks the view as having an options window open.
	OptionsWindow(MorphodromeView* view, bool armyTime, bool buttonOneShowsDate);

	void MoveToAndShow(float x, float y);
	virtual void MessageReceived(BMessage* message);
	// Clears the view's flag and closes. The view's destructor closes a window that is
	// still open with Quit (which does not come here), so this never reaches a view that
	// has gone.
	virtual bool QuitRequested();
	void AboutRequested();

private:
	MorphodromeView* clockView;
	BView* prefsView;
	BTextView* textView;
	BStringView* colorLabel;
	BMenuBar* menuBar;
	BPopUpMenu* colorMenu;
	BMenuItem* colorItems[20];
	BCheckBox* armyCheckBox;
	BCheckBox* dateCheckBox;
	int32 colorCount;
};

#endif
