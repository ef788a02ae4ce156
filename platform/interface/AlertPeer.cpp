// The alert's Qt widgets: its buttons, its icon, and the sizes the box takes for its text.
#include "AlertPeerPrivate.h"

#include <Message.h>

#include "GuiHandOff.h"
#include "WindowPrivate.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace BPrivate {

using namespace AlertLayout;

namespace {

// The least width of a button, except under B_WIDTH_FROM_LABEL.
constexpr int kUsualButtonWidth = 75;
constexpr int kButtonSpacing = 8;

class AlertButton : public BView {
public:
	AlertButton(BRect frame, int32 index, const char* label, bool isDefault)
		: BView(frame, "_button_", B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, B_WILL_DRAW),
		  fIndex(index), fLabel(QString::fromUtf8(label)), fDefault(isDefault) {}

protected:
	BPrivate::PeerMaker MakePeer() override
	{
		// The maker captures copies and the shared link, not this view, so running it doesn't
		// depend on the view.
		std::shared_ptr<BPrivate::WindowLink> link = PeerLink();
		return [link, index = fIndex, label = fLabel, isDefault = fDefault](QWidget* parent) {
			auto* button = new QPushButton(label, parent);
			// FitAlert finds the buttons again by this name, so the two must match.
			button->setObjectName(QStringLiteral("be_alert_button%1").arg(index));
			button->setDefault(isDefault);
			QObject::connect(button, &QPushButton::clicked, button, [link, index] {
				BMessage message(kMsgButton);
				message.AddInt32("which", index);
				link->Post(&message);
			});
			return static_cast<QWidget*>(button);
		};
	}

private:
	int32 fIndex;
	QString fLabel;
	bool fDefault;
};

class AlertIcon : public BView {
public:
	AlertIcon(BRect frame, alert_type type)
		: BView(frame, "_icon_", B_FOLLOW_LEFT | B_FOLLOW_TOP, 0), fType(type) {}

protected:
	BPrivate::PeerMaker MakePeer() override
	{
		return [type = fType](QWidget* parent) {
			// Types other than warning and stop share the information icon.
			QStyle::StandardPixmap which = QStyle::SP_MessageBoxInformation;
			if (type == B_WARNING_ALERT)
				which = QStyle::SP_MessageBoxWarning;
			else if (type == B_STOP_ALERT)
				which = QStyle::SP_MessageBoxCritical;
			auto* label = new QLabel(parent);
			label->setPixmap(parent->style()->standardIcon(which).pixmap(32, 32));
			return static_cast<QWidget*>(label);
		};
	}

private:
	alert_type fType;
};

// Works out the widths of the buttons, then the text's width and height, then the frame, and posts
// the lot as one message. It reads the widgets but moves none of them.
void FitAlert(QWidget* window, std::shared_ptr<BPrivate::WindowLink> link, int textLeft,
	button_width rule)
{
	QTextEdit* edit = window->findChild<QTextEdit*>();
	std::vector<QPushButton*> buttons;
	// Looking the names up in index order keeps the "button" rectangles in the order of the
	// buttons.
	for (int i = 0; i < 3; i++) {
		if (auto* button = window->findChild<QPushButton*>(QStringLiteral("be_alert_button%1").arg(i)))
			buttons.push_back(button);
	}
	int widest = 0, buttonHeight = 0;
	for (QPushButton* button : buttons) {
		widest = std::max(widest, button->sizeHint().width());
		buttonHeight = std::max(buttonHeight, button->sizeHint().height());
	}
	std::vector<int> widths;
	for (QPushButton* button : buttons) {
		int hint = button->sizeHint().width();
		// With hints of 60 and 90, the widest rule gives 90 and 90, the label rule 60 and 90, and
		// the others, B_WIDTH_FIXED included, 75 and 90.
		switch (rule) {
			case B_WIDTH_FROM_WIDEST:
				widths.push_back(std::max(widest, kUsualButtonWidth));
				break;
			case B_WIDTH_FROM_LABEL:
				widths.push_back(hint);
				break;
			default:
				widths.push_back(std::max(hint, kUsualButtonWidth));
				break;
		}
	}
	int total = 0;
	for (int w : widths)
		total += w;
	// Gaps lie only between buttons; the max keeps the sum at 0 when there are none.
	total += kButtonSpacing * std::max(0, (int)widths.size() - 1);

	QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
	QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
	int width = std::max((int)kWidth, total + 2 * (int)kMargin);
	int textHeight = 20;
	int textWidth = width - textLeft - (int)kMargin;
	if (edit != nullptr) {
		// Measuring changes the wrap mode and width, so it is done on a copy and the shown
		// document stays as it is.
		std::unique_ptr<QTextDocument> measure(edit->document()->clone());
		QTextOption option = measure->defaultTextOption();
		option.setWrapMode(QTextOption::WordWrap);
		measure->setDefaultTextOption(option);
		// A width of -1 turns wrapping off, so idealWidth is that of the longest line.
		measure->setTextWidth(-1);
		int natural = (int)std::ceil(measure->idealWidth()) + 2;
		// The box stays 40 pixels narrower than the screen area: at 1024 wide with textLeft 10,
		// the text gets at most 964, and longer lines wrap.
		int widestText = std::max(1, area.width() - 40 - textLeft - (int)kMargin);
		textWidth = std::max(textWidth, std::min(natural, widestText));
		// textWidth only grew, so the row of buttons still fits.
		width = textLeft + textWidth + (int)kMargin;
		measure->setTextWidth(textWidth);
		textHeight = (int)std::ceil(measure->size().height()) + 2;
	}
	// Text starting beyond the margin leaves a column for the icon, and the buttons then start no
	// higher than 52: one line of height 20 would give only 10 + 20 + 12 = 42.
	int top = std::max((int)kMargin + textHeight + 12, textLeft > (int)kMargin ? 52 : 0);
	int height = top + buttonHeight + (int)kMargin;

	BMessage layout(kMsgLayout);
	int left = area.x() + (area.width() - width) / 2;
	// A quarter of the spare height goes above the box; one taller than the screen starts at the
	// top edge.
	int upper = area.y() + std::max(0, (area.height() - height) / 4);
	// BRect includes its right and bottom edges, hence the - 1 here and below.
	layout.AddRect("frame", BRect(left, upper, left + width - 1, upper + height - 1));
	layout.AddRect("text", BRect(textLeft, kMargin, textLeft + textWidth - 1,
		kMargin + textHeight - 1));
	// The row ends at the right margin: in a box 310 wide, two buttons of 75 take 158, so they
	// start at 142 and 225 and the last ends at 299.
	int x = width - (int)kMargin - total;
	for (size_t i = 0; i < buttons.size(); i++) {
		layout.AddRect("button", BRect(x, top, x + widths[i] - 1, top + buttonHeight - 1));
		x += widths[i] + kButtonSpacing;
	}
	link->Post(&layout);
}

}  // namespace

BView* NewAlertButton(BRect frame, int32 index, const char* label, bool isDefault)
{
	return new AlertButton(frame, index, label, isDefault);
}

BView* NewAlertIcon(BRect frame, alert_type type)
{
	return new AlertIcon(frame, type);
}

void FitAlertToText(std::shared_ptr<WindowLink> link, int textLeft, button_width rule)
{
	// The widget is looked up only when the closure runs on the GUI thread, as it may be gone by
	// then; the captured link keeps itself alive until that point.
	PostToGui([link, textLeft, rule] {
		if (link->Widget() != nullptr)
			FitAlert(link->Widget(), link, textLeft, rule);
	});
}

}  // namespace BPrivate
