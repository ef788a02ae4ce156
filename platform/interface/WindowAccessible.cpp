// The accessible objects of a window's widget and of the views drawn into it. A drawn view
// has no widget of its own for Qt's accessibility to find, so the window's object lists it
// among its children, read-only text with the name and text the view gave.
#include "ViewAccessibilityPrivate.h"

#include "WindowPrivate.h"

#include <QAccessibleWidget>
#include <QWidget>
#include <QWindow>

#include <atomic>

namespace BPrivate {

namespace {

// Shows views drawn into a window to Qt's accessibility as children of the window widget's object.
// Qt calls WindowFactory() for a widget, and the WindowAccessible it makes lists child widgets
// first, then drawn views that have a name or text. ObjectOf() makes a view's object when first
// needed, which works only between ExposeAccessibleView() and HideAccessibleView(). Name, text and
// frame are read under the view's lock. The flag here mirrors Qt's activation state and is atomic,
// so AccessibilityActive() can be read from any thread.
std::atomic<bool> sActive{false};

class ActivationObserver : public QAccessible::ActivationObserver {
public:
	void accessibilityActiveChanged(bool active) override { sActive = active; }
};

// Returns a copy made under the lock, so the caller's string can't change while it is used.
std::string NameOf(ViewAccessibility& view)
{
	std::lock_guard<std::mutex> guard(view.lock);
	return view.name;
}

std::string TextOf(ViewAccessibility& view)
{
	std::lock_guard<std::mutex> guard(view.lock);
	return view.text;
}

// A view with neither name nor text is left out of the window's children.
bool Shown(ViewAccessibility& view)
{
	std::lock_guard<std::mutex> guard(view.lock);
	return !view.name.empty() || !view.text.empty();
}

// A drawn view: a label whose text is what the view shows.
class ViewAccessible : public QAccessibleInterface, public QAccessibleTextInterface {
public:
	ViewAccessible(std::shared_ptr<WindowLink> link, std::shared_ptr<ViewAccessibility> view)
		: fLink(std::move(link)), fView(std::move(view)) {}

	// Turns false once HideAccessibleView() has cleared the view's object, or when the widget is
	// gone, even if someone still holds this pointer.
	bool isValid() const override { return fView->object == this && fLink->Widget(); }
	// There is no QObject behind a drawn view whose end Qt could notice, so the object has to be
	// registered and deleted by id.
	QObject* object() const override { return nullptr; }
	QWindow* window() const override
	{
		return fLink->Widget() ? fLink->Widget()->windowHandle() : nullptr;
	}

	QAccessibleInterface* parent() const override
	{
		return fLink->Widget() ? QAccessible::queryAccessibleInterface(fLink->Widget()) : nullptr;
	}
	QAccessibleInterface* child(int) const override { return nullptr; }
	int childCount() const override { return 0; }
	int indexOfChild(const QAccessibleInterface*) const override { return -1; }
	QAccessibleInterface* childAt(int, int) const override { return nullptr; }
	QAccessibleInterface* focusChild() const override { return nullptr; }

	QString text(QAccessible::Text which) const override
	{
		switch (which) {
			case QAccessible::Name:
				return QString::fromStdString(NameOf(*fView));
			case QAccessible::Value:
				return Text();
			default:
				return QString();
		}
	}
	void setText(QAccessible::Text, const QString&) override {}

	QRect rect() const override
	{
		if (!fLink->Widget())
			return QRect();
		BRect frame;
		{
			// The lock covers only the copy and is released before the widget is asked to map the
			// point.
			std::lock_guard<std::mutex> guard(fView->lock);
			frame = fView->frame;
		}
		QPoint origin = fLink->Widget()->mapToGlobal(
			QPoint(RoundToPixel(frame.left), RoundToPixel(frame.top)));
		// Both edges count, so a frame of (10, 20, 109, 39) gives 100 by 20 pixels.
		return QRect(origin, QSize(frame.IntegerWidth() + 1, frame.IntegerHeight() + 1));
	}

