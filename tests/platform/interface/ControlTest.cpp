/*
 * Builds a window of Be controls and works it from both ends: through the Qt widgets, as a user
 * would, and through calls on the controls. A click goes from the widget to its control and on as
 * a message to OptionsLike, which notes the state it finds in its own thread and then tells the
 * Recorder. The tests wait for that record before they read the noted state, and they lock the
 * window to use the controls once it is shown.
 */
#include <CheckBox.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <PopUpMenu.h>
#include <StringView.h>
#include <Window.h>

#include "../app/GuiTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

namespace {

// The menu keeps this order and the tests index into it: 3 is DeepPink, 4 Red, 5 Black and 7
// Orange.
const char* kColours[] = {"White", "CadetBlue", "DarkKhaki", "DeepPink", "Red", "Black",
	"Magenta", "Orange", "Yellow"};

class OptionsLike : public BWindow {
public:
	OptionsLike(Recorder* recorder)
		: BWindow(BRect(50, 60, 290, 200), "Options", B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE),
		  fRecorder(recorder)
	{
		BView* prefs = new BView(Bounds(), "prefs", B_FOLLOW_ALL, B_WILL_DRAW);
		prefs->SetViewColor(216, 216, 216);
		AddChild(prefs);
		army = new BCheckBox(BRect(13, 15, 230, 25), "armytime", "Show 24 hour time", new BMessage('army'));
		army->SetValue(1);
		army->SetTarget(this);
		prefs->AddChild(army);
		date = new BCheckBox(BRect(13, 30, 230, 30), "showdate", "Button 1 Shows Date", new BMessage('btn1'));
		date->SetTarget(this);
		prefs->AddChild(date);
		label = new BStringView(BRect(13, 60, 230, 78), "Label2", "Color of background");
		label->SetFontSize(20);
		prefs->AddChild(label);
		bar = new BMenuBar(BRect(20, 80, 103, 95), "menuBar", B_FOLLOW_NONE, B_ITEMS_IN_ROW, true);
		// The two flags turn on radio mode, where marking one item unmarks the others, and make
		// the bar show the marked item's label in place of the title.
		menu = new BPopUpMenu("Black", true, true, B_ITEMS_IN_COLUMN);
		for (const char* name : kColours) {
			auto* item = new BMenuItem(name, new BMessage('colo'));
			menu->AddItem(item);
			item->SetTarget(this);
		}
		bar->AddItem(menu);
		prefs->AddChild(bar);
	}

	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> guard(lock);
		if (message->what == 'colo') {
			// Looked up while the message is handled, to show that the mark has already moved by
			// the time the target hears of the choice.
			BMenuItem* marked = menu->FindMarked();
			markedAtReceipt.push_back(marked != nullptr ? marked->Label() : "");
		}
		if (message->what == 'army' || message->what == 'btn1')
			values.push_back(message->FindInt32("be:value"));
		// This comes last, so a test that sees the record also finds values and markedAtReceipt
		// filled in.
		fRecorder->Add(message);
	}

	BCheckBox* army;
	BCheckBox* date;
	BStringView* label;
	BMenuBar* bar;
	BPopUpMenu* menu;
	// Guards the two lists below, which the window's thread writes and the test's thread reads.
	std::mutex lock;
	std::vector<std::string> markedAtReceipt;
	std::vector<int32> values;

private:
	Recorder* fRecorder;
};

using ControlTest = GuiTest;

// Returns null until a check box with exactly this text exists, which lets the callers poll with
// it.
QCheckBox* BoxLabelled(QWidget* window, const char* text)
{
	for (QCheckBox* box : window->findChildren<QCheckBox*>()) {
		if (box->text() == QString::fromUtf8(text))
			return box;
	}
	return nullptr;
}

