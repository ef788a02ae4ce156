// What a view tells a screen reader, and its place among its window's accessible children.
// The accessible objects themselves live on the GUI thread (WindowAccessible.cpp).
#include <View.h>

#include <Window.h>

#include "GuiHandOff.h"
#include "ViewAccessibilityPrivate.h"
#include "WindowPrivate.h"

void BView::SetAccessibleName(const char* name)
{
	std::string given = name != NULL ? name : "";
	{
		std::lock_guard<std::mutex> guard(fAccessibility->lock);
		if (fAccessibility->name == given)
			return;
		fAccessibility->name = given;
	}
	if (fPeer != nullptr) {
		QString shown = QString::fromStdString(given);
		PostToPeer([shown](QWidget* widget) { widget->setAccessibleName(shown); });
	} else if (fWindow != NULL && BPrivate::AccessibilityActive()) {
		BPrivate::PostToGui([view = fAccessibility] { BPrivate::AnnounceAccessibleName(view); });
	}
}

void BView::SetAccessibleText(const char* text)
{
	std::string given = text != NULL ? text : "";
	std::string old;
	{
		std::lock_guard<std::mutex> guard(fAccessibility->lock);
		if (fAccessibility->text == given)
			return;
		old = fAccessibility->text;
		fAccessibility->text = given;
	}
	// Without a listener nothing wakes the GUI thread: a reader asks for the text itself.
	if (!BPrivate::AccessibilityActive())
		return;
	BPrivate::PostToGui([view = fAccessibility, old, given] {
		BPrivate::AnnounceAccessibleText(view, old, given);
	});
}

void BView::_ExposeAccessibility()
{
	// The window's own top view and views with widgets of their own have other objects.
	if (fParent == NULL || fPeer != nullptr)
		return;
	{
		std::lock_guard<std::mutex> guard(fAccessibility->lock);
		fAccessibility->frame = _FrameInWindow();
	}
	BPrivate::PostToGui([link = fWindow->fLink, view = fAccessibility] {
		BPrivate::ExposeAccessibleView(link, view);
	});
}

void BView::_HideAccessibility()
{
	if (fParent == NULL || fPeer != nullptr)
		return;
	BPrivate::PostToGui([link = fWindow->fLink, view = fAccessibility] {
		BPrivate::HideAccessibleView(link, view);
	});
}