	QAccessible::Role role() const override { return QAccessible::StaticText; }
	QAccessible::State state() const override
	{
		QAccessible::State state;
		state.readOnly = true;
		// Follows the window's widget alone; the view's own visibility isn't looked at.
		if (!fLink->Widget() || !fLink->Widget()->isVisible())
			state.invisible = true;
		return state;
	}

	void* interface_cast(QAccessible::InterfaceType type) override
	{
		// The cast matters: with two base classes, the text interface lies at a different address
		// from the object, and the caller gets only a void pointer.
		if (type == QAccessible::TextInterface)
			return static_cast<QAccessibleTextInterface*>(this);
		return nullptr;
	}

	// Read-only text: no selection, no cursor, no places of characters.
	void selection(int, int* startOffset, int* endOffset) const override
	{
		*startOffset = *endOffset = 0;
	}
	int selectionCount() const override { return 0; }
	void addSelection(int, int) override {}
	void removeSelection(int) override {}
	void setSelection(int, int, int) override {}
	int cursorPosition() const override { return 0; }
	void setCursorPosition(int) override {}
	QString text(int startOffset, int endOffset) const override
	{
		// One copy serves both the limits and the cut, so a text changed meanwhile can't put the
		// offsets out of range.
		QString all = Text();
		startOffset = std::clamp(startOffset, 0, (int)all.size());
		// A negative end means the end of the text, and an end before the start gives an empty
		// string. For "Hello", (1, -1) gives "ello" and (3, 1) gives nothing.
		endOffset = endOffset < 0 ? (int)all.size() : std::clamp(endOffset, startOffset, (int)all.size());
		return all.mid(startOffset, endOffset - startOffset);
	}
	// Counts QString's UTF-16 units, not the bytes of the stored string, to agree with the offsets
	// text() takes.
	int characterCount() const override { return (int)Text().size(); }
	QRect characterRect(int) const override { return QRect(); }
	int offsetAtPoint(const QPoint&) const override { return -1; }
	void scrollToSubstring(int, int) override {}
	QString attributes(int offset, int* startOffset, int* endOffset) const override
	{
		*startOffset = *endOffset = offset;
		return QString();
	}

private:
	QString Text() const { return QString::fromStdString(TextOf(*fView)); }

	// Keeps the link alive, not the widget, which may go first; hence the checks of Widget()
	// above.
	std::shared_ptr<WindowLink> fLink;
	std::shared_ptr<ViewAccessibility> fView;
};

// The view's accessible object, made on first need while it is in a window.
QAccessibleInterface* ObjectOf(const std::shared_ptr<ViewAccessibility>& view)
{
	// The view refers to its window weakly, as the window's list already holds the view. Once the
	// view has left the window this is null and no new object is made.
	std::shared_ptr<WindowLink> link = view->window.lock();
	if (view->object == nullptr && link != nullptr) {
		view->object = new ViewAccessible(link, view);
		// Qt's cache owns it from here on.
		view->id = QAccessible::registerAccessibleInterface(view->object);
	}
	return view->object;
}

// A window: its widgets' objects (controls), then its drawn views that have something to say.
class WindowAccessible : public QAccessibleWidget {
public:
	WindowAccessible(QWidget* widget, std::shared_ptr<WindowLink> link)
		: QAccessibleWidget(widget, QAccessible::Window), fLink(std::move(link)) {}

	int childCount() const override
	{
		return QAccessibleWidget::childCount() + (int)Views().size();
	}

	QAccessibleInterface* child(int index) const override
	{
		int widgets = QAccessibleWidget::childCount();
		if (index < widgets)
			return QAccessibleWidget::child(index);
		std::vector<std::shared_ptr<ViewAccessibility>> views = Views();
		// Indexes past the widgets count into the drawn views: with two widgets, child 3 is
		// views[1]. indexOfChild() does the reverse and must keep the same order.
		index -= widgets;
		if (index < 0 || index >= (int)views.size())
			return nullptr;
		return ObjectOf(views[index]);
	}

