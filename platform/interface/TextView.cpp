#include <TextView.h>

#include <Message.h>
#include <Window.h>

#include "GuiHandOff.h"
#include "WindowPrivate.h"

#include <QFontInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace {

constexpr rgb_color kBlack = {0, 0, 0, 255};

class TextWidget : public QTextEdit {
public:
	using QTextEdit::QTextEdit;
	using QTextEdit::setViewportMargins;
};

// A snapshot of the model for the widget, taken on the window's thread.
struct Shown {
	int32 generation;
	QString text;
	std::vector<std::pair<int, QTextCharFormat>> runs;
	int selStart;
	int selEnd;
	bool editable;
	bool selectable;
	bool wordWrap;
	BRect textRect;
	BRect bounds;
	QColor background;
};

int QtPosition(const std::string& text, int32 offset)
{
	return QString::fromUtf8(text.data(), offset).size();
}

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
		widget->setViewportMargins(std::max(0, (int)textRect.left), std::max(0, (int)textRect.top),
			std::max(0, (int)(bounds.right - textRect.right)),
			std::max(0, (int)(bounds.bottom - textRect.bottom)));
	}
}

void Show(QTextEdit* edit, const Shown& shown)
{
	edit->setProperty("beGeneration", shown.generation);
	edit->setProperty("bePublishing", true);
	QTextDocument* document = edit->document();
	document->clear();
	QTextCursor cursor(document);
	for (size_t i = 0; i < shown.runs.size(); i++) {
		int from = shown.runs[i].first;
		int to = i + 1 < shown.runs.size() ? shown.runs[i + 1].first : shown.text.size();
		cursor.insertText(shown.text.mid(from, to - from), shown.runs[i].second);
	}
	ShowSelection(edit, shown.selStart, shown.selEnd, shown.selectable);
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

}

BTextView::BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
	uint32 flags)
	// Frame events keep the margins around the text rect when the view is resized.
	: BView(frame, name, resizingMode, flags | B_FRAME_EVENTS),
	  fSelStart(0), fSelEnd(0), fStylable(false), fEditable(true), fSelectable(true),
	  fWordWrap(true), fTextRect(textRect), fGeneration(0)
{
	fRuns.push_back(Run{0, *be_plain_font, kBlack});
}

BTextView::~BTextView()
{
}

void BTextView::AttachedToWindow()
{
	BView::AttachedToWindow();
}

void BTextView::SetText(const char* text)
{
	SetText(text, text != NULL ? (int32)strlen(text) : 0);
}

void BTextView::SetText(const char* text, int32 length)
{
	fText.assign(text != NULL ? text : "", text != NULL ? std::max<int32>(0, length) : 0);
	// The new text takes the font and colour of the start of the old.
	Run first = fRuns.front();
	first.offset = 0;
	fRuns.assign(1, first);
	fSelStart = fSelEnd = 0;
	_Publish();
}

const char* BTextView::Text() const
{
	return fText.c_str();
}

int32 BTextView::TextLength() const
{
	return (int32)fText.size();
}

void BTextView::Insert(const char* text)
{
	if (text == NULL || text[0] == '\0')
		return;
	int32 length = (int32)strlen(text);
	fText.erase(fSelStart, fSelEnd - fSelStart);
	fText.insert(fSelStart, text, length);
	int32 removed = fSelEnd - fSelStart;
	for (Run& run : fRuns) {
		if (run.offset > fSelStart)
			run.offset = std::max(fSelStart, run.offset - removed) + length;
	}
	fSelStart = fSelEnd = fSelStart + length;
	_Merge();
	_Publish();
}

void BTextView::Delete(int32 start, int32 end)
{
	start = _Clamp(start);
	end = _Clamp(end);
	if (start >= end)
		return;
	fText.erase(start, end - start);
	for (Run& run : fRuns) {
		if (run.offset > start)
			run.offset = std::max(start, run.offset - (end - start));
	}
	fSelStart = fSelEnd = start;
	_Merge();
	_Publish();
}

void BTextView::SetStylable(bool stylable)
{
	fStylable = stylable;
}

bool BTextView::IsStylable() const
{
	return fStylable;
}

int32 BTextView::_Clamp(int32 offset) const
{
	offset = std::clamp<int32>(offset, 0, (int32)fText.size());
	// Back to the first byte of a UTF-8 character.
	while (offset > 0 && offset < (int32)fText.size() && ((uint8)fText[offset] & 0xc0) == 0x80)
		offset--;
	return offset;
}

void BTextView::Select(int32 start, int32 end)
{
	start = _Clamp(start);
	end = _Clamp(end);
	if (end < start)
		std::swap(start, end);
	fSelStart = start;
	fSelEnd = end;
	_PublishSelection();
}

void BTextView::SelectAll()
{
	Select(0, TextLength());
}

void BTextView::GetSelection(int32* start, int32* end) const
{
	if (start != NULL)
		*start = fSelStart;
	if (end != NULL)
		*end = fSelEnd;
}

int32 BTextView::_RunAt(int32 offset) const
{
	int32 index = 0;
	for (int32 i = 0; i < (int32)fRuns.size(); i++) {
		if (fRuns[i].offset <= offset)
			index = i;
	}
	return index;
}

void BTextView::_SplitAt(int32 offset)
{
	int32 index = _RunAt(offset);
	if (fRuns[index].offset == offset)
		return;
	Run copy = fRuns[index];
	copy.offset = offset;
	fRuns.insert(fRuns.begin() + index + 1, copy);
}

