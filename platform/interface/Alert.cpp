#include <Alert.h>

#include <Invoker.h>
#include <Message.h>
#include <TextView.h>

#include "GuiThread.h"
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

enum { kMsgButton = '_ALB' };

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
	PeerMaker MakePeer() override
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
	PeerMaker MakePeer() override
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

// Sizes the box to its text and buttons once their widgets exist, and centres it on the
// screen; the window then hears of its new frame like of any other.
void FitAlert(QWidget* window, int textLeft, button_width rule)
{
	QTextEdit* edit = window->findChild<QTextEdit*>();
	std::vector<QPushButton*> buttons;
	for (int i = 0; i < 3; i++) {
		if (auto* button = window->findChild<QPushButton*>(QStringLiteral("be_alert_button%1").arg(i)))
			buttons.push_back(button);
	}
	int width = (int)kWidth;
	int textWidth = width - textLeft - (int)kMargin;
	int textHeight = 20;
	if (edit != nullptr) {
		edit->document()->setTextWidth(textWidth);
		textHeight = (int)std::ceil(edit->document()->size().height()) + 4;
		edit->setGeometry(textLeft, (int)kMargin, textWidth, textHeight);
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
	int top = std::max((int)kMargin + textHeight + 12, textLeft > (int)kMargin ? 52 : 0);
	int x = width - (int)kMargin - total;
	for (size_t i = 0; i < buttons.size(); i++) {
		buttons[i]->setGeometry(x, top, widths[i], buttonHeight);
		x += widths[i] + kButtonSpacing;
	}
	int height = top + buttonHeight + (int)kMargin;
	window->setFixedSize(width, height);
	if (QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen()) {
		QRect area = screen->availableGeometry();
		window->setGeometry(area.x() + (area.width() - width) / 2,
			area.y() + (area.height() - height) / 4, width, height);
	}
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
	BPrivate::PostToGui([link, textLeft, rule] {
		if (link->widget)
			FitAlert(link->widget, textLeft, rule);
	});
	Show();
	Unlock();
	return B_OK;
}

void BAlert::MessageReceived(BMessage* message)
{
	if (message->what == kMsgButton) {
		_Answer(message->FindInt32("which"));
		return;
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
