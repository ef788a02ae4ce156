/*
 * Drives text views, alerts and draggers, and compares their state with what the Qt widgets show.
 * Alerts are answered by a timer that polls for the window and then clicks a button or sends a
 * key, so even a Go() that blocks the test's thread gets its answer. Answers sent through an
 * invoker arrive at a Target looper, which records them in its own thread.
 */
#include <Alert.h>
#include <AppDefs.h>
#include <Bitmap.h>
#include <Dragger.h>
#include <Invoker.h>
#include <Message.h>
#include <SystemPalette.h>
#include <TextView.h>
#include <Window.h>

#include "../app/GuiTestSupport.h"

#include <QApplication>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

namespace {

// Its messages are handled in the looper's thread while the test reads from another, hence the
// lock around fWhich. The Recorder is borrowed and has to outlive the looper.
class Target : public BLooper {
public:
	explicit Target(Recorder* recorder) : BLooper("target"), fRecorder(recorder) {}
	void MessageReceived(BMessage* message) override
	{
		fRecorder->Add(message);
		std::lock_guard<std::mutex> guard(fLock);
		// -99 marks a message that carries no button index, such as 'sync', and cannot be mistaken
		// for an index or for -1.
		fWhich.push_back(message->HasData("which", B_INT32_TYPE) ? message->FindInt32("which") : -99);
	}
	std::vector<int32> Which()
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fWhich;
	}

private:
	Recorder* fRecorder;
	std::mutex fLock;
	std::vector<int32> fWhich;
};

const char* kAboutText = "Morphodrome\nA notice\n\nVersion .82\nEmail : someone@example.com\n";

using TextViewTest = GuiTest;

TEST_F(TextViewTest, FontOfTheSelectionOnlyChangesThatRange)
{
	auto* window = new BWindow(BRect(0, 0, 299, 149), "Text", B_TITLED_WINDOW, 0);
	auto* text = new BTextView(BRect(0, 0, 299, 149), "text", BRect(0, 0, 299, 149),
		B_FOLLOW_ALL, B_WILL_DRAW);
	window->AddChild(text);
	text->SetText(kAboutText);
	EXPECT_EQ(text->TextLength(), (int32)strlen(kAboutText));
	EXPECT_STREQ(text->Text(), kAboutText);
	text->SetStylable(true);
	// "Morphodrome" is 11 characters long, so the selection covers offsets 0 to 10. Offset 11, the
	// line break after it, is the first that must keep the plain font.
	text->Select(0, 11);
	int32 start, end;
	text->GetSelection(&start, &end);
	EXPECT_EQ(start, 0);
	EXPECT_EQ(end, 11);

	// The steps an About box takes: bold, then read back and enlarged.
	text->SetFontAndColor(be_bold_font, B_FONT_ALL);
	BFont font;
	text->GetFontAndColor(2, &font);
	EXPECT_EQ(font, *be_bold_font);
	font.SetSize(24);
	text->SetFontAndColor(&font, B_FONT_ALL);

	for (int32 offset : {0, 5, 10}) {
		BFont at;
		rgb_color color;
		text->GetFontAndColor(offset, &at, &color);
		EXPECT_STREQ(at.Style(), be_bold_font->Style()) << offset;
		EXPECT_EQ(at.Size(), 24) << offset;
		EXPECT_EQ(color.red, 0);
	}
	for (int32 offset : {11, 12, 30, text->TextLength() - 1}) {
		BFont at;
		text->GetFontAndColor(offset, &at);
		EXPECT_EQ(at, *be_plain_font) << offset;
	}

	// The widget shows the same.
	window->Show();
	QTextEdit* edit = nullptr;
	auto formatAt = [&](int position) {
		QTextCursor cursor(edit->document());
		// charFormat() describes the character before the cursor, so the cursor goes one past the
		// character that is asked about.
		cursor.setPosition(position + 1);
		return cursor.charFormat();
	};
	ASSERT_TRUE(WaitFor([&] {
		QWidget* widget = WidgetTitled("Text");
		edit = widget != nullptr ? widget->findChild<QTextEdit*>() : nullptr;
		// The order matters: formatAt() uses edit, which has to be found first. Waiting for the
		// text and the size together keeps the checks below from reading a widget that is only
		// partly updated.
		return edit != nullptr && edit->toPlainText() == QString::fromUtf8(kAboutText)
			&& formatAt(2).font().pixelSize() == 24;
	}));
	for (int position : {0, 5, 10}) {
		EXPECT_TRUE(formatAt(position).font().bold()) << position;
		EXPECT_EQ(formatAt(position).font().pixelSize(), 24) << position;
	}
	for (int position : {11, 12, 30}) {
		EXPECT_FALSE(formatAt(position).font().bold()) << position;
		EXPECT_EQ(formatAt(position).font().pixelSize(), be_plain_font->Size()) << position;
	}
	// Quit() must be called with the window locked. It deletes the window and the views in it, so
	// none of them can be used afterwards.
	ASSERT_TRUE(window->Lock());
	window->Quit();
}

