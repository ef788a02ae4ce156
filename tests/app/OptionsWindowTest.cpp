// The options window and the presses on the clock that open it: its controls, what each of
// their messages changes in the view, one window per view, and closing in either order.
#include "MorphodromeView.h"
#include "OptionsWindow.h"

#include <AppDefs.h>
#include <Archivable.h>
#include <CheckBox.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <Messenger.h>
#include <PopUpMenu.h>
#include <Screen.h>
#include <StringView.h>
#include <TextView.h>
#include <Window.h>

#include "../platform/app/GuiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <cstring>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const char kTitle[] = "Morphodrome Settings";

std::string color_of(const MorphodromeView* view)
{
	char name[256];
	view->GetColorName(name, sizeof(name));
	return name;
}

// A face that runs no Clocker and stays in one second: nothing but a press changes its
// display state.
MorphodromeView* still_face(BRect frame, const char* color, bool army, bool date)
{
	FaceClock clock{[] { return time_t(1000000000); }, [](bigtime_t) {}};
	return new MorphodromeView(frame, color, army, date, clock,
		MorphodromeView::kTickedByHolder);
}

// An options window a test makes for a view of its own: the view did not make it and so
// does not close it, and the window must go before the view does.
struct OwnedOptions {
	explicit OwnedOptions(OptionsWindow* made) : window(made), messenger(made) {}
	~OwnedOptions()
	{
		if (messenger.LockTarget())
			window->Quit();
	}
	OptionsWindow* window;
	BMessenger messenger;
};

// The application's windows with that title.
std::vector<BWindow*> windows_titled(const char* title)
{
	std::vector<BWindow*> found;
	for (int32 i = 0; i < be_app->CountWindows(); i++) {
		BWindow* window = be_app->WindowAt(i);
		if (window != NULL && strcmp(window->Title(), title) == 0)
			found.push_back(window);
	}
	return found;
}

class OptionsWindowTest : public GuiTest {
protected:
	// As the program image does when it is loaded.
	void SetUp() override
	{
		GuiTest::SetUp();
		OptionsWindow::InstallForClockViews();
	}

	void TearDown() override
	{
		for (BWindow* window : windows_titled(kTitle)) {
			if (window->Lock())
				window->Quit();
		}
		if (fMain != nullptr && fMainMessenger.LockTarget())
			fMain->Quit();
		GuiTest::TearDown();
	}

	// The clock's window as the application makes it, shown, with the view inside.
	void ShowClock(MorphodromeView* view)
	{
		// The widget of a clock window that quit a moment ago can still be on screen, and
		// presses sent to it would be lost.
		ASSERT_TRUE(WaitFor([&] { return ShownWidgetTitled("Morphodrome") == nullptr; }));
		fView = view;
		fMain = new BWindow(BRect(50, 50, 274, 114), "Morphodrome", B_TITLED_WINDOW,
			B_NOT_RESIZABLE | B_WILL_ACCEPT_FIRST_CLICK | B_NOT_ZOOMABLE);
		fMainMessenger = BMessenger(fMain);
		fMain->AddChild(view);
		fMain->Show();
		ASSERT_TRUE(WaitFor([&] { return (fMainWidget = ShownWidgetTitled("Morphodrome")); }));
	}

