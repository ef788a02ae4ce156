/*
 * Waits on the GUI thread by handing the condition to the event pump, and finds top-level widgets
 * by exact title through one shared lookup, which returns its first match or null.
 */
#include "Waits.h"

#include "GuiHandOff.h"

#include <QApplication>
#include <QWidget>

namespace {

QWidget* TopLevelTitled(const char* title, bool shownOnly)
{
	for (QWidget* widget : QApplication::topLevelWidgets()) {
		if (widget->windowTitle() == QString::fromUtf8(title)
			&& (!shownOnly || widget->isVisible()))
			return widget;
	}
	return nullptr;
}

}  // namespace

bool WaitFor(const std::function<bool()>& condition, bigtime_t limit)
{
	return BPrivate::PumpUntil(condition, limit);
}

QWidget* WidgetTitled(const char* title)
{
	return TopLevelTitled(title, false);
}

QWidget* ShownWidgetTitled(const char* title)
{
	return TopLevelTitled(title, true);
}
