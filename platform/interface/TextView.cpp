// The text view's model: the text, its runs of fonts and colours, and the selection. Its Qt
// widget is TextViewPeer.cpp, which reports the user's edits back through PeerEvent.
#include <TextView.h>

#include <Message.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr rgb_color kBlack = {0, 0, 0, 255};

}

BTextView::BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
	uint32 flags)
	// Frame events keep the margins around the text rect when the view is resized.
	: BView(frame, name, resizingMode, flags | B_FRAME_EVENTS),
	  fSelStart(0), fSelEnd(0), fStylable(false), fEditable(true), fSelectable(true),
	  fWordWrap(true), fTextRect(textRect), fGeneration(0)
{
	// The list holds one run at offset 0 from the start and never becomes empty later: SetText
	// reads front(), and _RunAt falls back on index 0.
	fRuns.push_back(Run{0, *be_plain_font, kBlack});
}

BTextView::~BTextView()
{
}

void BTextView::AttachedToWindow()
{
	// Nothing is published here, because BView::_SetWindow asks MakePeer for a fresh snapshot once
	// this hook has returned.
	BView::AttachedToWindow();
}

void BTextView::SetText(const char* text)
{
	SetText(text, text != NULL ? (int32)strlen(text) : 0);
}

void BTextView::SetText(const char* text, int32 length)
{
	// NULL text and a negative length both give an empty text. Otherwise length bytes must be
	// readable at text, as no terminator is looked for.
	fText.assign(text != NULL ? text : "", text != NULL ? std::max<int32>(0, length) : 0);
	// The new text takes the font and colour of the start of the old.
	Run first = fRuns.front();
	first.offset = 0;
	fRuns.assign(1, first);
	fSelStart = fSelEnd = 0;
	_Publish();
}

// The pointer leads into fText, so it holds only until the text next changes, whether through a
// call or a report taken by PeerEvent.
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
	// Runs that began inside the replaced selection move to the end of the new text, later ones
	// shift by the difference. With 2 to 5 selected and 4 bytes inserted, a run at 3 goes to
	// max(2, 0) + 4 = 6 and one at 7 to 8. A run starting exactly at fSelStart stays, so the new
	// text takes its style.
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
	// Runs that began inside the deleted range collapse onto start, later ones move down. Deleting
	// 2 to 5 takes a run at 4 to 2 and one at 8 to 5. Several runs may now share an offset, which
	// _Merge resolves.
	for (Run& run : fRuns) {
		if (run.offset > start)
			run.offset = std::max(start, run.offset - (end - start));
	}
	fSelStart = fSelEnd = start;
	_Merge();
	_Publish();
}

// Existing runs are left as they are; the flag only decides which range SetFontAndColor works on.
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
	// The end of the text is a valid offset, and the loop below does not read a byte there. In a
	// text made of the two bytes c3 a9, offset 1 falls on a continuation byte and becomes 0.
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

// Finds the last run that starts at or before offset. This needs the runs in ascending order with
// the first at 0.
int32 BTextView::_RunAt(int32 offset) const
{
	int32 index = 0;
	for (int32 i = 0; i < (int32)fRuns.size(); i++) {
		if (fRuns[i].offset <= offset)
			index = i;
	}
	return index;
}

// Makes a run begin at offset without changing how the text looks: runs at 0 and 8 split at 5
// become 0, 5 and 8, the middle one with the style of the first.
void BTextView::_SplitAt(int32 offset)
{
	int32 index = _RunAt(offset);
	if (fRuns[index].offset == offset)
		return;
	Run copy = fRuns[index];
	copy.offset = offset;
	fRuns.insert(fRuns.begin() + index + 1, copy);
}

// Restores the run list after offsets or styles were changed. Of runs with the same offset the
// last wins, since the earlier ones cover no text. The list must not be empty on entry.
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
	// Text before the first run would have no style, and Show would not insert it.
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
		// With a run boundary at both ends, each run lies wholly inside or wholly outside the
		// range, so the loop can style whole runs.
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
	// An offset at the end is taken back to the last byte: for 5 bytes of text, offset 9 is
	// clamped to 5 and then to 4. Empty text gives 0, the first run.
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

// Takes over what the user did in the widget. Nothing is published back and the generation stays,
// since the widget already shows this state; further reports from the same generation are
// therefore accepted too.
void BTextView::PeerEvent(BMessage* message)
{
	// A report on a state this view has changed since is out of date.
	if (message->FindInt32("generation") != fGeneration)
		return;
	if (const char* text = message->FindString("text")) {
		fText = text;
		std::vector<Run> runs;
		int32 offset;
		// The fields of one run share the index i, in the order in which the widget's report added
		// them.
		for (int32 i = 0; message->FindInt32("offset", i, &offset) == B_OK; i++) {
			BFont font(message->FindString("family", i), message->FindString("style", i),
				message->FindFloat("size", i));
			uint32 argb = (uint32)message->FindInt32("color", i);
			rgb_color color = {(uint8)(argb >> 16), (uint8)(argb >> 8), (uint8)argb, 255};
			runs.push_back(Run{offset, font, color});
		}
		// A report of an empty text has no runs, so the first run's style is kept for what is
		// typed next.
		if (runs.empty())
			runs.push_back(Run{0, fRuns.front().font, fRuns.front().color});
		fRuns.swap(runs);
		_Merge();
		// The new text may be shorter, and Insert needs a selection start within it, as
		// std::string::erase throws for a position past the end.
		fSelStart = std::min(fSelStart, TextLength());
		fSelEnd = std::min(fSelEnd, TextLength());
	} else {
		fSelStart = _Clamp(message->FindInt32("start"));
		fSelEnd = _Clamp(message->FindInt32("end"));
	}
}