	// A press of the Qt buttons at a point of the clock window; release lets them go again
	// at once, before the view reads them.
	void Press(QPoint at, Qt::MouseButton button, Qt::MouseButtons held, bool release = false)
	{
		QPointF global = QPointF(fMainWidget->mapToGlobal(at));
		QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, button, held,
			Qt::NoModifier);
		QApplication::sendEvent(fMainWidget, &press);
		if (release)
			Release(at, button);
	}

	void Release(QPoint at, Qt::MouseButton button)
	{
		QPointF global = QPointF(fMainWidget->mapToGlobal(at));
		QMouseEvent up(QEvent::MouseButtonRelease, QPointF(at), global, button,
			Qt::NoButton, Qt::NoModifier);
		QApplication::sendEvent(fMainWidget, &up);
	}

	// Runs fn on the clock window's thread, after everything posted to it before.
	void OnClockThread(std::function<void()> fn)
	{
		ASSERT_TRUE(fMain->Lock());
		fn();
		fMain->Unlock();
	}

	// The single options window, once it is there.
	BWindow* OptionsShown()
	{
		BWindow* found = nullptr;
		WaitFor([&] {
			std::vector<BWindow*> all = windows_titled(kTitle);
			found = all.size() == 1 ? all[0] : nullptr;
			return found != nullptr && ShownWidgetTitled(kTitle) != nullptr;
		});
		return found;
	}

	MorphodromeView* fView = nullptr;
	BWindow* fMain = nullptr;
	BMessenger fMainMessenger;
	QWidget* fMainWidget = nullptr;
};

BCheckBox* check_box(BWindow* window, const char* name)
{
	return dynamic_cast<BCheckBox*>(window->FindView(name));
}

BMenuBar* menu_bar(BWindow* window)
{
	return dynamic_cast<BMenuBar*>(window->FindView("menuBar"));
}

BMenu* color_menu(BWindow* window)
{
	BMenuBar* bar = menu_bar(window);
	return bar != nullptr && bar->ItemAt(0) != nullptr ? bar->ItemAt(0)->Submenu() : nullptr;
}

// Index of the marked colour item, -1 for none.
int32 marked_index(BMenu* menu)
{
	for (int32 i = 0; i < menu->CountItems(); i++) {
		if (menu->ItemAt(i)->IsMarked())
			return i;
	}
	return -1;
}

}

