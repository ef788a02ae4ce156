/* The small options window a click on the clock opens: the 24-hour and "Button 1 Shows
   Date" check boxes and the background colour menu. Changes go straight to the clock view;
   nothing is stored here. */
#ifndef OPTIONS_WINDOW_H
#define OPTIONS_WINDOW_H

#include "MenuColors.h"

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
	// Shows the view's options as they are now, when the message's "view" pointer is this
	// window's view: others changed them meanwhile.
	static const uint32 kShowViewOptions = 'vopt';

	// Built hidden and locked by the calling thread (the first Show gives the lock up);
	// marks the view as having an options window open. The flags set the check boxes, the
	// view's colour name the marked item.
	OptionsWindow(MorphodromeView* view, bool armyTime, bool buttonOneShowsDate);
	// Clears the view's flag when the window goes without having been asked (the
	// application's teardown quits windows that way) and still edits a view.
	virtual ~OptionsWindow();

	// Left-top of the content area to the screen point, then shown; a window already on
	// screen is brought to the front instead of being shown a second time.
	void MoveToAndShow(float x, float y);
	virtual void MessageReceived(BMessage* message);
	// Clears the view's flag, lets go of the view and closes.
	virtual bool QuitRequested();
	virtual void AboutRequested();

	// With the window locked. Every call into the view happens with the window locked, so
	// a view that is going away locks the window, detaches it and quits it; from then on
	// the window never reaches the view.
	MorphodromeView* ClockView() const { return clockView; }
	void DetachView() { clockView = NULL; }

	// Makes a press on any clock view open its options window, and a view that goes close
	// it. The program image does it when loaded.
	static void InstallForClockViews();

private:
	void LetGoOfView();
	void ShowViewOptions();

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
