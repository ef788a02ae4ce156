#include "ShelfBackground.h"

#include <Alert.h>
#include <AppDefs.h>
#include <Application.h>
#include <Font.h>
#include <MenuItem.h>
#include <Message.h>
#include <PopUpMenu.h>
#include <Screen.h>
#include <TextView.h>
#include <Window.h>

namespace {

const rgb_color kPlainColor = {216, 216, 216, 255};

const char kAboutText[] =
	"Morphodrome\n"
	"Copyright 1999-2026 Korvane Software\n"
	"\n"
	"The shelf, version " MORPHODROME_VERSION "\n"
	"Clocks dragged out of Morphodrome by their dragger live here.\n";
// The program's name, the first line, is set large and bold, as in the clock's About box.
const int32 kNameLength = 11;

void show_about()
{
	BAlert* alert = new BAlert("About Morphodrome", kAboutText, "OK", NULL, NULL,
		B_WIDTH_AS_USUAL, B_INFO_ALERT);
	if (BTextView* text = alert->TextView()) {
		text->SetStylable(true);
		text->Select(0, kNameLength);
		text->SetFontAndColor(be_bold_font, B_FONT_ALL, NULL);
		BFont font;
		text->GetFontAndColor(2, &font, NULL);
		font.SetSize(24);
		text->SetFontAndColor(&font, B_FONT_ALL, NULL);
	}
	alert->Go(NULL);
}

}  // namespace

ShelfBackground::ShelfBackground(BRect frame)
	: BView(frame, "shelf", B_FOLLOW_ALL, B_WILL_DRAW)
{
	SetViewColor(kPlainColor);
}

void ShelfBackground::MouseDown(BPoint where)
{
	int32 buttons = B_PRIMARY_MOUSE_BUTTON;
	if (BMessage* current = Window()->CurrentMessage())
		current->FindInt32("buttons", &buttons);
	if ((buttons & B_SECONDARY_MOUSE_BUTTON) == 0)
		return;
	// The choice comes later, as a message, when this press is over.
	BPopUpMenu menu("shelf", false, false);
	BMenuItem* about = new BMenuItem("About Morphodrome", new BMessage(B_ABOUT_REQUESTED));
	about->SetTarget(this);
	menu.AddItem(about);
	// As Command+Q: the replicants are stored as they are now.
	BMenuItem* quit = new BMenuItem("Quit", new BMessage(B_QUIT_REQUESTED), 'Q');
	quit->SetTarget(be_app_messenger);
	menu.AddItem(quit);
	menu.Go(ConvertToScreen(where), true, true, true);
}

void ShelfBackground::MessageReceived(BMessage* message)
{
	if (message->what == B_ABOUT_REQUESTED)
		show_about();
	else
		BView::MessageReceived(message);
}

DesktopBackground::DesktopBackground(BRect frame)
	: ShelfBackground(frame), fWatching(false)
{
}

void DesktopBackground::AttachedToWindow()
{
	// Without a watch (no X11) there is no picture to read, then or later.
	fWatching = BScreen(Window()).StartWatchingDesktopBackground(BMessenger(this)) == B_OK;
	_ReadPicture();
}

void DesktopBackground::DetachedFromWindow()
{
	if (fWatching)
		BScreen(Window()).StopWatchingDesktopBackground(BMessenger(this));
	fWatching = false;
}

void DesktopBackground::Draw(BRect updateRect)
{
	// Without a picture the view colour, filled before this, is the desktop.
	if (fPicture != nullptr)
		DrawBitmap(fPicture.get(), updateRect, updateRect);
}

void DesktopBackground::MessageReceived(BMessage* message)
{
	if (message->what == B_DESKTOP_BACKGROUND_CHANGED) {
		_ReadPicture();
		Invalidate();
		return;
	}
	ShelfBackground::MessageReceived(message);
}

void DesktopBackground::_ReadPicture()
{
	fPicture.reset();
	BBitmap* picture = NULL;
	if (fWatching
		&& BScreen(Window()).GetDesktopBackground(ConvertToScreen(Bounds()), &picture) == B_OK)
		fPicture.reset(picture);
}