TEST_F(OptionsWindowTest, BuildsItsViewsHiddenInOrder)
{
	std::unique_ptr<MorphodromeView> view(still_face(BRect(0, 0, 224, 64), "Red", true, false));
	auto* window = new OptionsWindow(view.get(), true, false);
	OwnedOptions owned(window);
	EXPECT_TRUE(view->OptionsWindowOpen());
	EXPECT_TRUE(window->IsHidden());
	EXPECT_EQ(window->Frame(), BRect(50, 60, 290, 200));
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 240, 140));
	EXPECT_STREQ(window->Title(), kTitle);
	EXPECT_EQ(window->Type(), B_TITLED_WINDOW);
	EXPECT_EQ(window->Flags(), (uint32)(B_NOT_RESIZABLE | B_NOT_ZOOMABLE));
	EXPECT_EQ(window->Workspaces(), (uint32)B_CURRENT_WORKSPACE);

	ASSERT_EQ(window->CountChildren(), 1);
	BView* prefs = window->ChildAt(0);
	EXPECT_STREQ(prefs->Name(), "prefs");
	EXPECT_EQ(prefs->Frame(), BRect(0, 0, 240, 140));
	EXPECT_EQ(prefs->ResizingMode(), (uint32)B_FOLLOW_ALL);
	EXPECT_EQ(prefs->Flags(), (uint32)B_WILL_DRAW);
	rgb_color grey = prefs->ViewColor();
	EXPECT_EQ((std::vector<int>{grey.red, grey.green, grey.blue, grey.alpha}),
		(std::vector<int>{216, 216, 216, 255}));

	struct Child {
		const char* name;
		BRect frame;
		uint32 resizingMode;
	} children[] = {
		{"armytime", BRect(13, 15, 230, 25), B_FOLLOW_LEFT | B_FOLLOW_TOP},
		{"showdate", BRect(13, 30, 230, 30), B_FOLLOW_LEFT | B_FOLLOW_TOP},
		{"Label2", BRect(13, 60, 230, 78), B_FOLLOW_LEFT | B_FOLLOW_TOP},
		{"menuBar", BRect(20, 80, 103, 95), B_FOLLOW_NONE},
		{"Label", BRect(25, 105, 230, 138), B_FOLLOW_ALL},
	};
	ASSERT_EQ(prefs->CountChildren(), 5);
	for (int32 i = 0; i < 5; i++) {
		SCOPED_TRACE(children[i].name);
		BView* child = prefs->ChildAt(i);
		EXPECT_STREQ(child->Name(), children[i].name);
		// A menu bar that resizes to fit may have grown to its contents.
		if (strcmp(children[i].name, "menuBar") == 0)
			EXPECT_EQ(child->Frame().LeftTop(), children[i].frame.LeftTop());
		else
			EXPECT_EQ(child->Frame(), children[i].frame);
		EXPECT_EQ(child->ResizingMode(), children[i].resizingMode);
	}

	BCheckBox* army = check_box(window, "armytime");
	BCheckBox* date = check_box(window, "showdate");
	ASSERT_NE(army, nullptr);
	ASSERT_NE(date, nullptr);
	EXPECT_STREQ(army->Label(), "Show 24 hour time");
	EXPECT_STREQ(date->Label(), "Button 1 Shows Date");
	EXPECT_EQ(army->Message()->what, (uint32)'army');
	EXPECT_EQ(date->Message()->what, (uint32)'btn1');
	EXPECT_EQ(army->Flags(), (uint32)(B_WILL_DRAW | B_NAVIGABLE));

	auto* label = dynamic_cast<BStringView*>(window->FindView("Label2"));
	ASSERT_NE(label, nullptr);
	EXPECT_STREQ(label->Text(), "Color of background");
	BFont font;
	label->GetFont(&font);
	EXPECT_EQ(font.Size(), 12);

	BMenu* menu = color_menu(window);
	ASSERT_NE(menu, nullptr);
	EXPECT_NE(dynamic_cast<BPopUpMenu*>(menu), nullptr);
	EXPECT_TRUE(menu->IsRadioMode());
	EXPECT_TRUE(menu->IsLabelFromMarked());
	EXPECT_EQ(menu_bar(window)->CountItems(), 1);
	ASSERT_EQ(menu->CountItems(), 9);
	for (int32 i = 0; i < 9; i++) {
		SCOPED_TRACE(i);
		BMenuItem* item = menu->ItemAt(i);
		EXPECT_STREQ(item->Label(), menuColorNames[i]);
		ASSERT_NE(item->Message(), nullptr);
		EXPECT_EQ(item->Message()->what, (uint32)'colo');
		EXPECT_EQ(item->Message()->CountNames(B_ANY_TYPE), 0);
		EXPECT_EQ(item->Target(), window);
	}
	EXPECT_EQ(army->Target(), window);
	EXPECT_EQ(date->Target(), window);

	auto* text = dynamic_cast<BTextView*>(window->FindView("Label"));
	ASSERT_NE(text, nullptr);
	EXPECT_EQ(text->TextRect(), BRect(0, 0, 205, 33));
	rgb_color textGrey = text->ViewColor();
	EXPECT_EQ((std::vector<int>{textGrey.red, textGrey.green, textGrey.blue}),
		(std::vector<int>{216, 216, 216}));
	std::string notice = text->Text();
	size_t newline = notice.find('\n');
	ASSERT_NE(newline, std::string::npos);
	EXPECT_NE(notice.substr(0, newline).find("Morphodrome"), std::string::npos);
	EXPECT_NE(notice.substr(newline + 1).find('@'), std::string::npos);

	// Never shown, the window goes at once; it lets the view know.
	window->Quit();
	EXPECT_FALSE(view->OptionsWindowOpen());
}

