// How alerts, text views and windows look: sizes, margins, decorations.
#include <Alert.h>
#include <Font.h>
#include <Message.h>
#include <TextView.h>
#include <Window.h>

#include "../app/GuiTestSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

namespace {

const char kNotice[] =
	"Morphodrome\n"
	"Copyright 1999-2026 Korvane Software, with a notice line that is long\n"
	"\n"
	"Version .82\n"
	"Email : someone@example.com\n";

// The About box's steps: the name is selected, made bold, then 24 points.
BAlert* StyledAbout(const char* title)
{
	// The alert is returned before Go(), so the caller shows it already styled, and its size has
	// to follow the larger name.
	auto* alert = new BAlert(title, kNotice, "OK", "Webpage", NULL, B_WIDTH_AS_USUAL,
		B_INFO_ALERT);
	BTextView* text = alert->TextView();
	// Stylable comes first, so that a font can be set for the selected characters alone; the name
	// is the first 11.
	text->SetStylable(true);
	text->Select(0, 11);
	text->SetFontAndColor(be_bold_font, B_FONT_ALL, NULL);
	BFont font;
	// The font is read back at offset 2, inside the name, so the bold just set survives the change
	// of size. The selection still stands, and the fit test later expects it at 0 to 11.
	text->GetFontAndColor(2, &font, NULL);
	font.SetSize(24);
	text->SetFontAndColor(&font, B_FONT_ALL, NULL);
	return alert;
}

using AlertLookTest = GuiTest;

TEST_F(AlertLookTest, TheBoxFitsItsTextAfterStyling)
{
	BAlert* alert = StyledAbout("Fit");
	// Once a button has closed the alert its pointer must not be used; the messenger can still
	// tell that it is gone. Go(NULL) returns at once instead of waiting for a button, which lets
	// the test look at the open box.
	BMessenger messenger(alert);
	ASSERT_EQ(alert->Go(NULL), B_OK);
	QWidget* window = nullptr;
	QTextEdit* edit = nullptr;
	ASSERT_TRUE(WaitFor([&] {
		window = ShownWidgetTitled("Fit");
		edit = window != nullptr ? window->findChild<QTextEdit*>() : nullptr;
		if (edit == nullptr)
			return false;
		QTextCursor cursor(edit->document());
		// At position 1 the cursor reports the format of the character before it, the first
		// letter, so this waits until the last styling step has reached the widget.
		cursor.setPosition(1);
		return cursor.charFormat().font().pixelSize() == 24;
	}));
	// Let the window settle at its final size, then look at the lines as laid out.
	ASSERT_TRUE(WaitFor([&] {
		QSize before = window->size();
		QApplication::processEvents();
		return window->size() == before && edit->geometry().right() < window->width();
	}));
	QTextDocument* document = edit->document();
	// The result is dropped: asking for the size makes Qt finish the layout, and lineCount() below
	// counts only lines already laid out.
	document->documentLayout()->documentSize();
	int lines = 0;
	for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
		ASSERT_NE(block.layout(), nullptr);
		// A second line in a block would mean that the notice wrapped, so that the box is too
		// narrow for its longest line.
		EXPECT_EQ(block.layout()->lineCount(), 1) << block.text().toStdString();
		lines++;
	}
	// Five newlines make six blocks; the last one is empty and still has one line.
	EXPECT_EQ(lines, 6);
	EXPECT_EQ(document->begin().text(), QStringLiteral("Morphodrome"));
	// All of the text shows: the widget is as tall as its lines and inside the box.
	EXPECT_GE(edit->height() + 1, (int)document->size().height());
	EXPECT_LE(edit->geometry().bottom(), window->height());
	for (QPushButton* button : window->findChildren<QPushButton*>()) {
		EXPECT_GT(button->geometry().top(), edit->geometry().bottom());
		EXPECT_LE(button->geometry().right(), window->width());
	}