	int indexOfChild(const QAccessibleInterface* child) const override
	{
		std::vector<std::shared_ptr<ViewAccessibility>> views = Views();
		for (size_t i = 0; i < views.size(); i++) {
			if (views[i]->object == child)
				return QAccessibleWidget::childCount() + (int)i;
		}
		return QAccessibleWidget::indexOfChild(child);
	}

private:
	// Built afresh on each call, so a view that gains or loses its last text shifts the indexes of
	// those after it.
	std::vector<std::shared_ptr<ViewAccessibility>> Views() const
	{
		std::vector<std::shared_ptr<ViewAccessibility>> views;
		for (const std::shared_ptr<ViewAccessibility>& view : fLink->Accessible().All()) {
			if (Shown(*view))
				views.push_back(view);
		}
		return views;
	}

	std::shared_ptr<WindowLink> fLink;
};

QAccessibleInterface* WindowFactory(const QString&, QObject* object)
{
	QWidget* widget = qobject_cast<QWidget*>(object);
	if (widget == nullptr)
		return nullptr;
	// A widget without a link isn't a window's; returning null leaves it to Qt's other factories.
	std::shared_ptr<WindowLink> link = LinkOfWindowWidget(widget);
	return link != nullptr ? new WindowAccessible(widget, link) : nullptr;
}

}  // namespace

bool AccessibilityActive()
{
	return sActive.load();
}

void InstallWindowAccessibility()
{
	static bool installed = false;
	if (installed)
		return;
	installed = true;
	QAccessible::installFactory(WindowFactory);
	// Static because Qt keeps the pointer after this function returns.
	static ActivationObserver observer;
	QAccessible::installActivationObserver(&observer);
	// The observer hears only of changes, so the present state is read once, after it is
	// installed.
	sActive = QAccessible::isActive();
}

void ExposeAccessibleView(const std::shared_ptr<WindowLink>& link,
	const std::shared_ptr<ViewAccessibility>& view)
{
	link->Accessible().Add(view);
	view->window = link;
}

void HideAccessibleView(const std::shared_ptr<WindowLink>& link,
	const std::shared_ptr<ViewAccessibility>& view)
{
	// Taken off the list and cut from the window first, so anyone asking during the event below
	// can neither find the view nor have a new object made for it.
	link->Accessible().Remove(view);
	view->window.reset();
	if (view->object == nullptr)
		return;
	if (QAccessible::isActive()) {
		// Sent while the object is still registered, since the event refers to it.
		QAccessibleEvent gone(view->object, QAccessible::ObjectDestroyed);
		QAccessible::updateAccessibility(&gone);
	}
	// The id is saved and the fields cleared before the delete, so nothing reaches the freed
	// object through the view.
	QAccessible::Id id = view->id;
	view->object = nullptr;
	view->id = 0;
	QAccessible::deleteAccessibleInterface(id);
}

void AnnounceAccessibleName(const std::shared_ptr<ViewAccessibility>& view)
{
	if (!QAccessible::isActive() || ObjectOf(view) == nullptr)
		return;
	QAccessibleEvent changed(view->object, QAccessible::NameChanged);
	QAccessible::updateAccessibility(&changed);
}

void AnnounceAccessibleText(const std::shared_ptr<ViewAccessibility>& view,
	const std::string& oldText, const std::string& newText)
{
	// A reader may listen without having asked for the object yet: it is told all the same.
	if (!QAccessible::isActive() || ObjectOf(view) == nullptr)
		return;
	// Reported as one replacement from offset 0, the whole old text by the whole new one, without
	// working out what differs.
	QAccessibleTextUpdateEvent changed(view->object, 0, QString::fromStdString(oldText),
		QString::fromStdString(newText));
	QAccessible::updateAccessibility(&changed);
}

}  // namespace BPrivate
