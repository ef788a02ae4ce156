// Which arguments are the toolkit's, and that the toolkit gets them (and only them) when the
// application is made.
#include <Application.h>
#include <Message.h>

#include "GuiTestSupport.h"

#include <QGuiApplication>
#include <QStringList>

#include <stdlib.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

TEST(ToolkitArgumentsTest, OptionLengthsCountTheValue)
{
	struct Case {
		const char* argument;
		int32 length;
	};
	const Case cases[] = {
		{"-display", 2}, {"--display", 2}, {"-session", 2}, {"--session", 2},
		{"-geometry", 2}, {"-qwindowtitle", 2}, {"-platform", 2}, {"-name", 2},
		{"-style", 2}, {"-style=Fusion", 1}, {"--stylesheet=a.qss", 1},
		{"-reverse", 1}, {"--reverse", 1}, {"-nograb", 1}, {"-sync", 1},
		// A value joined by '=', as for every option; a flag takes none.
		{"-display=:0", 1}, {"--session=1a2b", 1}, {"--display=", 1}, {"-reverse=1", 0},
		{"-displayx=:0", 0},
		{"-displayx", 0}, {"---display", 0}, {"display", 0}, {"-", 0}, {"--", 0}, {"", 0},
		{"--help", 0}, {"--at", 0}, {"-h", 0},
	};
	for (const Case& c : cases)
		EXPECT_EQ(BApplication::ToolkitOptionLength(c.argument), c.length) << c.argument;
	EXPECT_EQ(BApplication::ToolkitOptionLength(NULL), 0);
}

// In a child: the toolkit is made once per process, with the arguments given before.
TEST(ToolkitArgumentsTest, TheToolkitGetsItsOptionsAndNothingElse)
{
	const std::vector<std::vector<const char*>> commandLines = {
		{"shelf", "--at", "1,2", "-reverse", "-platform", "offscreen", "-display", ":77",
			"-title"},
		// Joined values, which Qt reads apart.
		{"shelf", "--at=1,2", "--reverse", "--platform=offscreen", "-display=:77", "-title"},
	};
	for (const std::vector<const char*>& argv : commandLines) {
		SCOPED_TRACE(argv[1]);
		pid_t child = fork();
		ASSERT_GE(child, 0);
		if (child == 0) {
			unsetenv("QT_QPA_PLATFORM");
			unsetenv("WAYLAND_DISPLAY");
			setenv("DISPLAY", ":0", 1);
			BApplication::SetToolkitArguments((int32)argv.size(), argv.data());
			// The display check sees what the toolkit is to open.
			if (getenv("DISPLAY") != std::string(":77")
				|| getenv("QT_QPA_PLATFORM") != std::string("offscreen"))
				_exit(1);
			{
				BApplication app(kTestSignature);
				if (!QGuiApplication::isRightToLeft())
					_exit(2);
				if (QGuiApplication::platformName() != "offscreen")
					_exit(3);
				// Qt takes out what it used; our own options and the value-less -title
				// never reached it, and the offscreen platform leaves the display's.
				QStringList left = QCoreApplication::arguments();
				if (left.contains("--at") || left.contains("1,2") || left.contains("--at=1,2")
					|| left.contains("-title"))
					_exit(4);
				if (left.indexOf(":77") != left.indexOf("-display") + 1)
					_exit(5);
			}
			_exit(0);
		}
		int status = 0;
		ASSERT_EQ(waitpid(child, &status, 0), child);
		ASSERT_TRUE(WIFEXITED(status));
		EXPECT_EQ(WEXITSTATUS(status), 0);
	}
}