	// The selection made through the API is kept but not drawn.
	EXPECT_FALSE(edit->textCursor().hasSelection());
	// Starting at -1 shows that GetSelection() filled in both ends. The lock is held because the
	// alert now runs in a thread of its own.
	int32 start = -1, end = -1;
	ASSERT_TRUE(alert->Lock());
	alert->TextView()->GetSelection(&start, &end);
	alert->Unlock();
	EXPECT_EQ(start, 0);
	EXPECT_EQ(end, 11);

	QImage shown = edit->grab().toImage();
	// Alpha is forced to opaque on both sides below, so that only red, green and blue decide
	// whether a pixel has the highlight colour.
	QRgb highlight = edit->palette().color(QPalette::Highlight).rgb();
	int highlighted = 0;
	for (int y = 0; y < shown.height(); y++)
		for (int x = 0; x < shown.width(); x++)
			highlighted += (shown.pixel(x, y) | 0xff000000u) == (highlight | 0xff000000u);
	EXPECT_EQ(highlighted, 0);

	// No part of the box is left unpainted: around the icon and the text, and in the
	// corners, the background shows.
	QImage image;
	// Each try grabs the window again, until a pixel near the bottom left corner has the
	// background grey; the last grab is the one probed below.
	ASSERT_TRUE(WaitFor([&] {
		image = window->grab().toImage();
		QColor c = image.pixelColor(5, image.height() - 5);
		return c == QColor(216, 216, 216);
	}));
	for (QPoint at : {QPoint(20, image.height() / 2), QPoint(20, image.height() - 3),
			QPoint(image.width() - 3, image.height() - 3), QPoint(image.width() - 3, 3),
			QPoint(image.width() / 2, image.height() - 3)}) {
		EXPECT_EQ(image.pixelColor(at), QColor(216, 216, 216)) << at.x() << "," << at.y();
	}
	// Button 0 is the first label, "OK". Waiting for the messenger to go invalid keeps the alert
	// from outliving its test.
	window->findChild<QPushButton*>(QStringLiteral("be_alert_button0"))->click();
	EXPECT_TRUE(WaitFor([&] { return !messenger.IsValid(); }));
}

TEST_F(AlertLookTest, AShortTextKeepsTheUsualWidth)
{
	auto* alert = new BAlert("Short", "Fine.", "OK");
	BMessenger messenger(alert);
	ASSERT_EQ(alert->Go(NULL), B_OK);
	QWidget* window = nullptr;
	ASSERT_TRUE(WaitFor([&] {
		window = ShownWidgetTitled("Short");
		// The height test passes over a window that is found before it has grown to hold its text
		// and button.
		return window != nullptr && window->height() > 50;
	}));
	// "Fine." needs far less than 310 pixels, so a box shrunk to its text would fail here.
	EXPECT_EQ(window->width(), 310);
	window->findChild<QPushButton*>(QStringLiteral("be_alert_button0"))->click();
	EXPECT_TRUE(WaitFor([&] { return !messenger.IsValid(); }));
}

using TextLookTest = GuiTest;

