#include "OptionsWindow.h"

#include "MorphodromeView.h"

#include <AppDefs.h>
#include <CheckBox.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <PopUpMenu.h>
#include <StringView.h>
#include <TextView.h>
#include <View.h>

#include <cstring>

namespace {

const char kNotice[] = "Morphodrome \xC2\xA9 1999-2026 Korvane\n"
	"morphodrome@korvane.com";

}

OptionsWindow::OptionsWindow(MorphodromeView* view, bool armyTime, bool buttonOneShowsDate)
	: BWindow(BRect(50, 60, 290, 200), "Morphodrome Settings", B_TITLED_WINDOW,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE),
	  clockView(NULL),
	  prefsView(NULL),
	  textView(NULL),
	  colorLabel(NULL),
	  menuBar(NULL),
	  colorMenu(NULL),
	  colorItems(),
	  armyCheckBox(NULL),
	  dateCheckBox(NULL),
	  colorCount(0)
{
	BRect bounds = Bounds();
	prefsView = new BView(bounds, "prefs", B_FOLLOW_ALL, B_WILL_DRAW);
	prefsView->SetViewColor(216, 216, 216, 255);
	AddChild(prefsView);

	clockView = view;
	if (clockView != NULL)
		clockView->SetOptionsWindowFlag(true);

	float right = bounds.right - 10;
	armyCheckBox = new BCheckBox(BRect(13, 15, right, 25), "armytime", "Show 24 hour time",
		new BMessage('army'), B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
	armyCheckBox->SetValue(armyTime ? 1 : 0);
	armyCheckBox->SetTarget(this);
	prefsView->AddChild(armyCheckBox);

	dateCheckBox = new BCheckBox(BRect(13, 30, right, 30), "showdate", "Button 1 Shows Date",
		new BMessage('btn1'), B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
	dateCheckBox->SetValue(buttonOneShowsDate ? 1 : 0);
	dateCheckBox->SetTarget(this);
	prefsView->AddChild(dateCheckBox);

	colorLabel = new BStringView(BRect(13, 60, right, 78), "Label2", "Color of background",
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	colorLabel->SetFontSize(12);
	prefsView->AddChild(colorLabel);

	menuBar = new BMenuBar(BRect(20, 80, 103, 95), "menuBar", B_FOLLOW_NONE, B_ITEMS_IN_ROW,
		true);
	// A frame around the bar's contents only, so the single pop-up reads as a field.
	menuBar->SetBorder(B_BORDER_CONTENTS);

	colorMenu = new BPopUpMenu("Black", true, true, B_ITEMS_IN_COLUMN);
	// The view's name is copied now; the window shows the options it was opened with until
	// it is asked to show the view's again (kShowViewOptions).
	char current[128] = "";
	if (clockView != NULL)
		clockView->GetColorName(current, sizeof(current));
	colorCount = kMenuColorCount;
	for (int32 i = 0; i < colorCount; i++) {
		colorItems[i] = new BMenuItem(menuColorNames[i], new BMessage('colo'), 0, 0);
		colorMenu->AddItem(colorItems[i]);
		colorItems[i]->SetTarget(this);
		if (strcmp(menuColorNames[i], current) == 0)
			colorItems[i]->SetMarked(true);
	}
	menuBar->AddItem(colorMenu);
	// A screen reader names the menu by the label above it, as the eye does.
	menuBar->SetAccessibleName(colorLabel->Text());
	prefsView->AddChild(menuBar);

	BRect textFrame(25, 105, right, bounds.bottom - 2);
	BRect textRect = textFrame;
	textRect.OffsetTo(0, 0);
	textView = new BTextView(textFrame, "Label", textRect, B_FOLLOW_ALL, B_WILL_DRAW);
	textView->SetViewColor(prefsView->ViewColor());
	textView->SetText(kNotice);
	prefsView->AddChild(textView);
}

OptionsWindow::~OptionsWindow()
{
	LetGoOfView();
}

void OptionsWindow::MoveToAndShow(float x, float y)
{
	MoveTo(x, y);
	// Show nests: showing a visible window again would only take one more Hide to hide.
	if (IsHidden())
		Show();
	else
		Activate();
}

void OptionsWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case 'army':
			if (clockView != NULL)
				clockView->SetArmyTime(armyCheckBox->Value() != 0);
			break;
		case 'btn1':
			if (clockView != NULL)
				clockView->SetButtonOneShowsDate(dateCheckBox->Value() != 0);
			break;
		case 'colo':
			// Radio mode has already moved the mark to the chosen item.
			for (int32 i = 0; i < colorCount; i++) {
				if (colorItems[i]->IsMarked()) {
					if (clockView != NULL)
						clockView->SetNumberColor(colorItems[i]->Label());
					break;
				}
			}
			break;
		case kShowViewOptions:
		{
			void* view;
			if (clockView != NULL && message->FindPointer("view", &view) == B_OK
					&& view == clockView)
				ShowViewOptions();
			break;
		}
		case B_ABOUT_REQUESTED:
			AboutRequested();
			break;
		default:
			break;
	}
}

bool OptionsWindow::QuitRequested()
{
	LetGoOfView();
	return true;
}

void OptionsWindow::AboutRequested()
{
}

void OptionsWindow::ShowViewOptions()
{
	armyCheckBox->SetValue(clockView->ArmyTime() ? 1 : 0);
	dateCheckBox->SetValue(clockView->ButtonOneShowsDate() ? 1 : 0);
	char current[128] = "";
	clockView->GetColorName(current, sizeof(current));
	// Radio mode unmarks the others; a name that is not one of the nine marks none.
	for (int32 i = 0; i < colorCount; i++) {
		bool matches = strcmp(colorItems[i]->Label(), current) == 0;
		if (matches || colorItems[i]->IsMarked())
			colorItems[i]->SetMarked(matches);
	}
}

void OptionsWindow::LetGoOfView()
{
	if (clockView == NULL)
		return;
	clockView->SetOptionsWindowFlag(false);
	clockView = NULL;
}
