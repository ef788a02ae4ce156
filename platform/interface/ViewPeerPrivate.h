/* A view shown by a Qt widget of its own (a control): the maker of that widget and work for
   it, both made on the view's thread and run on the GUI thread, and what makers use to place
   and dress the widget. Everything else here is GUI thread only. */
#ifndef _VIEW_PEER_PRIVATE_H
#define _VIEW_PEER_PRIVATE_H

#include <Font.h>
#include <GraphicsDefs.h>
#include <Rect.h>

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace BPrivate {

// A view's own Qt widget.
struct NativePeer {
	QPointer<QWidget> widget;
};

// Makes the view's widget as a child of the window's; it captures copies, never the view.
// Empty for a view drawn into the window.
struct PeerMaker {
	PeerMaker() = default;
	template<typename Make>
	PeerMaker(Make make) : make(std::move(make)) {}

	std::function<QWidget*(QWidget* parent)> make;
};

// Work for the view's widget, if it has one by the time it runs.
struct PeerTask {
	template<typename Run>
	PeerTask(Run run) : run(std::move(run)) {}

	std::function<void(QWidget*)> run;
};

// Places a view's widget at its frame in window coordinates. A widget with the property
// "beFitHeight" takes at least the height its font needs; with "beFitWidth", the width its
// contents need.
inline void PlacePeer(QWidget* widget, BRect frame)
{
	int height = frame.IntegerHeight() + 1;
	int width = frame.IntegerWidth() + 1;
	if (widget->property("beFitHeight").toBool())
		height = std::max(height, widget->sizeHint().height());
	if (widget->property("beFitWidth").toBool())
		width = std::max(1, widget->sizeHint().width());
	widget->setGeometry((int)std::floor(frame.left + 0.5f), (int)std::floor(frame.top + 0.5f),
		width, height);
}

// The Qt font for a platform font: family, bold and italic from the style. The platform's
// font sizes count screen pixels (points at 72 dpi), so they become pixel sizes: a 24-point
// name must not grow by the desktop's 96/72.
inline QFont ToQFont(const BFont& font)
{
	QFont result(QString::fromUtf8(font.Family()));
	QString style = QString::fromUtf8(font.Style());
	result.setBold(style.contains(QLatin1String("Bold"), Qt::CaseInsensitive));
	result.setItalic(style.contains(QLatin1String("Italic"), Qt::CaseInsensitive)
		|| style.contains(QLatin1String("Oblique"), Qt::CaseInsensitive));
	if (font.Size() > 0)
		result.setPixelSize(std::max(1, (int)std::lround(font.Size())));
	return result;
}

inline QColor ToQColor(rgb_color color)
{
	return QColor(color.red, color.green, color.blue, color.alpha);
}

}  // namespace BPrivate

#endif