// A plain text area: no frame, no scroll bars, the text exactly in its text rect, even
// when it does not all fit.
TEST_F(TextLookTest, TheTextSitsInItsTextRectWithoutScrollBars)
{
	auto* window = new BWindow(BRect(100, 100, 339, 239), "Notice", B_TITLED_WINDOW,
		B_NOT_RESIZABLE);
	// Both edges of a BRect count: 10 to 229 is 220 pixels and 60 to 99 is 40, the geometry
	// expected of the widget. The text rect is relative to that frame, and its 5 to 209 by 3 to 35
	// gives a viewport of 205 by 33.
	BRect frame(10, 60, 229, 99);
	BRect textRect(5, 3, 209, 35);
	auto* text = new BTextView(frame, "notice", textRect, B_FOLLOW_NONE, B_WILL_DRAW);
	text->SetText("Changes take effect when the clock restarts,\nor when you press Apply now. "
		"And a third sentence that cannot fit in two lines at all.");
	text->MakeEditable(false);
	window->AddChild(text);
	window->Show();
	QTextEdit* edit = nullptr;
	ASSERT_TRUE(WaitFor([&] {
		QWidget* widget = ShownWidgetTitled("Notice");
		edit = widget != nullptr ? widget->findChild<QTextEdit*>() : nullptr;
		// The widget may exist before its text arrives, so the wait is for both.
		return edit != nullptr && edit->toPlainText().startsWith(QStringLiteral("Changes"));
	}));
	EXPECT_EQ(edit->frameWidth(), 0);
	EXPECT_FALSE(edit->verticalScrollBar()->isVisible());
	EXPECT_FALSE(edit->horizontalScrollBar()->isVisible());
	EXPECT_EQ(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
	EXPECT_EQ(edit->document()->documentMargin(), 0);
	EXPECT_EQ(edit->geometry(), QRect(10, 60, 220, 40));
	EXPECT_EQ(edit->viewport()->geometry(), QRect(5, 3, 205, 33));

	// A new text rect moves the text.
	ASSERT_TRUE(window->Lock());
	// The change is made under the window's lock but reaches the widget on the GUI side later,
	// hence the wait rather than a direct comparison.
	text->SetTextRect(BRect(0, 0, 219, 39));
	window->Unlock();
	EXPECT_TRUE(WaitFor([&] { return edit->viewport()->geometry() == QRect(0, 0, 220, 40); }));
	ASSERT_TRUE(window->Lock());
	// Quit() needs the window locked and ends it together with its views; neither pointer may be
	// used afterwards.
	window->Quit();
}

using WindowLookTest = GuiTest;

TEST_F(WindowLookTest, DecorationsFollowTheWindowFlags)
{
	// The booleans are what the widget should show: three title bar buttons, and a size that
	// cannot change. "Bare" loses all three buttons yet is not fixed, since only B_NOT_RESIZABLE
	// fixes the size here.
	struct Case {
		const char* title;
		uint32 flags;
		bool maximize, minimize, close, fixed;
	} cases[] = {
		{"Fixed", B_NOT_RESIZABLE | B_NOT_ZOOMABLE, false, true, true, true},
		{"NoZoom", B_NOT_ZOOMABLE, false, true, true, false},
		{"Sizable", 0, true, true, true, false},
		{"Bare", B_NOT_CLOSABLE | B_NOT_MINIMIZABLE | B_NOT_ZOOMABLE, false, false, false, false},
	};
	// The loop does not wait for a quit window's widget to disappear, and widgets are looked up by
	// title, so each case needs a title of its own.
	for (const Case& c : cases) {
		auto* window = new BWindow(BRect(40, 40, 264, 104), c.title, B_TITLED_WINDOW, c.flags);
		window->Show();
		QWidget* widget = nullptr;
		ASSERT_TRUE(WaitFor([&] { return (widget = ShownWidgetTitled(c.title)) != nullptr; }));
		Qt::WindowFlags flags = widget->windowFlags();
		// With this hint Qt drops its default decorations, so the button flags tested next say
		// exactly which buttons are asked for.
		EXPECT_TRUE(flags & Qt::CustomizeWindowHint) << c.title;
		EXPECT_TRUE(flags & Qt::WindowTitleHint) << c.title;
		EXPECT_EQ(bool(flags & Qt::WindowMaximizeButtonHint), c.maximize) << c.title;
		EXPECT_EQ(bool(flags & Qt::WindowMinimizeButtonHint), c.minimize) << c.title;
		EXPECT_EQ(bool(flags & Qt::WindowCloseButtonHint), c.close) << c.title;
		// A fixed size shows as equal minimum and maximum: 40 to 264 by 40 to 104, edges included,
		// is 225 by 65.
		EXPECT_EQ(widget->minimumSize() == widget->maximumSize(), c.fixed) << c.title;
		if (c.fixed) {
			EXPECT_EQ(widget->maximumSize(), QSize(225, 65)) << c.title;
		}
		ASSERT_TRUE(window->Lock());
		window->Quit();
	}
}

// What each type makes of its widget, with the flags that do not restrict it: the window
// manager's window type, the decoration, the stacking, and the close box with Command+W.
TEST_F(WindowLookTest, EachTypeHasItsDecoration)
{
	// Some results come from the type alone, with flags 0: the modal window has no minimize
	// button, and the desktop window is fixed and stays at the bottom. A bordered window is fixed
	// only when B_NOT_RESIZABLE is given, as the last case shows.
	struct Case {
		const char* title;
		window_type type;
		uint32 flags;
		Qt::WindowType qtType;
		bool frameless, below, maximize, minimize, close, focus, fixed;
	} cases[] = {
		{"Titled", B_TITLED_WINDOW, 0, Qt::Window, false, false, true, true, true, true, false},
		{"Document", B_DOCUMENT_WINDOW, 0, Qt::Window, false, false, true, true, true, true,
			false},
		{"Modal", B_MODAL_WINDOW, 0, Qt::Dialog, false, false, true, false, true, true, false},
		{"Floating", B_FLOATING_WINDOW, 0, Qt::Tool, false, false, true, true, true, true,
			false},
		{"Unfocused", B_FLOATING_WINDOW, B_AVOID_FOCUS, Qt::Tool, false, false, true, true,
			true, false, false},
		{"Bordered", B_BORDERED_WINDOW, 0, Qt::Window, true, false, false, false, false, true,
			false},
		{"Untyped", B_UNTYPED_WINDOW, 0, Qt::Window, true, false, false, false, false, true,
			false},
		{"Backdrop", B_DESKTOP_WINDOW, 0, Qt::Window, true, true, false, false, false, true,
			true},
		// The flags that restrict a decorated window leave the others as they are.
		{"Closed", B_BORDERED_WINDOW, B_NOT_CLOSABLE | B_NOT_RESIZABLE, Qt::Window, true, false,
			false, false, false, true, true},
	};
	for (const Case& c : cases) {
		auto* window = new BWindow(BRect(40, 40, 264, 104), c.title, c.type, c.flags);
		// Asked before Show(), so the shortcuts must be there from construction. The W one goes
		// with the close box, while Q is on every type, even where closing is refused.
		EXPECT_EQ(window->HasShortcut('w', 0), c.close) << c.title;
		EXPECT_TRUE(window->HasShortcut('q', 0)) << c.title;
		window->Show();
		QWidget* widget = nullptr;
		ASSERT_TRUE(WaitFor([&] { return (widget = ShownWidgetTitled(c.title)) != nullptr; }));
		Qt::WindowFlags flags = widget->windowFlags();
		// windowType() leaves out the hint bits, which are compared one by one below.
		EXPECT_EQ(widget->windowType(), c.qtType) << c.title;
		EXPECT_EQ(bool(flags & Qt::FramelessWindowHint), c.frameless) << c.title;
		EXPECT_EQ(bool(flags & Qt::WindowStaysOnBottomHint), c.below) << c.title;
		// A title bar is expected exactly where there is a frame, so the table has no column for
		// it.
		EXPECT_EQ(bool(flags & Qt::WindowTitleHint), !c.frameless) << c.title;
		EXPECT_EQ(bool(flags & Qt::WindowMaximizeButtonHint), c.maximize) << c.title;
		EXPECT_EQ(bool(flags & Qt::WindowMinimizeButtonHint), c.minimize) << c.title;
		EXPECT_EQ(bool(flags & Qt::WindowCloseButtonHint), c.close) << c.title;
		// Qt's flag says the opposite of the column: it is set when the window refuses focus.
		EXPECT_EQ(!(flags & Qt::WindowDoesNotAcceptFocus), c.focus) << c.title;
		EXPECT_EQ(widget->minimumSize() == widget->maximumSize(), c.fixed) << c.title;
		ASSERT_TRUE(window->Lock());
		window->Quit();
	}
}

}
