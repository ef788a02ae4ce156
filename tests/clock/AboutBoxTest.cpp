// The About box the clock view shows, and its "Webpage" answer, which starts the web browser
// (here a stand-in named by $BROWSER that records what it was given). Real Qt widgets on the
// offscreen platform; the buttons are clicked as a user would.
#include "MorphodromeView.h"

#include <Alert.h>
#include <AppDefs.h>
#include <Application.h>
#include <Font.h>
#include <Message.h>
#include <TextView.h>
#include <Window.h>

#include "Waits.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {


const char kAboutText[] =
	"Morphodrome\n"
	"Copyright 1999-2026 Korvane Software\n"
	"\n"
	"Version .82\n"
	"Email : morphodrome@korvane.com\n";

class AboutBoxTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		setenv("QT_QPA_PLATFORM", "offscreen", 1);
		std::string pattern
			= (std::filesystem::temp_directory_path() / "morphodrome-about-XXXXXX").string();
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		fRoot = pattern;
		// The stand-in browser: one line per start, its arguments.
		std::string browser = fRoot + "/browser";
		std::ofstream(browser) << "#!/bin/sh\necho \"$@\" >> \"" << Record() << "\"\n";
		chmod(browser.c_str(), 0755);
		setenv("BROWSER", browser.c_str(), 1);

		fApp = new BApplication("application/x-vnd.morphodrome-about-test");
		fWindow = new BWindow(BRect(50, 50, 274, 114), "Clock", B_TITLED_WINDOW, 0);
		fView = new MorphodromeView(BRect(0, 0, 224, 64), "Black", false, false);
		fWindow->AddChild(fView);
		fWindow->Show();
	}

	void TearDown() override
	{
		if (fWindow->Lock())
			fWindow->Quit();
		delete fApp;
		std::error_code ignored;
		std::filesystem::remove_all(fRoot, ignored);
	}

	std::string Record() const { return fRoot + "/started"; }

	std::vector<std::string> Started() const
	{
		std::ifstream in(Record());
		std::vector<std::string> lines;
		std::string line;
		while (std::getline(in, line))
			lines.push_back(line);
		return lines;
	}

	// The box, once the view has shown it.
	BAlert* Alert()
	{
		BAlert* alert = nullptr;
		WaitFor([&] {
			for (int32 i = 0; i < fApp->CountWindows(); i++) {
				if ((alert = dynamic_cast<BAlert*>(fApp->WindowAt(i))) != nullptr)
					return true;
			}
			return false;
		});
		return alert;
	}

	int32 CountAlerts()
	{
		int32 count = 0;
		for (int32 i = 0; i < fApp->CountWindows(); i++)
			count += dynamic_cast<BAlert*>(fApp->WindowAt(i)) != nullptr;
		return count;
	}

	// The button's widget, on screen.
	static QPushButton* Button(const char* label)
	{
		QPushButton* found = nullptr;
		WaitFor([&] {
			for (QWidget* widget : QApplication::allWidgets()) {
				auto* button = qobject_cast<QPushButton*>(widget);
				if (button != nullptr && button->text() == label && button->isVisible()) {
					found = button;
					return true;
				}
			}
			return false;
		});
		return found;
	}

	void Ask(BMessage* message)
	{
		ASSERT_EQ(fWindow->PostMessage(message, fView), B_OK);
	}

	std::string fRoot;
	BApplication* fApp = nullptr;
	BWindow* fWindow = nullptr;
	MorphodromeView* fView = nullptr;
};

}

TEST_F(AboutBoxTest, ShowsTheNameLargeAndBoldAndTheRestAsUsual)
{
	BMessage about(B_ABOUT_REQUESTED);
	Ask(&about);
	BAlert* alert = Alert();
	ASSERT_NE(alert, nullptr);
	ASSERT_TRUE(alert->Lock());
	EXPECT_STREQ(alert->Title(), "");
	EXPECT_EQ(alert->CountButtons(), 2);
	EXPECT_EQ(alert->Type(), B_INFO_ALERT);
	BTextView* text = alert->TextView();
	ASSERT_NE(text, nullptr);
	EXPECT_STREQ(text->Text(), kAboutText);
	// The first 11 characters, and only those.
	BFont first, last, rest;
	text->GetFontAndColor(0, &first, NULL);
	text->GetFontAndColor(10, &last, NULL);
	text->GetFontAndColor(11, &rest, NULL);
	for (const BFont& name : {first, last}) {
		EXPECT_EQ(name.Size(), 24);
		EXPECT_STREQ(name.Family(), be_bold_font->Family());
		EXPECT_STREQ(name.Style(), be_bold_font->Style());
	}
	EXPECT_NE(rest.Size(), 24);
	alert->Unlock();

	// "OK" closes the box and asks for nothing more.
	QPushButton* ok = Button("OK");
	ASSERT_NE(ok, nullptr);
	ok->click();
	EXPECT_TRUE(WaitFor([&] { return CountAlerts() == 0; }));
}

TEST_F(AboutBoxTest, WebpageStartsTheBrowserWithTheHomePage)
{
	// Answers that are not "Webpage" start nothing.
	BMessage noWhich('adbd');
	Ask(&noWhich);
	BMessage ok('adbd');
	ok.AddInt32("which", 0);
	Ask(&ok);

	fView->AboutRequested();
	ASSERT_NE(Alert(), nullptr);
	QPushButton* webpage = Button("Webpage");
	ASSERT_NE(webpage, nullptr);
	webpage->click();
	ASSERT_TRUE(WaitFor([&] { return Started().size() >= 1; })) << "no browser started";
	EXPECT_EQ(Started(), std::vector<std::string>{"http://www.korvane.com/Morphodrome"});
	EXPECT_TRUE(WaitFor([&] { return CountAlerts() == 0; }));

	// Once more, by message: two starts in all, none for the answers above.
	BMessage again('adbd');
	again.AddInt32("which", 1);
	Ask(&again);
	ASSERT_TRUE(WaitFor([&] { return Started().size() >= 2; }));
	EXPECT_EQ(Started().size(), 2u);
}
