#include <Alert.h>

#include <Invoker.h>
#include <Message.h>
#include <TextView.h>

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

namespace {

enum { kMsgButton = '_ALB', kMsgLayout = '_ALL', kMsgPlace = '_ALP' };

constexpr float kWidth = 310;
constexpr float kMargin = 10;
constexpr float kIconSpace = 55;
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
		std::shared_ptr<BPrivate::WindowLink> link = PeerLink();
		return [link, index = fIndex, label = fLabel, isDefault = fDefault](QWidget* parent) {
			auto* button = new QPushButton(label, parent);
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

// Measures the box for its text, as styled by now, and its buttons once their widgets
// exist: the text keeps its lines whole (wider than the usual box if a line needs it,
// never wider than the screen). The window applies the sizes on its own thread, so its
// views and backing store follow.
void FitAlert(QWidget* window, std::shared_ptr<BPrivate::WindowLink> link, int textLeft,
	button_width rule)
{
	QTextEdit* edit = window->findChild<QTextEdit*>();
	std::vector<QPushButton*> buttons;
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
	total += kButtonSpacing * std::max(0, (int)widths.size() - 1);

	QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
	QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
	int width = std::max((int)kWidth, total + 2 * (int)kMargin);
	int textHeight = 20;
	int textWidth = width - textLeft - (int)kMargin;
	if (edit != nullptr) {
		std::unique_ptr<QTextDocument> measure(edit->document()->clone());
		QTextOption option = measure->defaultTextOption();
		option.setWrapMode(QTextOption::WordWrap);
		measure->setDefaultTextOption(option);
		measure->setTextWidth(-1);
		int natural = (int)std::ceil(measure->idealWidth()) + 2;
		int widestText = std::max(1, area.width() - 40 - textLeft - (int)kMargin);
		textWidth = std::max(textWidth, std::min(natural, widestText));
		width = textLeft + textWidth + (int)kMargin;
		measure->setTextWidth(textWidth);
		textHeight = (int)std::ceil(measure->size().height()) + 2;
	}
	int top = std::max((int)kMargin + textHeight + 12, textLeft > (int)kMargin ? 52 : 0);
	int height = top + buttonHeight + (int)kMargin;

	BMessage layout(kMsgLayout);
	int left = area.x() + (area.width() - width) / 2;
	int upper = area.y() + std::max(0, (area.height() - height) / 4);
	layout.AddRect("frame", BRect(left, upper, left + width - 1, upper + height - 1));
	layout.AddRect("text", BRect(textLeft, kMargin, textLeft + textWidth - 1,
		kMargin + textHeight - 1));
	int x = width - (int)kMargin - total;
	for (size_t i = 0; i < buttons.size(); i++) {
		layout.AddRect("button", BRect(x, top, x + widths[i] - 1, top + buttonHeight - 1));
		x += widths[i] + kButtonSpacing;
	}
	link->Post(&layout);
}

}

struct BAlert::Result {
	sem_id sem = create_sem(0, "alert result");
	std::atomic<bool> done{false};
	std::atomic<int32> which{-1};
	~Result() { delete_sem(sem); }