TEST_F(TextViewTest, WithoutStylesOneFontCoversAllTheText)
{
	BTextView text(BRect(0, 0, 99, 99), "plain", BRect(0, 0, 99, 99), B_FOLLOW_ALL, B_WILL_DRAW);
	text.SetText("one two three");
	EXPECT_FALSE(text.IsStylable());
	text.Select(4, 7);
	BFont big(*be_plain_font);
	big.SetSize(30);
	rgb_color red = {255, 0, 0, 255};
	// The selection is only "two", yet offsets 0 and 12 change as well. B_FONT_SIZE takes nothing
	// but the size from the font, so the family stays that of the plain font.
	text.SetFontAndColor(&big, B_FONT_SIZE, &red);
	for (int32 offset : {0, 5, 12}) {
		BFont at;
		rgb_color color;
		text.GetFontAndColor(offset, &at, &color);
		EXPECT_EQ(at.Size(), 30);
		EXPECT_STREQ(at.Family(), be_plain_font->Family());
		EXPECT_EQ(color.red, 255);
	}
	// Offsets are clamped to the text.
	text.Select(-5, 100);
	int32 start, end;
	text.GetSelection(&start, &end);
	EXPECT_EQ(start, 0);
	EXPECT_EQ(end, 13);
	// Insert() replaces the selection, here all 13 characters, so nothing but the new text is
	// left.
	text.Insert("!");
	EXPECT_STREQ(text.Text(), "!");
}

using AlertTest = GuiTest;

// Clicks the alert's button with that index once its widget exists.
void ClickWhenShown(const char* title, int index)
{
	// Each tick that finds no visible button returns, and the next one tries again 5 ms later;
	// after the click the timer deletes itself. The title is kept as a pointer, so it has to stay
	// valid until then, as the callers' literals do.
	auto* timer = new QTimer;
	QObject::connect(timer, &QTimer::timeout, timer, [timer, title, index] {
		QWidget* window = WidgetTitled(title);
		QPushButton* button = window != nullptr && window->isVisible()
			? window->findChild<QPushButton*>(QStringLiteral("be_alert_button%1").arg(index)) : nullptr;
		if (button == nullptr)
			return;
		button->click();
		timer->deleteLater();
	});
	timer->start(5);
}