TEST_F(OptionsWindowTest, ControlsStartFromTheViewsOptions)
{
	struct Case {
		const char* color;
		bool army, date;
		int32 marked;
		const char* shown;
	} cases[] = {
		{"White", false, false, 0, "White"},
		{"DeepPink", true, false, 3, "DeepPink"},
		{"Black", false, true, 5, "Black"},
		{"Yellow", true, true, 8, "Yellow"},
		// Not one of the nine, or not byte for byte: nothing marked, the title shows.
		{"", false, false, -1, "Black"},
		{"Gold", false, false, -1, "Black"},
		{"deeppink", false, false, -1, "Black"},
		{"Red ", false, false, -1, "Black"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string("'") + c.color + "'");
		std::unique_ptr<MorphodromeView> view(
			still_face(BRect(0, 0, 224, 64), c.color, c.army, c.date));
		auto* window = new OptionsWindow(view.get(), c.army, c.date);
		OwnedOptions owned(window);
		EXPECT_EQ(check_box(window, "armytime")->Value(), c.army ? 1 : 0);
		EXPECT_EQ(check_box(window, "showdate")->Value(), c.date ? 1 : 0);
		BMenu* menu = color_menu(window);
		EXPECT_EQ(marked_index(menu), c.marked);
		EXPECT_STREQ(menu_bar(window)->ItemAt(0)->Label(), c.shown);
		window->Quit();
	}
}

TEST_F(OptionsWindowTest, EachMessageReachesItsSetter)
{
	std::unique_ptr<MorphodromeView> view(
		still_face(BRect(0, 0, 224, 64), "White", false, false));
	auto* window = new OptionsWindow(view.get(), false, false);
	OwnedOptions owned(window);
	window->MoveToAndShow(300, 200);
	QWidget* widget = nullptr;
	ASSERT_TRUE(WaitFor([&] { return (widget = ShownWidgetTitled(kTitle)) != nullptr; }));
	EXPECT_EQ(window->Frame().LeftTop(), BPoint(300, 200));

	// A user's click on the real check boxes, twice each.
	struct Box {
		const char* label;
		std::function<bool()> option;
	} boxes[] = {
		{"Show 24 hour time", [&] { return view->ArmyTime(); }},
		{"Button 1 Shows Date", [&] { return view->ButtonOneShowsDate(); }},
	};
	for (const Box& box : boxes) {
		SCOPED_TRACE(box.label);
		QAbstractButton* button = nullptr;
		ASSERT_TRUE(WaitFor([&] {
			for (QAbstractButton* b : widget->findChildren<QAbstractButton*>()) {
				if (b->text() == QString::fromUtf8(box.label))
					button = b;
			}
			return button != nullptr;
		}));
		for (bool expected : {true, false}) {
			button->click();
			EXPECT_TRUE(WaitFor([&] { return box.option() == expected; }));
		}
	}
	EXPECT_FALSE(view->ArmyTime());
	EXPECT_FALSE(view->ButtonOneShowsDate());

	// The colour comes from the mark that radio mode moved, whatever message arrives.
	BMenu* menu = color_menu(window);
	BMessage whiteMessage(*menu->ItemAt(0)->Message());
	ASSERT_TRUE(window->Lock());
	menu->ItemAt(3)->SetMarked(true);
	EXPECT_FALSE(menu->ItemAt(0)->IsMarked());
	window->Unlock();
	window->PostMessage(&whiteMessage);
	ASSERT_TRUE(WaitFor([&] { return color_of(view.get()) == "DeepPink"; }));
	BScreen screen;
	uint8 pink = screen.IndexForColor(255, 20, 147, 0);
	EXPECT_EQ(view->Face().BackgroundIndex(), pink);
	EXPECT_EQ(view->Face().DigitIndex(), screen.InvertIndex(pink));
	ASSERT_TRUE(window->Lock());
	EXPECT_STREQ(menu_bar(window)->ItemAt(0)->Label(), "DeepPink");
	window->Unlock();

	// Messages the window does not act on change nothing; the window stays open. The
	// check box message after them shows when they have been handled.
	window->PostMessage(B_ABOUT_REQUESTED);
	window->PostMessage('zzzz');
	ASSERT_TRUE(window->Lock());
	check_box(window, "armytime")->SetValue(1);
	window->Unlock();
	window->PostMessage('army');
	ASSERT_TRUE(WaitFor([&] { return view->ArmyTime(); }));
	EXPECT_FALSE(view->ButtonOneShowsDate());
	EXPECT_EQ(color_of(view.get()), "DeepPink");
	EXPECT_TRUE(owned.messenger.IsValid());
	EXPECT_TRUE(view->OptionsWindowOpen());

	// Closing stores nothing and clears the flag.
	owned.messenger.SendMessage(B_QUIT_REQUESTED);
	ASSERT_TRUE(WaitFor([&] { return !owned.messenger.IsValid(); }));
	EXPECT_FALSE(view->OptionsWindowOpen());
	EXPECT_TRUE(view->ArmyTime());
	EXPECT_EQ(color_of(view.get()), "DeepPink");
}

