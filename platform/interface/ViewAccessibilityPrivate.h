/* What a screen reader may ask of a view drawn into its window: kept by the view, read on
   the GUI thread, where the view's accessible object (WindowAccessible.cpp) stands among
   the children of its window's. */
#ifndef _VIEW_ACCESSIBILITY_PRIVATE_H
#define _VIEW_ACCESSIBILITY_PRIVATE_H

#include <Rect.h>

#include <QAccessible>

#include <memory>
#include <mutex>
#include <string>

class QAccessibleInterface;

namespace BPrivate {

class WindowLink;

struct ViewAccessibility {
	// Under lock: set on the view's threads, read on the GUI thread.
	std::mutex lock;
	std::string name;
	std::string text;
	// The view's frame in its window's coordinates.
	BRect frame;

	// GUI thread only: the window while the view is among its accessible children, and
	// the accessible object, made when a reader first asks for it or is to be told.
	std::weak_ptr<WindowLink> window;
	QAccessibleInterface* object = nullptr;
	QAccessible::Id id = 0;
};

// Whether a screen reader (or another client of the accessibility bus) listens. Any thread.
bool AccessibilityActive();

// GUI thread: the view enters or leaves the window's accessible children.
void ExposeAccessibleView(const std::shared_ptr<WindowLink>& link,
	const std::shared_ptr<ViewAccessibility>& view);
void HideAccessibleView(const std::shared_ptr<WindowLink>& link,
	const std::shared_ptr<ViewAccessibility>& view);

// GUI thread: tells a listening reader that the view's name, or its text, changed.
void AnnounceAccessibleName(const std::shared_ptr<ViewAccessibility>& view);
void AnnounceAccessibleText(const std::shared_ptr<ViewAccessibility>& view,
	const std::string& oldText, const std::string& newText);

// GUI thread, from the window's widget: makes the accessible objects of windows those
// described here. Once is enough.
void InstallWindowAccessibility();

}  // namespace BPrivate

#endif