TEST_F(AlertTest, GoWithAnInvokerSendsTheButtonIndexAndCloses)
{
	for (int32 index : {1, 0}) {
		Recorder recorder;
		auto* target = new Target(&recorder);
		target->Run();
		auto* alert = new BAlert("About", kAboutText, "OK", "Webpage");
		EXPECT_EQ(alert->CountButtons(), 2);
		ASSERT_NE(alert->TextView(), nullptr);
		// Made before Go(), because the alert deletes itself once it is answered and its pointer
		// is then useless. The messenger can still be asked whether the alert exists.
		BMessenger alertMessenger(alert);
		EXPECT_EQ(alert->Go(new BInvoker(new BMessage('adbd'), target)), B_OK);
		ClickWhenShown("About", index);
		ASSERT_TRUE(WaitFor([&] { return recorder.Count() == 1; }));
		EXPECT_EQ(recorder.Records()[0].what, (uint32)'adbd');
		EXPECT_EQ(target->Which(), std::vector<int32>{index});
		ASSERT_TRUE(WaitFor([&] { return !alertMessenger.IsValid(); }));
		EXPECT_TRUE(WaitFor([&] { return WidgetTitled("About") == nullptr; }));
		// The target holds a pointer to this round's recorder, so it has to quit before the
		// recorder goes out of scope.
		target->Lock();
		target->Quit();
	}
}

TEST_F(AlertTest, GoWaitsForTheButton)
{
	for (int index : {2, 0}) {
		auto* alert = new BAlert("Question", "Which one?", "One", "Two", "Three",
			B_WIDTH_FROM_WIDEST, B_WARNING_ALERT);
		// Started first, since Go() without an invoker returns only when the alert has been
		// answered.
		ClickWhenShown("Question", index);
		EXPECT_EQ(alert->Go(), index);
	}
	// From another thread the caller simply waits.
	std::atomic<int32> result{-2};
	std::thread asker([&result] {
		auto* alert = new BAlert("Other", "From a thread", "Yes", "No");
		result = alert->Go();
	});
	ClickWhenShown("Other", 1);
	// The wait comes before join(), because the clicking timer belongs to this thread. Blocked in
	// join(), the thread could not run the timer, and the alert would stay unanswered.
	EXPECT_TRUE(WaitFor([&] { return result == 1; }));
	asker.join();
	EXPECT_EQ(result, 1);
}

// Presses the keys in the alert's window once it is shown.
void PressWhenShown(const char* title, Qt::Key key, Qt::KeyboardModifiers modifiers,
	const char* text)
{
	auto* timer = new QTimer;
	QObject::connect(timer, &QTimer::timeout, timer, [=] {
		QWidget* window = WidgetTitled(title);
		if (window == nullptr || !window->isVisible())
			return;
		// The key goes to the focus widget if that is inside this alert, otherwise to the alert's
		// window. Focus in some other window therefore cannot divert it.
		QWidget* receiver = QApplication::focusWidget() != nullptr
			&& QApplication::focusWidget()->window() == window ? QApplication::focusWidget() : window;
		QKeyEvent event(QEvent::KeyPress, key, modifiers, QString::fromLatin1(text));
		QApplication::sendEvent(receiver, &event);
		timer->deleteLater();
	});
	timer->start(5);
}

TEST_F(AlertTest, EnterPressesTheDefaultButtonAndEscapeTheFirst)
{
	struct Case {
		Qt::Key key;
		Qt::KeyboardModifiers modifiers;
		const char* text;
		// The button index the target should receive, or -1 if the alert closes without sending
		// one.
		int32 answer;
	} cases[] = {
		{Qt::Key_Return, Qt::NoModifier, "\r", 2},
		{Qt::Key_Enter, Qt::KeypadModifier, "\r", 2},
		{Qt::Key_Escape, Qt::NoModifier, "\x1b", 0},
		// Closed without a button.
		{Qt::Key_W, Qt::ControlModifier, "\x17", -1},
		// Command+Q is the application's; the box goes with the application's quit.
		{Qt::Key_Q, Qt::ControlModifier, "\x11", -1},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.key);
		Recorder recorder;
		auto* target = new Target(&recorder);
		target->Run();
		auto* alert = new BAlert("Keys", "Which one?", "One", "Two", "Three");
		BMessenger alertMessenger(alert);
		ASSERT_EQ(alert->Go(new BInvoker(new BMessage('answ'), target)), B_OK);
		PressWhenShown("Keys", c.key, c.modifiers, c.text);
		ASSERT_TRUE(WaitFor([&] { return !alertMessenger.IsValid(); }));
		// A message that is not sent cannot be waited for, so 'sync' is queued behind any answer
		// the alert gave. Return leads to 2 and then -99, while Command+W leads to -99 alone.
		BMessenger(target).SendMessage('sync');
		ASSERT_TRUE(WaitFor([&] { return recorder.CountOf('sync') == 1; }));
		if (c.answer >= 0)
			EXPECT_EQ(target->Which(), (std::vector<int32>{c.answer, -99}));
		else
			EXPECT_EQ(target->Which(), std::vector<int32>{-99});
		target->Lock();
		target->Quit();
	}
}

