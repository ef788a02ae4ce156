/*
 * Keeps a text and an alignment and shows them in a QLabel. The setters store the new value before
 * posting it to the label, and MakePeer builds a label from what is stored, so values set before a
 * label exists still reach it.
 */
#include <StringView.h>

#include "WindowPrivate.h"

#include <QLabel>

namespace {

Qt::Alignment QtAlignment(alignment flag)
{
	// Left also serves any value not listed; the text is centred vertically in each case.
	switch (flag) {
		case B_ALIGN_RIGHT:
			return Qt::AlignRight | Qt::AlignVCenter;
		case B_ALIGN_CENTER:
			return Qt::AlignHCenter | Qt::AlignVCenter;
		default:
			return Qt::AlignLeft | Qt::AlignVCenter;
	}
}

}

BStringView::BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode,
	uint32 flags)
	: BView(frame, name, resizingMode, flags), fText(text != NULL ? text : ""),
	  fAlignment(B_ALIGN_LEFT)
{
}

BStringView::~BStringView()
{
}

void BStringView::SetText(const char* text)
{
	fText = text != NULL ? text : "";
	// Converted here so that the closure owns its string and does not read fText later.
	QString shown = QString::fromUtf8(fText.c_str());
	PostToPeer([shown](QWidget* widget) {
		if (auto* label = qobject_cast<QLabel*>(widget))
			label->setText(shown);
	});
}

const char* BStringView::Text() const
{
	// The pointer leads into fText, so do not keep it across SetText.
	return fText.c_str();
}

void BStringView::SetAlignment(alignment flag)
{
	fAlignment = flag;
	PostToPeer([flag](QWidget* widget) {
		if (auto* label = qobject_cast<QLabel*>(widget))
			label->setAlignment(QtAlignment(flag));
	});
}

alignment BStringView::Alignment() const
{
	return fAlignment;
}

BPrivate::PeerMaker BStringView::MakePeer()
{
	BFont font;
	GetFont(&font);
	QString text = QString::fromUtf8(fText.c_str());
	alignment flag = fAlignment;
	rgb_color high = HighColor();
	return [=](QWidget* parent) -> QWidget* {
		auto* label = new QLabel(text, parent);
		label->setFont(BPrivate::ToQFont(font));
		label->setAlignment(QtAlignment(flag));
		QPalette palette = label->palette();
		palette.setColor(QPalette::WindowText, BPrivate::ToQColor(high));
		label->setPalette(palette);
		return label;
	};
}
