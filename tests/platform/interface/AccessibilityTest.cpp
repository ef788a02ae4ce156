// What a screen reader finds of a window's views through Qt's accessibility: a drawn view
// as a label with the name and text it gave, and a control by the name it was given. (What
// a listening reader is told needs the desktop's accessibility bus: the end-to-end test.)
#include <CheckBox.h>
#include <Message.h>
#include <View.h>
#include <Window.h>

#include "../app/GuiTestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QWidget>

#include <string>
#include <thread>
#include <vector>

namespace {

// The window's accessible children that are labels.
std::vector<QAccessibleInterface*>
labels_of(QWidget* window)
{
	std::vector<QAccessibleInterface*> labels;
	QAccessibleInterface* object = QAccessible::queryAccessibleInterface(window);
	for (int i = 0; object != nullptr && i < object->childCount(); i++) {
		QAccessibleInterface* child = object->child(i);
		if (child != nullptr && child->role() == QAccessible::StaticText)
			labels.push_back(child);
	}
	return labels;
}

std::string
text_of(QAccessibleInterface* object)
{
	QAccessibleTextInterface* text = object->textInterface();
	return text != nullptr ? text->text(0, text->characterCount()).toStdString() : "(none)";
}

class AccessibilityTest : public GuiTest {
protected:
	void TearDown() override
	{
		if (fWindow != nullptr && fWindow->Lock())
			fWindow->Quit();
		GuiTest::TearDown();
	}

	// A shown window with one drawn view that says who it is, and one that says nothing.
	QWidget* ShowWindow()
	{
		fWindow = new BWindow(BRect(40, 30, 264, 94), "Spoken", B_TITLED_WINDOW, 0);
		fFace = new BView(BRect(0, 0, 224, 64), "face", B_FOLLOW_NONE, B_WILL_DRAW);
		fFace->SetAccessibleName("Clock");
		fFace->AddChild(new BView(BRect(217, 57, 224, 64), "silent", B_FOLLOW_NONE, B_WILL_DRAW));
		fWindow->AddChild(fFace);
		fWindow->Show();
		QWidget* widget = nullptr;
		EXPECT_TRUE(WaitFor([&] { return (widget = ShownWidgetTitled("Spoken")) != nullptr; }));
		return widget;
	}

	BWindow* fWindow = nullptr;
	BView* fFace = nullptr;
};

}

TEST_F(AccessibilityTest, ADrawnViewIsALabelOfItsWindowWithItsNameAndText)
{
	QWidget* widget = ShowWindow();
	ASSERT_NE(widget, nullptr);
	// Any thread gives the text, the Clocker's for a clock.
	std::thread([this] { fFace->SetAccessibleText("08:17:23"); }).join();

	std::vector<QAccessibleInterface*> labels;
	ASSERT_TRUE(WaitFor([&] { return (labels = labels_of(widget)).size() == 1; }));
	QAccessibleInterface* label = labels[0];
	EXPECT_EQ(label->text(QAccessible::Name).toStdString(), "Clock");
	EXPECT_EQ(text_of(label), "08:17:23");
	EXPECT_TRUE(label->state().readOnly);
	EXPECT_EQ(label->parent(), QAccessible::queryAccessibleInterface(widget));
	EXPECT_EQ(label->rect(), QRect(widget->mapToGlobal(QPoint(0, 0)), QSize(225, 65)));

	fFace->SetAccessibleText("08:17:24");
	EXPECT_EQ(text_of(label), "08:17:24");

	// Out of the window, out of the reader's sight.
	ASSERT_TRUE(fWindow->Lock());
	fWindow->RemoveChild(fFace);
	fWindow->Unlock();
	EXPECT_TRUE(WaitFor([&] { return labels_of(widget).empty(); }));
	delete fFace;
}

TEST_F(AccessibilityTest, AControlTakesTheNameItWasGiven)
{
	fWindow = new BWindow(BRect(40, 30, 239, 129), "Named", B_TITLED_WINDOW, 0);
	auto* box = new BCheckBox(BRect(10, 10, 150, 25), "box", "Show 24 hour time",
		new BMessage('army'));
	box->SetAccessibleName("Hours");
	fWindow->AddChild(box);
	fWindow->Show();
	QCheckBox* widget = nullptr;
	ASSERT_TRUE(WaitFor([&] {
		QWidget* window = ShownWidgetTitled("Named");
		return window != nullptr && (widget = window->findChild<QCheckBox*>()) != nullptr;
	}));
	EXPECT_EQ(widget->accessibleName().toStdString(), "Hours");
	ASSERT_TRUE(fWindow->Lock());
	box->SetAccessibleName("24 hours");
	fWindow->Unlock();
	EXPECT_TRUE(WaitFor([&] { return widget->accessibleName() == "24 hours"; }));
}