TEST_F(ControlTest, CheckBoxesSendTheirMessageToTheTargetWhenTheUserToggles)
{
	Recorder recorder;
	auto* window = new OptionsLike(&recorder);
	EXPECT_EQ(window->army->Value(), B_CONTROL_ON);
	EXPECT_EQ(window->date->Value(), B_CONTROL_OFF);
	window->Show();
	QWidget* widget = nullptr;
	QCheckBox* army = nullptr;
	QCheckBox* date = nullptr;
	ASSERT_TRUE(WaitFor([&] {
		widget = WidgetTitled("Options");
		army = widget != nullptr ? BoxLabelled(widget, "Show 24 hour time") : nullptr;
		date = widget != nullptr ? BoxLabelled(widget, "Button 1 Shows Date") : nullptr;
		return army != nullptr && date != nullptr && army->isVisible();
	}));
	EXPECT_TRUE(army->isChecked());
	EXPECT_FALSE(date->isChecked());
	// The zero-height frame still shows a whole check box, from its top down.
	EXPECT_GE(date->height(), date->sizeHint().height());
	EXPECT_EQ(date->geometry().topLeft(), QPoint(13, 30));

	date->click();
	ASSERT_TRUE(WaitFor([&] { return recorder.CountOf('btn1') == 1; }));
	// The click happens in the GUI thread, but the message has to be handled in the window's own.
	EXPECT_EQ(recorder.Records()[0].thread, window->Thread());
	army->click();
	ASSERT_TRUE(WaitFor([&] { return recorder.CountOf('army') == 1; }));
	{
		std::lock_guard<std::mutex> guard(window->lock);
		// The date box was off and went on, then the army box was on and went off, in the order of
		// the clicks.
		EXPECT_EQ(window->values, (std::vector<int32>{B_CONTROL_ON, B_CONTROL_OFF}));
	}
	ASSERT_TRUE(window->Lock());
	EXPECT_EQ(window->date->Value(), B_CONTROL_ON);
	EXPECT_EQ(window->army->Value(), B_CONTROL_OFF);
	// Set by the program: shown, and nothing is sent.
	window->army->SetValue(B_CONTROL_ON);
	window->Unlock();
	ASSERT_TRUE(WaitFor([&] { return army->isChecked(); }));
	// Once the widget shows the new value, 'sync' is queued behind anything the change might have
	// sent. When it arrives, an 'army' count still at 1 means that only the click sent a message.
	BMessenger(window).SendMessage('sync');
	ASSERT_TRUE(WaitFor([&] { return recorder.CountOf('sync') == 1; }));
	EXPECT_EQ(recorder.CountOf('army'), 1u);

	QLabel* label = widget->findChild<QLabel*>();
	ASSERT_NE(label, nullptr);
	EXPECT_EQ(label->text(), QString("Color of background"));
	EXPECT_EQ(label->font().pixelSize(), 20);
	ASSERT_TRUE(window->Lock());
	window->Quit();
}

TEST_F(ControlTest, RadioMenuMovesTheMarkAndTheBarShowsTheMarkedLabel)
{
	Recorder recorder;
	auto* window = new OptionsLike(&recorder);
	BMenuItem* superitem = window->menu->Superitem();
	ASSERT_NE(superitem, nullptr);
	EXPECT_EQ(window->bar->ItemAt(0), superitem);
	EXPECT_EQ(window->menu->CountItems(), 9);
	// Nothing marked: the menu's title.
	EXPECT_EQ(window->menu->FindMarked(), nullptr);
	EXPECT_STREQ(superitem->Label(), "Black");
	// "Black" is both the menu's title and an item, so it cannot show by itself where the label
	// comes from. Marking Red first does.
	window->menu->ItemAt(4)->SetMarked(true);
	EXPECT_STREQ(superitem->Label(), "Red");
	window->menu->ItemAt(5)->SetMarked(true);
	EXPECT_FALSE(window->menu->ItemAt(4)->IsMarked());
	EXPECT_STREQ(superitem->Label(), "Black");
	window->menu->ItemAt(4)->SetMarked(true);
	window->Show();

	QMenuBar* bar = nullptr;
	QMenu* popUp = nullptr;
	ASSERT_TRUE(WaitFor([&] {
		QWidget* widget = WidgetTitled("Options");
		bar = widget != nullptr ? widget->findChild<QMenuBar*>() : nullptr;
		popUp = bar != nullptr ? bar->findChild<QMenu*>() : nullptr;
		return popUp != nullptr && popUp->title() == "Red";
	}));
	EXPECT_EQ(bar->geometry().topLeft(), QPoint(20, 80));

	// The user chooses DeepPink: the target finds it marked when the message arrives.
	QList<QAction*> actions = popUp->actions();
	ASSERT_EQ(actions.size(), 9);
	EXPECT_TRUE(actions[4]->isChecked());
	actions[3]->trigger();
	ASSERT_TRUE(WaitFor([&] { return recorder.CountOf('colo') == 1; }));
	{
		std::lock_guard<std::mutex> guard(window->lock);
		EXPECT_EQ(window->markedAtReceipt, std::vector<std::string>{"DeepPink"});
	}
	ASSERT_TRUE(WaitFor([&] {
		// The menu is looked up again on each try, so the test does not depend on the earlier
		// QMenu surviving the change of label.
		popUp = bar->findChild<QMenu*>();
		return popUp != nullptr && popUp->title() == "DeepPink";
	}));
	ASSERT_TRUE(window->Lock());
	EXPECT_TRUE(window->menu->ItemAt(3)->IsMarked());
	EXPECT_FALSE(window->menu->ItemAt(4)->IsMarked());
	EXPECT_STREQ(superitem->Label(), "DeepPink");
	EXPECT_EQ(window->menu->FindItem("Orange"), window->menu->ItemAt(7));
	window->Quit();
}

TEST_F(ControlTest, MenuItemWithoutTargetSpeaksToItsWindow)
{
	Recorder recorder;
	auto* window = new OptionsLike(&recorder);
	// This item gets no SetTarget(), unlike those made in the constructor, so Invoke() has to fall
	// back on the window that holds the menu.
	auto* loose = new BMenuItem("Loose", new BMessage('lose'));
	window->menu->AddItem(loose);
	window->Show();
	ASSERT_TRUE(window->Lock());
	EXPECT_EQ(loose->Invoke(), B_OK);
	window->Unlock();
	ASSERT_TRUE(WaitFor([&] { return recorder.CountOf('lose') == 1; }));
	ASSERT_TRUE(window->Lock());
	window->Quit();
}

}
