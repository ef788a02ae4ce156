// Pop-up menus shown at a point, and the dragger's menu built on them: real Qt menus on the
// offscreen platform, chosen through their actions as a click would.
#include <AppDefs.h>
#include <Dragger.h>
#include <MenuItem.h>
#include <Message.h>
#include <PopUpMenu.h>
#include <Window.h>

#include "../app/GuiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <atomic>
#include <thread>

namespace {

using PopUpMenuTest = GuiTest;

// The pop-up menu on show, if there is one.
QMenu* ShownMenu()
{
	for (QWidget* widget : QApplication::topLevelWidgets()) {
		auto* menu = qobject_cast<QMenu*>(widget);
		if (menu != nullptr && menu->isVisible())
			return menu;
	}
	return nullptr;
}

// Every menu shown has gone, its widget deleted: none is left to leak.
bool NoMenus()
{
	// Hidden menus count here, unlike in ShownMenu(), so this turns true only when the widgets
	// themselves are gone.
	for (QWidget* widget : QApplication::topLevelWidgets()) {
		if (qobject_cast<QMenu*>(widget) != nullptr)
			return false;
	}
	return true;
}

QStringList Labels(QMenu* menu)
{
	QStringList labels;
	for (QAction* action : menu->actions())
		labels << action->text();
	return labels;
}

// Records what reaches it, and the "replicant" pointer of a B_TRASH_TARGET.
class Listener : public BHandler {
public:
	Listener() : BHandler("listener") {}
	void MessageReceived(BMessage* message) override
	{
		// The pointer is stored before the message is recorded, so a test that has seen the count
		// finds it set.
		if (message->what == B_TRASH_TARGET) {
			void* pointer = nullptr;
			message->FindPointer("replicant", &pointer);
			replicant = pointer;
		}
		recorder.Add(message);
	}
	Recorder recorder;
	std::atomic<void*> replicant{nullptr};
};

class ListeningView : public BView {
public:
	explicit ListeningView(BRect frame) : BView(frame, "face", B_FOLLOW_NONE, B_WILL_DRAW) {}
	// Nothing is passed on to BView: the view just records.
	void MessageReceived(BMessage* message) override { recorder.Add(message); }
	Recorder recorder;
};

TEST_F(PopUpMenuTest, AWaitingGoReturnsTheChosenItemAndInvokesIt)
{
	auto* window = new BWindow(BRect(10, 10, 109, 59), "Host", B_TITLED_WINDOW, 0);
	Listener listener;
	window->AddHandler(&listener);
	window->Show();

	BPopUpMenu menu("menu", false, false);
	auto* first = new BMenuItem("First", new BMessage('frst'));
	auto* second = new BMenuItem("Second", new BMessage('scnd'));
	second->SetTarget(&listener);
	menu.AddItem(first);
	menu.AddItem(second);
	std::atomic<BMenuItem*> chosen{nullptr};
	std::atomic<bool> returned{false};
	// Go() blocks until the menu closes, so it runs in a thread of its own and leaves this one
	// free to work the Qt menu. `returned` is set last: once it is true, `chosen` holds the
	// answer.
	std::thread asker([&] {
		chosen = menu.Go(BPoint(40, 50), true);
		returned = true;
	});
	QMenu* shown = nullptr;
	ASSERT_TRUE(WaitFor([&] { return (shown = ShownMenu()) != nullptr; }));
	EXPECT_EQ(Labels(shown), (QStringList{"First", "Second"}));
	EXPECT_EQ(shown->pos(), QPoint(40, 50));
	EXPECT_FALSE(returned);
	// trigger() chooses the item but leaves the menu open; hide() does the closing that a real
	// click brings.
	shown->actions().at(1)->trigger();
	shown->hide();
	ASSERT_TRUE(WaitFor([&] { return returned.load(); }));
	// Joining before Go() has returned would block the thread that Qt needs to close the menu.
	asker.join();
	EXPECT_EQ(chosen, second);
	ASSERT_TRUE(WaitFor([&] { return listener.recorder.CountOf('scnd') == 1; }));
	// The index is the item's position in the menu, 1 for the second.
	EXPECT_EQ(listener.recorder.Records().at(0).index, 1);

	// Closed without a choice: nothing chosen, nothing sent.
	returned = false;
	std::thread closer([&] {
		chosen = menu.Go(BPoint(0, 0), true);
		returned = true;
	});
	ASSERT_TRUE(WaitFor([&] { return (shown = ShownMenu()) != nullptr; }));
	shown->hide();
	ASSERT_TRUE(WaitFor([&] { return returned.load(); }));
	closer.join();
	// The variable still held `second` from the first round, so null here is a fresh answer.
	EXPECT_EQ(chosen, nullptr);
	EXPECT_EQ(listener.recorder.Count(), 1u);
	EXPECT_TRUE(WaitFor(NoMenus));
	ASSERT_TRUE(window->Lock());
	// The listener is a local of this test, so the window gives it up before quitting.
	window->RemoveHandler(&listener);
	window->Quit();
}

TEST_F(PopUpMenuTest, AnAsynchronousChoiceStillReachesItsTargetOnceTheMenuIsGone)
{
	auto* window = new BWindow(BRect(10, 10, 109, 59), "Host", B_TITLED_WINDOW, 0);
	Listener listener;
	window->AddHandler(&listener);
	window->Show();
	{
		BPopUpMenu menu("menu", false, false);
		auto* item = new BMenuItem("Only", new BMessage('only'));
		item->SetTarget(&listener);
		menu.AddItem(item);
		// The last argument makes the call asynchronous: it returns null at once, and the block's
		// end destroys the menu and its item while the choice is still open. The item's message
		// and target must outlive them.
		EXPECT_EQ(nullptr, menu.Go(BPoint(5, 5), true, true, true));
	}
	QMenu* shown = nullptr;
	ASSERT_TRUE(WaitFor([&] { return (shown = ShownMenu()) != nullptr; }));
	shown->actions().at(0)->trigger();
	shown->hide();
	EXPECT_TRUE(WaitFor([&] { return listener.recorder.CountOf('only') == 1; }));
	EXPECT_TRUE(WaitFor(NoMenus));
	ASSERT_TRUE(window->Lock());
	window->RemoveHandler(&listener);
	window->Quit();
}

using DraggerMenuTest = GuiTest;

// A secondary press on the handle, as the window gets it from the mouse.
void PressSecondary(BWindow* window, BPoint where)
{
	BMessage press(B_MOUSE_DOWN);
	press.AddPoint("where", where);
	press.AddInt32("buttons", B_SECONDARY_MOUSE_BUTTON);
	press.AddInt32("clicks", 1);
	// PostMessage() copies the message, so a local one will do. `where` is in the window's
	// coordinates.
	window->PostMessage(&press);
}

TEST_F(DraggerMenuTest, OffersTheAboutBoxAndInAShelfTheRemoval)
{
	auto* window = new BWindow(BRect(100, 100, 199, 149), "Shelf", B_TITLED_WINDOW, 0);
	auto* face = new ListeningView(BRect(0, 0, 99, 49));
	// The dragger takes the bottom right 8 by 8 pixels of the view, 92 to 99 across and 42 to 49
	// down; both presses below land in it.
	auto* dragger = new BDragger(BRect(92, 42, 99, 49), face);
	face->AddChild(dragger);
	window->AddChild(face);
	Listener shelf;
	window->AddHandler(&shelf);
	window->Show();

	// In its own window the view is no replicant: the menu only has its About item.
	PressSecondary(window, BPoint(95, 45));
	QMenu* shown = nullptr;
	ASSERT_TRUE(WaitFor([&] { return (shown = ShownMenu()) != nullptr; }));
	EXPECT_EQ(Labels(shown), QStringList{"About face"});
	// The menu opens at the press in screen coordinates: the window's corner (100, 100) plus (95,
	// 45).
	EXPECT_EQ(shown->pos(), QPoint(195, 145));
	shown->actions().at(0)->trigger();
	shown->hide();
	ASSERT_TRUE(WaitFor([&] { return face->recorder.CountOf(B_ABOUT_REQUESTED) == 1; }));
	ASSERT_TRUE(WaitFor(NoMenus));

	ASSERT_TRUE(window->Lock());
	EXPECT_FALSE(dragger->InShelf());
	// The listener plays the shelf; having a messenger to it is what makes InShelf() true and adds
	// the second item.
	dragger->SetShelf(BMessenger(&shelf));
	EXPECT_TRUE(dragger->InShelf());
	window->Unlock();
	PressSecondary(window, BPoint(93, 43));
	ASSERT_TRUE(WaitFor([&] { return (shown = ShownMenu()) != nullptr; }));
	EXPECT_EQ(Labels(shown), (QStringList{"About face", "Remove Replicant"}));
	shown->actions().at(1)->trigger();
	shown->hide();
	ASSERT_TRUE(WaitFor([&] { return shelf.recorder.CountOf(B_TRASH_TARGET) == 1; }));
	EXPECT_EQ(shelf.replicant.load(), (void*)face);
	// Still the one request from the first menu: the removal asked for no About box.
	EXPECT_EQ(face->recorder.CountOf(B_ABOUT_REQUESTED), 1u);
	EXPECT_TRUE(WaitFor(NoMenus));
	ASSERT_TRUE(window->Lock());
	window->RemoveHandler(&shelf);
	window->Quit();
}

}
