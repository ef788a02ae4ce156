#include "MessageDrag.h"

#include "GuiThread.h"

#include <Message.h>
#include <TypeConstants.h>

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace BPrivate {

namespace {

// A test seam: with MORPHODROME_DRAG_TRACE set, the drag's progress goes to stderr, so an
// end-to-end test can wait for the drag to be under way instead of guessing.
void trace(const char* what)
{
	static const bool enabled = getenv("MORPHODROME_DRAG_TRACE") != nullptr;
	if (enabled) {
		fprintf(stderr, "drag: %s\n", what);
		fflush(stderr);
	}
}

// Waits on the application's events for the pointer to move far enough, then drags.
class PendingDrag : public QObject {
public:
	PendingDrag(QByteArray bytes, QPoint press)
		: fBytes(std::move(bytes)), fPress(press)
	{
	}

protected:
	bool eventFilter(QObject* watched, QEvent* event) override
	{
		if (event->type() == QEvent::MouseButtonRelease) {
			trace("cancelled");
			Finish();
		} else if (event->type() == QEvent::MouseMove && !fStarted) {
			auto* move = static_cast<QMouseEvent*>(event);
			if (!(move->buttons() & Qt::LeftButton)) {
				trace("cancelled");
				Finish();
			} else if ((move->globalPosition().toPoint() - fPress).manhattanLength()
				>= QApplication::startDragDistance()) {
				Start(watched);
				return true;
			}
		}
		return false;
	}

private:
	void Start(QObject* source)
	{
		fStarted = true;
		qApp->removeEventFilter(this);
		QDrag* drag = new QDrag(source);
		QMimeData* data = new QMimeData;
		data->setData(B_MESSAGE_MIME_TYPE, fBytes);
		drag->setMimeData(data);
		trace("started");
		Qt::DropAction action = drag->exec(Qt::CopyAction, Qt::CopyAction);
		trace(action == Qt::IgnoreAction ? "not taken" : "dropped");
		drag->deleteLater();
		deleteLater();
	}

	void Finish()
	{
		qApp->removeEventFilter(this);
		deleteLater();
	}

	QByteArray fBytes;
	QPoint fPress;
	bool fStarted = false;
};

// Turns drops of dragged messages on a window's widget into messages for the window.
class DropTarget : public QObject {
public:
	DropTarget(QWidget* widget, std::function<void(BMessage*)> post)
		: QObject(widget), fPost(std::move(post))
	{
	}

protected:
	bool eventFilter(QObject*, QEvent* event) override
	{
		switch (event->type()) {
			case QEvent::DragEnter:
			case QEvent::DragMove: {
				auto* drag = static_cast<QDragMoveEvent*>(event);
				if (!drag->mimeData()->hasFormat(B_MESSAGE_MIME_TYPE))
					return false;
				drag->setDropAction(Qt::CopyAction);
				drag->accept();
				return true;
			}
			case QEvent::Drop: {
				auto* drop = static_cast<QDropEvent*>(event);
				if (!drop->mimeData()->hasFormat(B_MESSAGE_MIME_TYPE))
					return false;
				QByteArray bytes = drop->mimeData()->data(B_MESSAGE_MIME_TYPE);
				if (bytes.size() > kMaxDraggedMessageSize) {
					drop->ignore();
					return true;
				}
				QPointF local = drop->position();
				QWidget* widget = static_cast<QWidget*>(parent());
				QPointF global = widget->mapToGlobal(local);
				BMessage message(B_MESSAGE_DROPPED);
				message.AddData("data", B_RAW_TYPE, bytes.constData(), bytes.size(), false);
				message.AddPoint("_drop_point_", BPoint((float)global.x(), (float)global.y()));
				message.AddPoint("where", BPoint((float)local.x(), (float)local.y()));
				fPost(&message);
				drop->setDropAction(Qt::CopyAction);
				drop->accept();
				return true;
			}
			default:
				return false;
		}
	}

private:
	std::function<void(BMessage*)> fPost;
};

}  // namespace

status_t BeginMessageDrag(const BMessage& message, BPoint pressPoint, BPoint offset)
{
	BMessage copy(message);
	copy.AddPoint("_drop_offset_", offset);
	ssize_t size = copy.FlattenedSize();
	if (size <= 0 || size > kMaxDraggedMessageSize)
		return B_BAD_VALUE;
	QByteArray bytes((int)size, '\0');
	status_t status = copy.Flatten(bytes.data(), size);
	if (status != B_OK)
		return status;
	QPoint press((int)pressPoint.x, (int)pressPoint.y);
	PostToGui([bytes = std::move(bytes), press]() {
		// A release that came before this point means a click, not a drag.
		if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
			trace("cancelled");
			return;
		}
		qApp->installEventFilter(new PendingDrag(bytes, press));
		trace("armed");
	});
	return B_OK;
}

void AcceptMessageDrops(QWidget* widget, std::function<void(BMessage*)> post)
{
	widget->setAcceptDrops(true);
	widget->installEventFilter(new DropTarget(widget, std::move(post)));
}

}
