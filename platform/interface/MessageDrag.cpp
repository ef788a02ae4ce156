#include "MessageDragPrivate.h"

#include "DragSpoolPrivate.h"
#include "GuiHandOff.h"

#include <Message.h>
#include <TypeConstants.h>

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

// The spool's token travels as a format of its own, since the list of formats always
// arrives.
const char kSpoolFormatPrefix[] = "application/x-vnd.Be-message-spool.";

// What a drag begun here carries besides its formats: a drop in this process can tell.
class LocalDragData : public QMimeData {
public:
	explicit LocalDragData(const void* source) : fSource(source) {}
	const void* Source() const { return fSource; }

private:
	const void* fSource;
};

// The dragged bytes, from the transfer or else from the spool; empty with *why when neither
// gives them.
QByteArray dropped_bytes(const QMimeData* data, std::string* why)
{
	QByteArray bytes = data->data(B_MESSAGE_MIME_TYPE);
	if (!bytes.isEmpty())
		return bytes;
	for (const QString& format : data->formats()) {
		if (!format.startsWith(QLatin1String(kSpoolFormatPrefix)))
			continue;
		std::vector<char> spooled;
		std::string token = format.mid((qsizetype)strlen(kSpoolFormatPrefix)).toStdString();
		if (UnspoolDrag(token, kMaxDraggedMessageSize, &spooled, why) != B_OK)
			return QByteArray();
		if (spooled.empty())
			*why = "the spooled data is empty";
		return QByteArray(spooled.data(), (qsizetype)spooled.size());
	}
	// Without a token the sender could not spool; the same check here says why.
	std::string directory;
	if (DragSpoolDirectory(&directory, why) == B_OK)
		*why = "the drag brought no data";
	return QByteArray();
}

// Waits on the application's events for the pointer to move far enough, then drags.
class PendingDrag : public QObject {
public:
	PendingDrag(QByteArray bytes, QPoint press, const void* source)
		: fBytes(std::move(bytes)), fPress(press), fSource(source)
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
		QMimeData* data = new LocalDragData(fSource);
		data->setData(B_MESSAGE_MIME_TYPE, fBytes);
		std::string token;
		std::string why;
		if (SpoolDrag(fBytes.constData(), (size_t)fBytes.size(), &token, &why) == B_OK) {
			data->setData(QLatin1String(kSpoolFormatPrefix) + QString::fromStdString(token),
				QByteArray("1"));
		} else {
			trace(why.c_str());
		}
		drag->setMimeData(data);
		// A release before the target has said yes cancels the drop, so the trace tells
		// when it has.
		QObject::connect(drag, &QDrag::actionChanged, [](Qt::DropAction action) {
			trace(action == Qt::IgnoreAction ? "refused" : "accepted");
		});
		trace("started");
		Qt::DropAction action = drag->exec(Qt::CopyAction, Qt::CopyAction);
		// The drop's target may still be reading (exec returns at the release) and takes the
		// file when it does; one that never comes leaves it to this clean-up.
		if (!token.empty())
			QTimer::singleShot(60000, qApp, [token]() { DiscardSpooledDrag(token); });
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
	const void* fSource;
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
				// Where the target believes the pointer is: the drop lands there.
				QPoint global = static_cast<QWidget*>(parent())
					->mapToGlobal(drag->position()).toPoint();
				trace(("over " + std::to_string(global.x()) + ","
					+ std::to_string(global.y())).c_str());
				return true;
			}
			case QEvent::Drop: {
				auto* drop = static_cast<QDropEvent*>(event);
				if (!drop->mimeData()->hasFormat(B_MESSAGE_MIME_TYPE))
					return false;
				std::string why;
				QByteArray bytes = dropped_bytes(drop->mimeData(), &why);
				if (bytes.size() > kMaxDraggedMessageSize) {
					bytes.clear();
					why = "the dragged data is larger than "
						+ std::to_string(kMaxDraggedMessageSize) + " bytes";
				}
				QPointF local = drop->position();
				QWidget* widget = static_cast<QWidget*>(parent());
				QPointF global = widget->mapToGlobal(local);
				BMessage message(B_MESSAGE_DROPPED);
				if (!bytes.isEmpty())
					message.AddData("data", B_RAW_TYPE, bytes.constData(), bytes.size(), false);
				else
					message.AddString("error", why.c_str());
				message.AddPoint("_drop_point_", BPoint((float)global.x(), (float)global.y()));
				message.AddPoint("where", BPoint((float)local.x(), (float)local.y()));
				if (auto* here = dynamic_cast<const LocalDragData*>(drop->mimeData())) {
					if (here->Source() != nullptr)
						message.AddPointer("_drop_source_", here->Source());
				}
				fPost(&message);
				if (bytes.isEmpty()) {
					drop->ignore();
					return true;
				}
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

status_t BeginMessageDrag(const BMessage& message, BPoint pressPoint, BPoint offset,
	const void* source)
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
	PostToGui([bytes = std::move(bytes), press, source]() {
		// A release that came before this point means a click, not a drag.
		if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
			trace("cancelled");
			return;
		}
		qApp->installEventFilter(new PendingDrag(bytes, press, source));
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
