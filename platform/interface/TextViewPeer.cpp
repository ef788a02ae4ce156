// The text view's Qt widget: a snapshot of the model shown by a text edit, and the user's
// edits and selections reported back to the view.
#include <TextView.h>

#include <Message.h>

#include "GuiHandOff.h"
#include "WindowPrivate.h"

#include <QFontInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace {

// Makes the protected setViewportMargins callable from ShowTextRect. The class has no Q_OBJECT
// macro, which is why it is found there by dynamic_cast and not by qobject_cast.
class TextWidget : public QTextEdit {
public:
	using QTextEdit::QTextEdit;
	using QTextEdit::setViewportMargins;
};

// A snapshot of the model for the widget, taken on the window's thread.
struct Shown {
	int32 generation;
	QString text;
	// Each entry is the position where a run starts, in QString units and not in bytes, and its
	// format. A run reaches to the start of the next one.
	std::vector<std::pair<int, QTextCharFormat>> runs;
	int selStart;
	int selEnd;
	bool editable;
	bool selectable;
	bool wordWrap;
	BRect textRect;
	BRect bounds;
	// Filled in by MakePeer alone and used when the widget is created. Show does not read it, so
	// snapshots from _Publish leave it unset.
	QColor background;
};

// Turns a byte offset in UTF-8 into a position in UTF-16 units by converting the text before it.
// After "a" and a two-byte letter, offset 3 becomes 2; a four-byte character counts as 2 units.
// The offset must lie on a character boundary.
int QtPosition(const std::string& text, int32 offset)
{
	return QString::fromUtf8(text.data(), offset).size();
}

// The way back from QtPosition: the text before the position is encoded as UTF-8 and its bytes are
// counted.
int32 ByteOffset(const QString& text, int position)
{
	return (int32)text.left(position).toUtf8().size();
}

QTextCharFormat FormatFor(const BFont& font, rgb_color color)
{
	QTextCharFormat format;
	format.setFont(BPrivate::ToQFont(font));
	format.setForeground(BPrivate::ToQColor(color));
	return format;
}

// A selection made through the API where the user cannot select is kept by the view but
// not drawn: the widget's own cursor stays collapsed.
void ShowSelection(QTextEdit* edit, int start, int end, bool selectable)
{
	QTextCursor cursor(edit->document());
	// The count includes the paragraph separator that ends every document, so "abc" counts 4 and
	// the last cursor position is 3.
	int length = edit->document()->characterCount() - 1;
	cursor.setPosition(std::min(selectable ? start : 0, length));
	if (selectable)
		cursor.setPosition(std::min(end, length), QTextCursor::KeepAnchor);
	edit->setTextCursor(cursor);
}

// The text goes only in the text rect: what lies around it is margin, with no frame or
// scroll bars, as a plain text area.
void ShowTextRect(QTextEdit* edit, BRect textRect, BRect bounds)
{
	if (auto* widget = dynamic_cast<TextWidget*>(edit)) {
		// The margins are the distances between the edges of the view and of the text rect. With
		// bounds.right 200 and textRect.right 190 the right margin is 10; a text rect reaching
		// beyond the view gives 0, not a negative margin.
		widget->setViewportMargins(std::max(0, (int)textRect.left), std::max(0, (int)textRect.top),
			std::max(0, (int)(bounds.right - textRect.right)),
			std::max(0, (int)(bounds.bottom - textRect.bottom)));
	}
}

