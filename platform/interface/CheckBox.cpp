/*
 * Connects a check box's state to a QCheckBox in both directions. MakePeer creates the widget from
 * a snapshot of the label, value and enabled state, and Publish sends later snapshots to it. The
 * user's toggles return as B_PEER_EVENT with "be:value", which BControl::PeerEvent handles.
 */
#include <CheckBox.h>

#include <Message.h>

#include "WindowPrivate.h"

#include <QCheckBox>
#include <QSignalBlocker>

BCheckBox::BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags)
{
}

BCheckBox::~BCheckBox()
{
}

BPrivate::PeerMaker BCheckBox::MakePeer()
{
	std::shared_ptr<BPrivate::WindowLink> link = PeerLink();
	BHandler* self = this;
	BFont font;
	GetFont(&font);
	QString label = QString::fromUtf8(Label());
	bool checked = Value() != B_CONTROL_OFF;
	bool enabled = IsEnabled();
	return [=](QWidget* parent) -> QWidget* {
		auto* box = new QCheckBox(label, parent);
		box->setProperty("beFitHeight", true);
		box->setFont(BPrivate::ToQFont(font));
		box->setChecked(checked);
		box->setEnabled(enabled);
		// Connected after setChecked, so the initial state is not reported as a change by the
		// user. self is only passed on as the receiver, not followed here.
		QObject::connect(box, &QCheckBox::toggled, box, [link, self](bool on) {
			BMessage report(B_PEER_EVENT);
			report.AddInt32("be:value", on ? B_CONTROL_ON : B_CONTROL_OFF);
			link->Post(&report, self);
		});
		return box;
	};
}

void BCheckBox::Publish()
{
	QString label = QString::fromUtf8(Label());
	bool checked = Value() != B_CONTROL_OFF;
	bool enabled = IsEnabled();
	PostToPeer([label, checked, enabled](QWidget* widget) {
		auto* box = qobject_cast<QCheckBox*>(widget);
		if (box == nullptr)
			return;
		// Set from here, not by the user: no report back.
		QSignalBlocker blocker(box);
		box->setText(label);
		box->setChecked(checked);
		box->setEnabled(enabled);
	});
}