// Others changed the view's options meanwhile: asked for its own view, the window shows
// them as they are now; asked for another view, it shows nothing new.
TEST_F(OptionsWindowTest, ShowsTheViewsOptionsAgainWhenAsked)
{
	std::unique_ptr<MorphodromeView> view(
		still_face(BRect(0, 0, 224, 64), "White", false, false));
	std::unique_ptr<MorphodromeView> other(
		still_face(BRect(0, 0, 224, 64), "White", false, false));
	auto* window = new OptionsWindow(view.get(), false, false);
	OwnedOptions owned(window);
	window->MoveToAndShow(80, 80);
	auto shows = [&](int32 army, int32 date, int32 marked, const char* label) {
		return WaitFor([&] {
			if (!window->Lock())
				return false;
			bool same = check_box(window, "armytime")->Value() == army
				&& check_box(window, "showdate")->Value() == date
				&& marked_index(color_menu(window)) == marked
				&& strcmp(menu_bar(window)->ItemAt(0)->Label(), label) == 0;
			window->Unlock();
			return same;
		});
	};
	auto ask = [&](MorphodromeView* which) {
		BMessage show(OptionsWindow::kShowViewOptions);
		show.AddPointer("view", which);
		window->PostMessage(&show);
	};

	view->SetNumberColor("DeepPink");
	view->SetArmyTime(true);
	view->SetButtonOneShowsDate(true);
	ask(other.get());
	// A check box message after it shows when it has been handled.
	window->PostMessage('btn1');
	ASSERT_TRUE(WaitFor([&] { return !view->ButtonOneShowsDate(); }));
	EXPECT_TRUE(shows(0, 0, 0, "White"));

	view->SetButtonOneShowsDate(true);
	ask(view.get());
	EXPECT_TRUE(shows(1, 1, 3, "DeepPink"));
	// Not one of the nine: nothing marked, the menu's title shows.
	view->SetNumberColor("Gold");
	view->SetArmyTime(false);
	ask(view.get());
	EXPECT_TRUE(shows(0, 1, -1, "Black"));
	// Showing the options sends none of the controls' messages.
	EXPECT_EQ(color_of(view.get()), "Gold");
	EXPECT_TRUE(view->ButtonOneShowsDate());
}

TEST_F(OptionsWindowTest, ColourMessageWithNothingMarkedIsDropped)
{
	std::unique_ptr<MorphodromeView> view(
		still_face(BRect(0, 0, 224, 64), "Gold", false, false));
	uint8 gold = view->Face().BackgroundIndex();
	auto* window = new OptionsWindow(view.get(), false, false);
	OwnedOptions owned(window);
	window->MoveToAndShow(60, 60);
	window->PostMessage('colo');
	// Messages are handled in order: a later one that does act shows that 'colo' was.
	ASSERT_TRUE(window->Lock());
	check_box(window, "showdate")->SetValue(1);
	window->Unlock();
	window->PostMessage('btn1');
	ASSERT_TRUE(WaitFor([&] { return view->ButtonOneShowsDate(); }));
	EXPECT_EQ(color_of(view.get()), "Gold");
	EXPECT_EQ(view->Face().BackgroundIndex(), gold);
}