class Face : public BView {
public:
	// The bitmap has the frame's size but starts at the origin, where Draw() places it. Its bytes
	// are palette indexes, so filling them with one value gives a face of one colour.
	Face(BRect frame) : BView(frame, "face", B_FOLLOW_NONE, B_WILL_DRAW), bitmap(frame.OffsetToCopy(0, 0), B_CMAP8)
	{
		memset(bitmap.Bits(), 20, bitmap.BitsLength());
	}
	void Draw(BRect) override { DrawBitmap(&bitmap, B_ORIGIN); }
	BBitmap bitmap;
};

using DraggerTest = GuiTest;

// A view's bitmap does not cover its children: the dragger's handle in the corner stays
// while the face is drawn again and again.
TEST_F(DraggerTest, TheHandleStaysAboveItsTargetsDrawing)
{
	auto* window = new BWindow(BRect(0, 0, 99, 49), "Dragger", B_TITLED_WINDOW, 0);
	auto* face = new Face(BRect(0, 0, 99, 49));
	BRect corner = face->Bounds();
	// Both edges count, so this is a square of 8 by 8 pixels: x from 92 to 99 and y from 42 to 49,
	// the same area that handle() reads.
	corner.left = corner.right - 7;
	corner.top = corner.bottom - 7;
	auto* dragger = new BDragger(corner, face, B_FOLLOW_NONE, B_WILL_DRAW);
	EXPECT_EQ(dragger->Target(), face);
	face->AddChild(dragger);
	window->AddChild(face);
	window->Show();
	auto colour = [](uint8 index) {
		const rgb_color& c = kSystemPalette[index];
		// Packed as 0xRRGGBB, to match the widget's pixels once the mask has removed their alpha.
		return (uint32)(c.red << 16 | c.green << 8 | c.blue);
	};
	QWidget* widget = nullptr;
	auto handle = [&] {
		QImage image = widget->grab().toImage();
		std::vector<uint32> pixels;
		for (int y = 42; y < 50; y++)
			for (int x = 92; x < 100; x++)
				pixels.push_back(image.pixel(x, y) & 0xffffff);
		return pixels;
	};
	ASSERT_TRUE(WaitFor([&] {
		widget = WidgetTitled("Dragger");
		// Pixel (10, 10) is well away from the handle, so it tells when the face itself has been
		// drawn.
		return widget != nullptr && (widget->grab().toImage().pixel(10, 10) & 0xffffff) == colour(20);
	}));
	std::vector<uint32> drawn = handle();
	// The handle is drawn: it is not all face.
	EXPECT_NE(std::count(drawn.begin(), drawn.end(), colour(20)), (long)drawn.size());

	memset(face->bitmap.Bits(), 30, face->bitmap.BitsLength());
	std::thread([&] {
		ASSERT_TRUE(window->Lock());
		face->DrawBitmap(&face->bitmap, B_ORIGIN);
		window->Unlock();
	}).join();
	// Pixel (91, 49) is just left of the handle. Once it has the new colour, the second drawing
	// has reached the widget, and the handle's pixels can be compared with the earlier ones.
	ASSERT_TRUE(WaitFor([&] { return (widget->grab().toImage().pixel(91, 49) & 0xffffff) == colour(30); }));
	EXPECT_EQ(handle(), drawn);
	ASSERT_TRUE(window->Lock());
	window->Quit();
}

}
