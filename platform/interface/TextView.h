/* Text with runs of fonts and colours, shown by a Qt text widget. Offsets are byte offsets
   into the UTF-8 text. */
#ifndef _TEXT_VIEW_H
#define _TEXT_VIEW_H

#include <View.h>

#include <memory>
#include <string>
#include <vector>

struct text_run {
	int32 offset;
	BFont font;
	rgb_color color;
};

struct text_run_array {
	int32 count;
	text_run runs[1];
};

class BTextView : public BView {
public:
	// textRect is where the text goes, in the view's coordinates. Editable and selectable
	// by default, not stylable, in be_plain_font and black.
	BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
		uint32 flags);
	virtual ~BTextView();

	void SetText(const char* text);
	void SetText(const char* text, int32 length);
	const char* Text() const;
	int32 TextLength() const;
	// At the selection, which then follows the inserted text.
	void Insert(const char* text);
	void Delete(int32 start, int32 end);

	// A text view that is not stylable has one font and colour for all of its text.
	void SetStylable(bool stylable);
	bool IsStylable() const;

	// Offsets are clamped to the text and kept on character boundaries.
	void Select(int32 start, int32 end);
	void SelectAll();
	void GetSelection(int32* start, int32* end) const;

	// Applies the properties that mode names (B_FONT_* bits) and the colour, when given, to
	// the selection; to all the text when the view is not stylable or nothing is selected.
	void SetFontAndColor(const BFont* font, uint32 mode = B_FONT_ALL,
		const rgb_color* color = NULL);
	// The font and colour of the character at offset (of the last one past the end).
	void GetFontAndColor(int32 offset, BFont* font, rgb_color* color = NULL) const;

	void MakeEditable(bool editable = true);
	bool IsEditable() const;
	void MakeSelectable(bool selectable = true);
	bool IsSelectable() const;
	void SetWordWrap(bool wrap);
	bool DoesWordWrap() const;
	void SetTextRect(BRect rect);
	BRect TextRect() const;

	virtual void AttachedToWindow();
	virtual void FrameResized(float width, float height);

protected:
	virtual BPrivate::PeerMaker MakePeer();
	virtual void PeerEvent(BMessage* message);

private:
	struct Run {
		int32 offset;
		BFont font;
		rgb_color color;
	};

	void _Publish();
	void _PublishSelection();
	int32 _RunAt(int32 offset) const;
	void _SplitAt(int32 offset);
	void _Merge();
	int32 _Clamp(int32 offset) const;

	std::string fText;
	std::vector<Run> fRuns;
	int32 fSelStart;
	int32 fSelEnd;
	bool fStylable;
	bool fEditable;
	bool fSelectable;
	bool fWordWrap;
	BRect fTextRect;
	// Counts the changes made here, so that the widget's reports of older states are
	// told apart and dropped.
	int32 fGeneration;
	std::shared_ptr<std::atomic<int32>> fShownGeneration;
};

#endif
