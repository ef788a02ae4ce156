// The About box and its "Webpage" answer, which asks the web browser to open the home page.
#include "MorphodromeView.h"

#include <Alert.h>
#include <AppDefs.h>
#include <Font.h>
#include <Invoker.h>
#include <Message.h>
#include <Messenger.h>
#include <Roster.h>
#include <TextView.h>

namespace {

const uint32 kAboutAnswer = 'adbd';
const int32 kWebpageButton = 1;

const char kAboutText[] =
	"Morphodrome\n"
	"Copyright 1999-2026 Korvane Software\n"
	"\n"
	"Version .82\n"
	"Email : morphodrome@korvane.com\n";
// The program's name, the first line, is set large and bold.
const int32 kNameLength = 11;

const char kHomePage[] = "http://www.korvane.com/Morphodrome";
const char kBrowserSignature[] = "application/x-vnd.Be-NPOS";

}

void MorphodromeView::AboutRequested()
{
	BAlert* alert = new BAlert("", kAboutText, "OK", "Webpage", NULL, B_WIDTH_AS_USUAL,
		B_INFO_ALERT);
	if (BTextView* text = alert->TextView()) {
		text->SetStylable(true);
		text->Select(0, kNameLength);
		text->SetFontAndColor(be_bold_font, B_FONT_ALL, NULL);
		BFont font;
		text->GetFontAndColor(2, &font, NULL);
		font.SetSize(24);
		text->SetFontAndColor(&font, B_FONT_ALL, NULL);
	}
	// The alert owns the invoker and deletes it when it closes.
	alert->Go(new BInvoker(new BMessage(kAboutAnswer), this));
}

void MorphodromeView::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case B_ABOUT_REQUESTED:
			AboutRequested();
			break;
		case kAboutAnswer: {
			int32 which;
			if (message->FindInt32("which", &which) != B_OK || which != kWebpageButton)
				break;
			BMessage request(B_ARGV_RECEIVED);
			request.AddString("argv", "NetPositive");
			request.AddString("argv", kHomePage);
			request.AddInt32("argc", 2);
			BMessenger browser(kBrowserSignature);
			if (browser.IsValid())
				browser.SendMessage(&request, (BHandler*)NULL, B_INFINITE_TIMEOUT);
			else
				be_roster->Launch(kBrowserSignature, &request);
			break;
		}
		default:
			BView::MessageReceived(message);
			break;
	}
}