void Show(QTextEdit* edit, const Shown& shown)
{
	// Reports sent from now on carry this number, which PeerEvent compares with the view's own.
	edit->setProperty("beGeneration", shown.generation);
	// Clearing and filling the document emits the same signals as typing does. While this property
	// is true the handlers connected in MakePeer return early, so it must be reset on every way
	// out.
	edit->setProperty("bePublishing", true);
	QTextDocument* document = edit->document();
	document->clear();
	QTextCursor cursor(document);
	for (size_t i = 0; i < shown.runs.size(); i++) {
		int from = shown.runs[i].first;
		// The last run goes to the end of the text: runs at 0 and 3 in a text of 8 give the pieces
		// 0 to 3 and 3 to 8.
		int to = i + 1 < shown.runs.size() ? shown.runs[i + 1].first : shown.text.size();
		cursor.insertText(shown.text.mid(from, to - from), shown.runs[i].second);
	}
	// Only after the text is in, because the positions are limited to the length of the document.
	ShowSelection(edit, shown.selStart, shown.selEnd, shown.selectable);
	// This sets interaction flags of its own, so the flags worked out below have to be applied
	// after it.
	edit->setReadOnly(!shown.editable);
	Qt::TextInteractionFlags flags = Qt::NoTextInteraction;
	if (shown.selectable)
		flags |= Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;
	if (shown.editable)
		flags |= Qt::TextEditorInteraction;
	edit->setTextInteractionFlags(flags);
	edit->setLineWrapMode(shown.wordWrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
	edit->setWordWrapMode(QTextOption::WordWrap);
	ShowTextRect(edit, shown.textRect, shown.bounds);
	edit->setProperty("bePublishing", false);
}

// Fills in the text and the runs only. The caller sets the other fields, which are zero or default
// until then.
Shown Snapshot(const std::string& text,
	const std::vector<std::pair<int32, QTextCharFormat>>& runs)
{
	Shown shown{};
	shown.text = QString::fromStdString(text);
	for (auto& [offset, format] : runs)
		shown.runs.emplace_back(QtPosition(text, offset), format);
	return shown;
}

}  // namespace

void BTextView::_Publish()
{
	// Counted even outside a window, so that a report on an earlier state cannot match when it
	// arrives.
	fGeneration++;
	if (Window() == NULL)
		return;
	std::vector<std::pair<int32, QTextCharFormat>> runs;
	for (const Run& run : fRuns)
		runs.emplace_back(run.offset, FormatFor(run.font, run.color));
	Shown shown = Snapshot(fText, runs);
	shown.generation = fGeneration;
	shown.selStart = QtPosition(fText, fSelStart);
	shown.selEnd = QtPosition(fText, fSelEnd);
	shown.editable = fEditable;
	shown.selectable = fSelectable;
	shown.wordWrap = fWordWrap;
	shown.textRect = fTextRect;
	shown.bounds = Bounds();
	// The task runs later on the GUI thread, so it captures the snapshot by value and never reads
	// the view.
	PostToPeer([shown](QWidget* widget) {
		if (auto* edit = qobject_cast<QTextEdit*>(widget))
			Show(edit, shown);
	});
}

// Moves only the widget's cursor. The generation stays as it is, so a text edit already on its way
// from the widget is still accepted.
void BTextView::_PublishSelection()
{
	if (Window() == NULL)
		return;
	int start = QtPosition(fText, fSelStart);
	int end = QtPosition(fText, fSelEnd);
	bool selectable = fSelectable;
	PostToPeer([start, end, selectable](QWidget* widget) {
		auto* edit = qobject_cast<QTextEdit*>(widget);
		if (edit == nullptr)
			return;
		edit->setProperty("bePublishing", true);
		ShowSelection(edit, start, end, selectable);
		edit->setProperty("bePublishing", false);
	});
}

void BTextView::FrameResized(float width, float height)
{
	BView::FrameResized(width, height);
	if (Window() == NULL)
		return;
	// The text rect itself does not change, but the right and bottom margins are measured from the
	// view's bounds and have to be worked out again.
	BRect textRect = fTextRect;
	BRect bounds = Bounds();
	PostToPeer([textRect, bounds](QWidget* widget) {
		if (auto* edit = qobject_cast<QTextEdit*>(widget))
			ShowTextRect(edit, textRect, bounds);
	});
}

