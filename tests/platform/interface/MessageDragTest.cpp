// Drops of dragged messages as a window's widget gets them from Qt: the bytes from the
// transfer or from the drag spool, or a drop that says why it has none.
#include <Message.h>
#include <MessageDrag.h>
#include <Window.h>

#include "DragSpoolPrivate.h"

#include "../app/GuiTestSupport.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <filesystem>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// The token travels in the format's name, after this prefix, and not in the format's data, which
// the test sets to a mere "1".
const char kSpoolFormatPrefix[] = "application/x-vnd.Be-message-spool.";

// Keeps what the last drop brought.
class DropWindow : public BWindow {
public:
	DropWindow() : BWindow(BRect(30, 30, 129, 79), "Drops", B_TITLED_WINDOW, 0) {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != BPrivate::B_MESSAGE_DROPPED) {
			BWindow::MessageReceived(message);
			return;
		}
		// The window's thread writes these fields and the test reads them, both under the lock.
		// Missing data or a missing error becomes an empty string, so nothing of an earlier drop
		// remains.
		std::lock_guard<std::mutex> guard(lock);
		const void* bytes;
		ssize_t size;
		data = message->FindData("data", B_RAW_TYPE, &bytes, &size) == B_OK
			? std::string((const char*)bytes, size) : std::string();
		const char* why;
		error = message->FindString("error", &why) == B_OK ? why : "";
		BPoint where;
		message->FindPoint("where", &where);
		at = where;
		// Counted under the same lock as the fields, so a reader who sees the new count sees the
		// whole drop.
		drops++;
	}

	std::mutex lock;
	std::string data;
	std::string error;
	BPoint at;
	int drops = 0;
};

class MessageDragTest : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		char pattern[] = "/tmp/message-drag-XXXXXX";
		ASSERT_NE(nullptr, mkdtemp(pattern));
		fRoot = pattern;
		if (const char* runtime = getenv("XDG_RUNTIME_DIR"))
			fRuntime = runtime;
	}

	void TearDown() override
	{
		if (fRuntime.empty())
			unsetenv("XDG_RUNTIME_DIR");
		else
			setenv("XDG_RUNTIME_DIR", fRuntime.c_str(), 1);
		fs::remove_all(fRoot);
		GuiTest::TearDown();
	}

	void UseRuntime(const char* name, mode_t mode)
	{
		std::string path = (fRoot / name).string();
		// mkdir() fails on a name already used, so each call needs a new one; the test passes its
		// case names.
		ASSERT_EQ(0, mkdir(path.c_str(), 0700));
		ASSERT_EQ(0, chmod(path.c_str(), mode));
		setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
	}

	fs::path fRoot;
	std::string fRuntime;
};

TEST_F(MessageDragTest, ADropBringsTheBytesOrSaysWhyItHasNone)
{
	auto* window = new DropWindow;
	window->Show();
	QWidget* widget = nullptr;
	ASSERT_TRUE(WaitFor([&] { return (widget = ShownWidgetTitled("Drops")) != nullptr; }));

	struct Case {
		const char* name;
		mode_t runtimeMode;
		QByteArray transferred;
		// The spool's token, and what is spooled under it (nothing: no file).
		bool token;
		const char* spooled;
		std::string data;
		std::string error;
	};
	// In the case with mode 0755 nothing is spooled beforehand, as SpoolDrag() would itself refuse
	// that directory. An empty `data` marks the cases whose drop has to be refused.
	const Case cases[] = {
		{"through the transfer", 0700, "flattened", false, nullptr, "flattened", ""},
		{"through the spool", 0700, "", true, "spooled", "spooled", ""},
		{"spool file gone", 0700, "", true, nullptr, "",
			"the dragged data is not in the spool (B_ENTRY_NOT_FOUND)"},
		{"spool open to others", 0755, "", true, nullptr, "", "has mode 0755, not 0700"},
		{"nothing at all", 0700, "", false, nullptr, "", "the drag brought no data"},
	};
	int drops = 0;
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		UseRuntime(c.name, c.runtimeMode);
		QMimeData data;
		data.setData(B_MESSAGE_MIME_TYPE, c.transferred);
		// A well-formed token with no file behind it; SpoolDrag() replaces it in the case that has
		// bytes to spool.
		std::string token = std::string(32, 'e');
		if (c.spooled != nullptr) {
			std::string why;
			ASSERT_EQ(B_OK, BPrivate::SpoolDrag(c.spooled, strlen(c.spooled), &token, &why)) << why;
		}
		if (c.token)
			data.setData(QString(kSpoolFormatPrefix) + QString::fromStdString(token), "1");
		// Qt takes a drop only where the drag entered.
		QDragEnterEvent enter(QPoint(12, 34), Qt::CopyAction, &data, Qt::LeftButton,
			Qt::NoModifier);
		QApplication::sendEvent(widget, &enter);
		ASSERT_TRUE(enter.isAccepted());
		QDropEvent drop(QPointF(12, 34), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
		QApplication::sendEvent(widget, &drop);
		// Even a refused drop is reported to the window, with the reason, which is why the wait
		// below covers every case.
		EXPECT_EQ(drop.isAccepted(), !c.data.empty());
		drops++;
		// The widget handles the event at once, but the message reaches the window in its own
		// thread, so the count is awaited.
		ASSERT_TRUE(WaitFor([&] {
			std::lock_guard<std::mutex> guard(window->lock);
			return window->drops == drops;
		}));
		std::lock_guard<std::mutex> guard(window->lock);
		EXPECT_EQ(c.data, window->data);
		// The reason may start with the directory's path, as for the wrong mode, so a part of it
		// is enough.
		if (c.error.empty())
			EXPECT_EQ("", window->error);
		else
			EXPECT_NE(std::string::npos, window->error.find(c.error)) << window->error;
		EXPECT_EQ(BPoint(12, 34), window->at);
	}
	ASSERT_TRUE(window->Lock());
	window->Quit();
}

}