	void Give(int32 index)
	{
		if (done.exchange(true))
			return;
		which = index;
		release_sem(sem);
		BPrivate::WakeGui();
	}
};

BAlert::BAlert(const char* title, const char* text, const char* button0,
	const char* button1, const char* button2, button_width width, alert_type type)
	: BWindow(BRect(0, 0, kWidth - 1, 99), title, B_MODAL_WINDOW,
		B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE
			| B_ASYNCHRONOUS_CONTROLS),
	  fTextView(NULL), fType(type), fWidth(width), fInvoker(NULL), fAnswered(false)
{
	BView* background = new BView(Bounds(), "_master_", B_FOLLOW_ALL, B_WILL_DRAW);
	background->SetViewColor(216, 216, 216);
	AddChild(background);

	float textLeft = type == B_EMPTY_ALERT ? kMargin : kIconSpace;
	if (type != B_EMPTY_ALERT)
		background->AddChild(new AlertIcon(BRect(kMargin + 8, kMargin, kMargin + 39, kMargin + 31), type));

	BRect textFrame(textLeft, kMargin, kWidth - 1 - kMargin, 60);
	fTextView = new BTextView(textFrame, "_tv_", textFrame.OffsetToCopy(0, 0),
		B_FOLLOW_ALL, B_WILL_DRAW);
	fTextView->SetText(text != NULL ? text : "");
	fTextView->MakeEditable(false);
	fTextView->MakeSelectable(false);
	fTextView->SetViewColor(216, 216, 216);
	background->AddChild(fTextView);

	std::vector<const char*> labels;
	for (const char* label : {button0, button1, button2}) {
		if (label == NULL)
			break;
		labels.push_back(label);
	}
	for (size_t i = 0; i < labels.size(); i++) {
		BRect frame(kWidth - 1 - kMargin - (labels.size() - i) * 83 + 8, 68,
			kWidth - 1 - kMargin - (labels.size() - 1 - i) * 83, 91);
		BView* button = new AlertButton(frame, (int32)i, labels[i], i + 1 == labels.size());
		fButtons.push_back(button);
		background->AddChild(button);
	}
}

BAlert::~BAlert()
{
	delete fInvoker;
	if (fResult != nullptr)
		fResult->Give(-1);
}

BTextView* BAlert::TextView() const
{
	return fTextView;
}

int32 BAlert::CountButtons() const
{
	return (int32)fButtons.size();
}

alert_type BAlert::Type() const
{
	return fType;
}

int32 BAlert::Go()
{
	std::shared_ptr<Result> result = std::make_shared<Result>();
	fResult = result;
	Go(NULL);
	// The alert may be gone from here on.
	if (BPrivate::IsGuiThread())
		BPrivate::PumpUntil([&result] { return result->done.load(); });
	else
		acquire_sem(result->sem);
	return result->which;
}

status_t BAlert::Go(BInvoker* invoker)
{
	if (!Lock())
		return B_ERROR;
	fInvoker = invoker;
	std::shared_ptr<BPrivate::WindowLink> link = fLink;
	int textLeft = fType == B_EMPTY_ALERT ? (int)kMargin : (int)kIconSpace;
	button_width rule = fWidth;
	// Shown once it is sized for its text as styled by now.
	BPrivate::PostToGui([link, textLeft, rule] {
		if (link->widget)
			FitAlert(link->widget, link, textLeft, rule);
	});
	// Starts the window's thread while it stays hidden.
	Hide();
	Show();
	Unlock();
	return B_OK;
}

void BAlert::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgButton:
			_Answer(message->FindInt32("which"));
			return;
		case kMsgLayout: {
			BRect frame = message->FindRect("frame");
			MoveTo(frame.LeftTop());
			ResizeTo(frame.Width(), frame.Height());
			// The views are placed after the window has taken its new size, which
			// moves them by their resizing modes first.
			BMessage place(*message);
			place.what = kMsgPlace;
			PostMessage(&place);
			return;
		}
		case kMsgPlace: {
			// The background covers the whole window at its new size.
			if (BView* background = ChildAt(0))
				background->ResizeTo(Bounds().Width(), Bounds().Height());
			BRect text = message->FindRect("text");
			fTextView->MoveTo(text.LeftTop());
			fTextView->ResizeTo(text.Width(), text.Height());
			fTextView->SetTextRect(fTextView->Bounds());
			BRect button;
			for (int32 i = 0; i < (int32)fButtons.size()
					&& message->FindRect("button", i, &button) == B_OK; i++) {
				fButtons[i]->MoveTo(button.LeftTop());
				fButtons[i]->ResizeTo(button.Width(), button.Height());
			}
			if (IsHidden())
				Show();
			return;
		}
	}
	BWindow::MessageReceived(message);
}

void BAlert::_Answer(int32 which)
{
	if (fAnswered)
		return;
	fAnswered = true;
	if (fInvoker != NULL && fInvoker->Message() != NULL) {
		BMessage answer(*fInvoker->Message());
		answer.AddInt32("which", which);
		fInvoker->Invoke(&answer);
	}
	if (fResult != nullptr)
		fResult->Give(which);
	Quit();
}

bool BAlert::QuitRequested()
{
	// Closed without a button (the application is quitting): no answer is sent.
	fAnswered = true;
	if (fResult != nullptr)
		fResult->Give(-1);
	return true;
}