BPrivate::PeerMaker BTextView::MakePeer()
{
	// A view can leave a window and enter one again. The new number makes PeerEvent drop what an
	// earlier widget of this view still has on its way.
	fGeneration++;
	std::vector<std::pair<int32, QTextCharFormat>> runs;
	for (const Run& run : fRuns)
		runs.emplace_back(run.offset, FormatFor(run.font, run.color));
	Shown shown = Snapshot(fText, runs);
	shown.generation = fGeneration;
	shown.selStart = QtPosition(fText, fSelStart);
	shown.selEnd = QtPosition(fText, fSelEnd);
	shown.editable = fEditable;
	shown.selectable = fSelectable;
	shown.wordWrap = fWordWrap;
	shown.textRect = fTextRect;
	shown.bounds = Bounds();
	shown.background = BPrivate::ToQColor(ViewColor());
	std::shared_ptr<BPrivate::WindowLink> link = PeerLink();
	// The handlers below only hand this pointer to Post as the target and do not dereference it on
	// the GUI thread.
	BHandler* self = this;
	return [shown, link, self](QWidget* parent) -> QWidget* {
		auto* edit = new TextWidget(parent);
		edit->setFrameStyle(QFrame::NoFrame);
		// A document has a margin of its own by default, which would push the text in from the
		// edges of the text rect.
		edit->document()->setDocumentMargin(0);
		edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
		edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
		QPalette palette = edit->palette();
		palette.setColor(QPalette::Base, shown.background);
		palette.setColor(QPalette::Window, shown.background);
		edit->setPalette(palette);
		// Filled before the signals are connected, so the first contents are not reported as an
		// edit.
		Show(edit, shown);
		// The user's edits and selections go back to the view, marked with the state
		// they started from.
		QObject::connect(edit, &QTextEdit::textChanged, edit, [edit, link, self] {
			if (edit->property("bePublishing").toBool())
				return;
			BMessage report(B_PEER_EVENT);
			report.AddInt32("generation", edit->property("beGeneration").toInt());
			QString text = edit->toPlainText();
			report.AddString("text", text.toUtf8().constData());
			// Each fragment, a stretch of one format within a paragraph, adds one value to each of
			// the five fields, which keeps their indices in step for PeerEvent. Equal formats in
			// neighbouring paragraphs come as separate runs, and _Merge joins them.
			for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
				for (auto it = block.begin(); !it.atEnd(); ++it) {
					QTextFragment fragment = it.fragment();
					QTextCharFormat format = fragment.charFormat();
					QFont font = format.font();
					QString style = font.bold() ? (font.italic() ? "Bold Italic" : "Bold")
						: (font.italic() ? "Italic" : "Regular");
					QColor color = format.foreground().color();
					report.AddInt32("offset", ByteOffset(text, fragment.position()));
					report.AddString("family", font.family().toUtf8().constData());
					report.AddString("style", style.toUtf8().constData());
					// QFontInfo gives a size in pixels even for a font set in points, for which
					// QFont::pixelSize() is -1.
					report.AddFloat("size", (float)QFontInfo(font).pixelSize());
					// Packed as 0xffRRGGBB, which PeerEvent takes apart with shifts of 16, 8 and
					// 0.
					report.AddInt32("color", (int32)color.rgb());
				}
			}
			link->Post(&report, self);
		});
		QObject::connect(edit, &QTextEdit::selectionChanged, edit, [edit, link, self] {
			if (edit->property("bePublishing").toBool())
				return;
			QTextCursor cursor = edit->textCursor();
			QString text = edit->toPlainText();
			// Without a "text" field PeerEvent takes this as a change of selection only. The start
			// is the lower end, whichever way the user dragged.
			BMessage report(B_PEER_EVENT);
			report.AddInt32("generation", edit->property("beGeneration").toInt());
			report.AddInt32("start", ByteOffset(text, cursor.selectionStart()));
			report.AddInt32("end", ByteOffset(text, cursor.selectionEnd()));
			link->Post(&report, self);
		});
		return edit;
	};
}