void BTextView::_Merge()
{
	std::vector<Run> merged;
	for (const Run& run : fRuns) {
		// Runs left empty by a deletion, and runs like the one before, go.
		if (!merged.empty() && merged.back().offset == run.offset)
			merged.back() = run;
		else if (!merged.empty() && merged.back().font == run.font
			&& memcmp(&merged.back().color, &run.color, sizeof(rgb_color)) == 0)
			continue;
		else
			merged.push_back(run);
	}
	merged.front().offset = 0;
	fRuns.swap(merged);
}

void BTextView::SetFontAndColor(const BFont* font, uint32 mode, const rgb_color* color)
{
	int32 start = fSelStart, end = fSelEnd;
	if (!fStylable || start == end) {
		start = 0;
		end = TextLength();
	}
	auto apply = [&](Run& run) {
		if (font != NULL) {
			if (mode & B_FONT_FAMILY_AND_STYLE)
				run.font.SetFamilyAndStyle(font->Family(), font->Style());
			if (mode & B_FONT_SIZE)
				run.font.SetSize(font->Size());
		}
		if (color != NULL)
			run.color = *color;
	};
	if (start == end) {
		// Empty text: the font is kept for what comes.
		apply(fRuns.front());
	} else {
		_SplitAt(start);
		_SplitAt(end);
		for (Run& run : fRuns) {
			if (run.offset >= start && run.offset < end)
				apply(run);
		}
		_Merge();
	}
	_Publish();
}

void BTextView::GetFontAndColor(int32 offset, BFont* font, rgb_color* color) const
{
	const Run& run = fRuns[_RunAt(std::min(_Clamp(offset), std::max(0, TextLength() - 1)))];
	if (font != NULL)
		*font = run.font;
	if (color != NULL)
		*color = run.color;
}

void BTextView::MakeEditable(bool editable)
{
	fEditable = editable;
	_Publish();
}

bool BTextView::IsEditable() const
{
	return fEditable;
}

void BTextView::MakeSelectable(bool selectable)
{
	fSelectable = selectable;
	_Publish();
}

bool BTextView::IsSelectable() const
{
	return fSelectable;
}

void BTextView::SetWordWrap(bool wrap)
{
	fWordWrap = wrap;
	_Publish();
}

bool BTextView::DoesWordWrap() const
{
	return fWordWrap;
}

void BTextView::SetTextRect(BRect rect)
{
	fTextRect = rect;
	_Publish();
}

BRect BTextView::TextRect() const
{
	return fTextRect;
}

static Shown Snapshot(const std::string& text, const std::vector<std::pair<int32, QTextCharFormat>>& runs)
{
	Shown shown{};
	shown.text = QString::fromStdString(text);
	for (auto& [offset, format] : runs)
		shown.runs.emplace_back(QtPosition(text, offset), format);
	return shown;
}

void BTextView::_Publish()
{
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
	PostToPeer([shown](QWidget* widget) {
		if (auto* edit = qobject_cast<QTextEdit*>(widget))
			Show(edit, shown);
	});
}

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
	BRect textRect = fTextRect;
	BRect bounds = Bounds();
	PostToPeer([textRect, bounds](QWidget* widget) {
		if (auto* edit = qobject_cast<QTextEdit*>(widget))
			ShowTextRect(edit, textRect, bounds);
	});
}

BPrivate::PeerMaker BTextView::MakePeer()
{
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
	BHandler* self = this;
	return [shown, link, self](QWidget* parent) -> QWidget* {
		auto* edit = new TextWidget(parent);
		edit->setFrameStyle(QFrame::NoFrame);
		edit->document()->setDocumentMargin(0);
		edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
		edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
		QPalette palette = edit->palette();
		palette.setColor(QPalette::Base, shown.background);
		palette.setColor(QPalette::Window, shown.background);
		edit->setPalette(palette);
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
					report.AddFloat("size", (float)QFontInfo(font).pixelSize());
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
			BMessage report(B_PEER_EVENT);
			report.AddInt32("generation", edit->property("beGeneration").toInt());
			report.AddInt32("start", ByteOffset(text, cursor.selectionStart()));
			report.AddInt32("end", ByteOffset(text, cursor.selectionEnd()));
			link->Post(&report, self);
		});
		return edit;
	};
}

void BTextView::PeerEvent(BMessage* message)
{
	// A report on a state this view has changed since is out of date.
	if (message->FindInt32("generation") != fGeneration)
		return;
	if (const char* text = message->FindString("text")) {
		fText = text;
		std::vector<Run> runs;
		int32 offset;
		for (int32 i = 0; message->FindInt32("offset", i, &offset) == B_OK; i++) {
			BFont font(message->FindString("family", i), message->FindString("style", i),
				message->FindFloat("size", i));
			uint32 argb = (uint32)message->FindInt32("color", i);
			rgb_color color = {(uint8)(argb >> 16), (uint8)(argb >> 8), (uint8)argb, 255};
			runs.push_back(Run{offset, font, color});
		}
		if (runs.empty())
			runs.push_back(Run{0, fRuns.front().font, fRuns.front().color});
		fRuns.swap(runs);
		_Merge();
		fSelStart = std::min(fSelStart, TextLength());
		fSelEnd = std::min(fSelEnd, TextLength());
	} else {
		fSelStart = _Clamp(message->FindInt32("start"));
		fSelEnd = _Clamp(message->FindInt32("end"));
	}
}
