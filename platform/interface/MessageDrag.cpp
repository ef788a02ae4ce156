#include "MessageDragPrivate.h"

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

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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

// The desktop's selection transfer can hand the drop target nothing (seen with Xvfb), so the
// bytes also wait in a private spool of the user's, named by a random token that travels
// in the list of offered formats, which always arrives.
const char kSpoolFormatPrefix[] = "application/x-vnd.Be-message-spool.";
constexpr int kTokenLength = 32;

std::string spool_directory()
{
	const char* runtime = getenv("XDG_RUNTIME_DIR");
	std::string base = runtime != nullptr && runtime[0] == '/' ? runtime
		: "/tmp/morphodrome-" + std::to_string(getuid());
	mkdir(base.c_str(), 0700);
	std::string directory = base + "/morphodrome-drags";
	mkdir(directory.c_str(), 0700);
	return directory;
}

bool valid_token(const QString& token)
{
	if (token.size() != kTokenLength)
		return false;
	for (QChar c : token) {
		if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9'))
				|| (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
			return false;
	}
	return true;
}

// Writes the bytes under a fresh token; empty when that fails.
QString spool(const QByteArray& bytes)
{
	char token[kTokenLength + 1];
	FILE* random = fopen("/dev/urandom", "rb");
	unsigned char raw[kTokenLength / 2];
	if (random == nullptr)
		return QString();
	bool read = fread(raw, 1, sizeof(raw), random) == sizeof(raw);
	fclose(random);
	if (!read)
		return QString();
	for (int i = 0; i < kTokenLength / 2; i++)
		snprintf(token + 2 * i, 3, "%02x", raw[i]);
	std::string path = spool_directory() + "/" + token;
	int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
	if (fd < 0)
		return QString();
	bool written = write(fd, bytes.constData(), bytes.size()) == bytes.size();
	if (close(fd) != 0 || !written) {
		unlink(path.c_str());
		return QString();
	}
	return QString::fromLatin1(token);
}

// Takes the spooled bytes of the token, if they are the user's own regular file.
QByteArray unspool(const QString& token)
{
	if (!valid_token(token))
		return QByteArray();
	std::string path = spool_directory() + "/" + token.toStdString();
	int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
	if (fd < 0)
		return QByteArray();
	QByteArray bytes;
	struct stat st;
	if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid()
		&& st.st_size <= kMaxDraggedMessageSize) {
		bytes.resize((qsizetype)st.st_size);
		if (::read(fd, bytes.data(), bytes.size()) != bytes.size())
			bytes.clear();
	}
	close(fd);
	unlink(path.c_str());
	return bytes;
}

QByteArray dropped_bytes(const QMimeData* data)
{
	QByteArray bytes = data->data(B_MESSAGE_MIME_TYPE);
	if (!bytes.isEmpty())
		return bytes;
	for (const QString& format : data->formats()) {
		if (format.startsWith(QLatin1String(kSpoolFormatPrefix)))
			return unspool(format.mid((qsizetype)strlen(kSpoolFormatPrefix)));
	}
	return QByteArray();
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
		QString token = spool(fBytes);
		if (!token.isEmpty())
			data->setData(QLatin1String(kSpoolFormatPrefix) + token, QByteArray("1"));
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
		if (!token.isEmpty()) {
			std::string path = spool_directory() + "/" + token.toStdString();
			QTimer::singleShot(60000, qApp, [path]() { unlink(path.c_str()); });
		}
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
				QByteArray bytes = dropped_bytes(drop->mimeData());
				if (bytes.isEmpty() || bytes.size() > kMaxDraggedMessageSize) {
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