TEST_F(OptionsWindowTest, PrimaryPressWithTheDateOptionShowsTheDate)
{
	ShowClock(still_face(BRect(0, 0, 224, 64), "Black", false, true));
	Press(QPoint(30, 20), Qt::LeftButton, Qt::LeftButton);
	EXPECT_TRUE(WaitFor([&] { return fView->Face().DisplayState() == kStateDate; }));
	Release(QPoint(30, 20), Qt::LeftButton);
	// Handled without a window: the press is over once the clock window is free again.
	OnClockThread([] {});
	EXPECT_TRUE(windows_titled(kTitle).empty());
	EXPECT_FALSE(fView->OptionsWindowOpen());
}

TEST_F(OptionsWindowTest, OtherPressesOpenTheWindowAtThePointer)
{
	struct Case {
		const char* what;
		bool date;
		Qt::MouseButton button;
		Qt::MouseButtons held;
		bool releasedFirst;
	} cases[] = {
		{"secondary with the date option", true, Qt::RightButton, Qt::RightButton, false},
		{"two buttons with the date option", true, Qt::RightButton,
			Qt::LeftButton | Qt::RightButton, false},
		{"primary already released", true, Qt::LeftButton, Qt::LeftButton, true},
		{"primary without the date option", false, Qt::LeftButton, Qt::LeftButton, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		ShowClock(still_face(BRect(0, 0, 224, 64), "Black", true, c.date));
		Press(QPoint(30, 20), c.button, c.held, c.releasedFirst);
		BWindow* options = OptionsShown();
		ASSERT_NE(options, nullptr);
		EXPECT_EQ(options->Frame().LeftTop(), BPoint(50 + 30, 50 + 20));
		EXPECT_EQ(fView->Face().DisplayState(), kStateTime);
		EXPECT_TRUE(fView->OptionsWindowOpen());
		// The new window shows the view's options.
		ASSERT_TRUE(options->Lock());
		EXPECT_EQ(check_box(options, "armytime")->Value(), 1);
		EXPECT_EQ(check_box(options, "showdate")->Value(), c.date ? 1 : 0);
		EXPECT_STREQ(menu_bar(options)->ItemAt(0)->Label(), "Black");
		options->Unlock();
		if (!c.releasedFirst)
			Release(QPoint(30, 20), c.button);
		ASSERT_TRUE(fMain->Lock());
		fMain->Quit();
		fMain = nullptr;
		// The view went with its window and took its options window along.
		EXPECT_TRUE(WaitFor([&] { return windows_titled(kTitle).empty(); }));
	}
}

TEST_F(OptionsWindowTest, PressWhileOpenMovesTheOneWindow)
{
	ShowClock(still_face(BRect(0, 0, 224, 64), "Red", false, false));
	Press(QPoint(10, 10), Qt::RightButton, Qt::RightButton, true);
	BWindow* first = OptionsShown();
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(first->Frame().LeftTop(), BPoint(60, 60));

	Press(QPoint(200, 40), Qt::RightButton, Qt::RightButton, true);
	ASSERT_TRUE(WaitFor([&] { return first->Frame().LeftTop() == BPoint(250, 90); }));
	std::vector<BWindow*> all = windows_titled(kTitle);
	ASSERT_EQ(all.size(), 1u);
	EXPECT_EQ(all[0], first);
	ASSERT_TRUE(first->Lock());
	EXPECT_FALSE(first->IsHidden());
	first->Unlock();
}

TEST_F(OptionsWindowTest, AfterClosingTheNextPressOpensAFreshWindow)
{
	ShowClock(still_face(BRect(0, 0, 224, 64), "Red", false, false));
	Press(QPoint(10, 10), Qt::RightButton, Qt::RightButton, true);
	BWindow* first = OptionsShown();
	ASSERT_NE(first, nullptr);
	BMessenger(first).SendMessage(B_QUIT_REQUESTED);
	ASSERT_TRUE(WaitFor([&] { return windows_titled(kTitle).empty(); }));
	EXPECT_FALSE(fView->OptionsWindowOpen());

	// Options changed meanwhile show in the new window.
	fView->SetArmyTime(true);
	fView->SetButtonOneShowsDate(true);
	fView->SetNumberColor("Orange");
	Press(QPoint(20, 30), Qt::RightButton, Qt::RightButton, true);
	BWindow* second = OptionsShown();
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(second->Frame().LeftTop(), BPoint(70, 80));
	ASSERT_TRUE(second->Lock());
	EXPECT_EQ(check_box(second, "armytime")->Value(), 1);
	EXPECT_EQ(check_box(second, "showdate")->Value(), 1);
	EXPECT_EQ(marked_index(color_menu(second)), 7);
	second->Unlock();
}

TEST_F(OptionsWindowTest, ViewRebuiltWithTheFlagMakesItsOwnWindow)
{
	MorphodromeView original(BRect(0, 0, 224, 64), "Magenta", false, false);
	original.SetOptionsWindowFlag(true);
	BMessage archive;
	ASSERT_EQ(original.Archive(&archive, true), B_OK);
	auto* rebuilt = dynamic_cast<MorphodromeView*>(MorphodromeView::Instantiate(&archive));
	ASSERT_NE(rebuilt, nullptr);
	ASSERT_TRUE(rebuilt->OptionsWindowOpen());
	ShowClock(rebuilt);

	Press(QPoint(40, 40), Qt::RightButton, Qt::RightButton, true);
	BWindow* options = OptionsShown();
	ASSERT_NE(options, nullptr);
	EXPECT_EQ(options->Frame().LeftTop(), BPoint(90, 90));
	ASSERT_TRUE(options->Lock());
	EXPECT_EQ(marked_index(color_menu(options)), 6);
	options->Unlock();
	// And it is the view's own from now on: the next press moves it.
	Press(QPoint(5, 5), Qt::RightButton, Qt::RightButton, true);
	ASSERT_TRUE(WaitFor([&] { return options->Frame().LeftTop() == BPoint(55, 55); }));
	EXPECT_EQ(windows_titled(kTitle).size(), 1u);
}

TEST_F(OptionsWindowTest, ClosingTheClockWhileTheWindowIsBusyClosesItSafely)
{
	// The options window is still working through a queue of changes, each a call into
	// the view, when the clock window and the view with it go away: it must close and never
	// touch the view again.
	for (int round = 0; round < 5; round++) {
		SCOPED_TRACE(round);
		ShowClock(new MorphodromeView(BRect(0, 0, 224, 64), "Red", false, false));
		Press(QPoint(10, 10), Qt::RightButton, Qt::RightButton, true);
		BWindow* options = OptionsShown();
		ASSERT_NE(options, nullptr);
		BMessenger messenger(options);
		BMessage colour('colo'), army('army'), date('btn1');
		for (int i = 0; i < 1000; i++) {
			messenger.SendMessage(&colour);
			messenger.SendMessage(&army);
			messenger.SendMessage(&date);
		}
		ASSERT_TRUE(fMain->Lock());
		fMain->Quit();
		fMain = nullptr;
		EXPECT_TRUE(WaitFor([&] { return !messenger.IsValid(); }));
	}
}

TEST_F(OptionsWindowTest, ApplicationQuitClosesBothWindows)
{
	// The application asks the clock window first; the view it takes along closes the
	// options window, which then has nothing left to ask.
	ShowClock(new MorphodromeView(BRect(0, 0, 224, 64), "Red", false, false));
	Press(QPoint(10, 10), Qt::RightButton, Qt::RightButton, true);
	ASSERT_NE(OptionsShown(), nullptr);
	EXPECT_TRUE(fApp->QuitRequested());
	fMain = nullptr;
	EXPECT_EQ(fApp->CountWindows(), 0);
}
