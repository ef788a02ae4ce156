// One running instance per user, across real processes: the claim is held by one process at
// a time and goes with it however it ends; a launch from another process reaches the
// holder's application; and nothing another user plants (links, FIFOs, files, sockets)
// is taken for the user's own claim or listener.
#include "ExclusiveLaunchPrivate.h"

#include <AppDefs.h>
#include <Application.h>
#include <Errors.h>
#include <Looper.h>
#include <Message.h>
#include <Roster.h>

#include <OtherUser.h>
#include <ScopedVariables.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char kSignature[] = "application/x-vnd.morphodrome-claim-test";
const char kLockName[] = "x-vnd.morphodrome-claim-test.lock";

// The holder's application: records the launches it receives, and says so on a pipe.
class LaunchedApp : public BApplication {
public:
	explicit LaunchedApp(int report) : BApplication(kSignature), fReport(report) {}

	void DispatchMessage(BMessage* message, BHandler* handler) override
	{
		if (message->what == B_SILENT_RELAUNCH || message->what == B_ARGV_RECEIVED) {
			const char* argument = "";
			message->FindString("argv", 1, &argument);
			std::string line = std::string(message->what == B_SILENT_RELAUNCH
				? "relaunch" : "argv") + " " + argument + "\n";
			ssize_t ignored = write(fReport, line.data(), line.size());
			(void)ignored;
		}
		BApplication::DispatchMessage(message, handler);
	}

private:
	int fReport;
};

// A forked process that runs body and then stays until it is killed; what it writes to
// its pipe comes back through Read.
class Process {
public:
	explicit Process(const std::function<void(int report)>& body)
	{
		int pipes[2];
		if (pipe2(pipes, O_CLOEXEC) != 0)
			abort();
		fflush(stdout);
		fflush(stderr);
		fPid = fork();
		if (fPid == 0) {
			close(pipes[0]);
			body(pipes[1]);
			for (;;)
				pause();
		}
		close(pipes[1]);
		fReport = pipes[0];
	}

	~Process()
	{
		Kill();
		close(fReport);
	}

	pid_t Pid() const { return fPid; }

	// A line the process wrote, or "" when none comes within 20 seconds.
	std::string Read()
	{
		std::string line;
		char c;
		while (line.empty() || line.back() != '\n') {
			pollfd wait = {fReport, POLLIN, 0};
			if (poll(&wait, 1, 20000) <= 0 || read(fReport, &c, 1) != 1)
				return std::string();
			line += c;
		}
		line.pop_back();
		return line;
	}

	void Kill()
	{
		if (fPid <= 0)
			return;
		kill(fPid, SIGKILL);
		waitpid(fPid, nullptr, 0);
		fPid = -1;
	}

private:
	pid_t fPid = -1;
	int fReport = -1;
};

void report(int fd, const std::string& line)
{
	std::string text = line + "\n";
	ssize_t ignored = write(fd, text.data(), text.size());
	(void)ignored;
}

std::string claim_text(status_t status)
{
	const char* name = status_name(status);
	return name != nullptr ? name : std::to_string(status);
}

// A process that claims and says what it got; with an application, that runs too.
std::function<void(int)> claimer(bool application)
{
	return [application](int fd) {
		status_t status = BPrivate::ClaimExclusiveLaunch(kSignature);
		if (!application || status != B_OK) {
			report(fd, claim_text(status));
			return;
		}
		auto* app = new LaunchedApp(fd);
		report(fd, claim_text(status));
		app->Run();
	};
}

// The claim's status as a process that starts now gets it.
std::string claim_in_another_process()
{
	Process other(claimer(false));
	return other.Read();
}

class ExclusiveLaunchTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		std::string pattern = (fs::temp_directory_path() / "claim-test-XXXXXX").string();
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		fRoot = pattern;
		fs::create_directory(Settings());
		fs::create_directory(Runtime());
		chmod(Runtime().c_str(), 0700);
		fVariables = std::make_unique<ScopedVariables>(
			std::initializer_list<std::pair<const char*, const char*>>{
				{"XDG_CONFIG_HOME", Settings().c_str()},
				{"XDG_RUNTIME_DIR", Runtime().c_str()},
				{"QT_QPA_PLATFORM", "offscreen"}});
	}

	void TearDown() override
	{
		fVariables.reset();
		std::error_code ignored;
		fs::remove_all(fRoot, ignored);
	}

	std::string Settings() const { return fRoot + "/config"; }
	std::string Runtime() const { return fRoot + "/runtime"; }
	std::string Lock() const { return Settings() + "/" + kLockName; }

	// The sockets in a directory.
	static std::vector<std::string> Sockets(const std::string& directory)
	{
		std::vector<std::string> found;
		for (const auto& entry : fs::directory_iterator(directory)) {
			if (entry.is_socket())
				found.push_back(entry.path().string());
		}
		return found;
	}

	std::string fRoot;
	std::unique_ptr<ScopedVariables> fVariables;
};

}  // namespace

TEST_F(ExclusiveLaunchTest, OneProcessAtATimeHoldsTheClaimAndAKilledOnesIsFreeAgain)
{
	EXPECT_EQ(BPrivate::SendToExclusiveHolder(kSignature, BMessage(B_SILENT_RELAUNCH), 1000000,
		nullptr), B_LAUNCH_FAILED_APP_NOT_FOUND);
	for (int round = 0; round < 3; round++) {
		SCOPED_TRACE(round);
		Process holder(claimer(false));
		ASSERT_EQ(holder.Read(), "B_OK");
		EXPECT_EQ(claim_in_another_process(), "B_ALREADY_RUNNING");
		// Killed outright: nothing of it runs to let go of the claim, nor of its socket.
		holder.Kill();
		EXPECT_TRUE(fs::exists(Lock()));
		EXPECT_EQ(Sockets(Runtime()).size(), 1u);
		EXPECT_EQ(BPrivate::SendToExclusiveHolder(kSignature, BMessage(B_SILENT_RELAUNCH),
			1000000, nullptr), B_LAUNCH_FAILED_APP_NOT_FOUND);
	}
}

// The roster's Launch from another process reaches the holder's application: with no
// message as B_SILENT_RELAUNCH, an argv message as it is; the team is the holder's. A claim
// that a killed holder left behind, socket and all, is taken over by the next one.
TEST_F(ExclusiveLaunchTest, ALaunchFromAnotherProcessReachesTheHoldersApplication)
{
	{
		Process killed(claimer(true));
		ASSERT_EQ(killed.Read(), "B_OK");
	}
	Process holder(claimer(true));
	ASSERT_EQ(holder.Read(), "B_OK");
	ASSERT_EQ(Sockets(Runtime()).size(), 1u);

	team_id team = -1;
	EXPECT_EQ(be_roster->Launch(kSignature, (BMessage*)nullptr, &team), B_ALREADY_RUNNING);
	EXPECT_EQ(team, holder.Pid());
	EXPECT_EQ(holder.Read(), "relaunch ");

	const char* arguments[] = {"one"};
	team = -1;
	EXPECT_EQ(be_roster->Launch(kSignature, 1, arguments, &team), B_ALREADY_RUNNING);
	EXPECT_EQ(team, holder.Pid());
	EXPECT_EQ(holder.Read(), "argv one");

	// Only launch messages go through.
	BMessage other('othr');
	EXPECT_EQ(BPrivate::SendToExclusiveHolder(kSignature, other, 1000000, nullptr),
		B_BAD_VALUE);
}

// A holder that is still starting (claimed, no application yet) takes the launch once its
// application runs; one that never answers makes the sender give up at its deadline.
TEST_F(ExclusiveLaunchTest, ALaunchWaitsForAHolderThatIsStillStarting)
{
	int go[2];
	ASSERT_EQ(pipe2(go, O_CLOEXEC), 0);
	Process holder([&](int fd) {
		status_t status = BPrivate::ClaimExclusiveLaunch(kSignature);
		report(fd, claim_text(status));
		char c;
		if (read(go[0], &c, 1) == 1 && c == 'r') {
			auto* app = new LaunchedApp(fd);
			app->Run();
		}
	});
	close(go[0]);
	ASSERT_EQ(holder.Read(), "B_OK");
	EXPECT_EQ(BPrivate::SendToExclusiveHolder(kSignature, BMessage(B_SILENT_RELAUNCH), 300000,
		nullptr), B_TIMED_OUT);
	// The launch that timed out is still queued; this one comes after it.
	ASSERT_EQ(write(go[1], "r", 1), 1);
	team_id team = -1;
	EXPECT_EQ(BPrivate::SendToExclusiveHolder(kSignature, BMessage(B_SILENT_RELAUNCH),
		20000000, &team), B_OK);
	EXPECT_EQ(team, holder.Pid());
	close(go[1]);
}

// What stands at the claim's place and is not a regular file of the user's is refused, left
// as it is, and never waited on.
TEST_F(ExclusiveLaunchTest, TheClaimNeverTakesALinkAFifoOrAnotherUsersFile)
{
	const std::string target = fRoot + "/target";
	std::ofstream(target) << "untouched";
	const struct {
		const char* name;
		std::function<void()> plant;
		const char* expected;
		bool needsRoot;
	} cases[] = {
		{"a link to a file", [&] { fs::create_symlink(target, Lock()); }, "B_LINK_LIMIT", false},
		{"a link to nowhere", [&] { fs::create_symlink(fRoot + "/nowhere", Lock()); },
			"B_LINK_LIMIT", false},
		{"a FIFO", [&] { mkfifo(Lock().c_str(), 0600); }, "B_NOT_ALLOWED", false},
		{"a directory", [&] { fs::create_directory(Lock()); }, "B_IS_A_DIRECTORY", false},
		{"another user's file", [&] {
			std::ofstream(Lock()) << "";
			ASSERT_EQ(chown(Lock().c_str(), kAttacker, kAttacker), 0);
		}, "B_NOT_ALLOWED", true},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		if (c.needsRoot && !running_as_root())
			continue;
		c.plant();
		EXPECT_EQ(claim_in_another_process(), c.expected);
		EXPECT_EQ(BPrivate::SendToExclusiveHolder(kSignature, BMessage(B_SILENT_RELAUNCH),
			1000000, nullptr) == B_OK, false);
		std::ifstream in(target);
		std::string text;
		in >> text;
		EXPECT_EQ(text, "untouched");
		EXPECT_FALSE(fs::exists(fRoot + "/nowhere"));
		std::error_code ignored;
		fs::remove_all(Lock(), ignored);
	}
}

// The socket goes where only the user may make entries: $XDG_RUNTIME_DIR when that is so,
// else the settings directory; a holder is reached either way.
TEST_F(ExclusiveLaunchTest, TheSocketGoesOnlyWhereNoOtherUserCanPlantOne)
{
	const struct {
		const char* name;
		mode_t runtimeMode;
		bool otherOwner;
		bool unset;
		bool inRuntime;
	} cases[] = {
		{"the runtime directory", 0700, false, false, true},
		{"a runtime directory others may write to", 0777, false, false, false},
		{"a runtime directory the group may write to", 0770, false, false, false},
		{"another user's runtime directory", 0700, true, false, false},
		{"no runtime directory", 0700, false, true, false},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		if (c.otherOwner && !running_as_root())
			continue;
		chmod(Runtime().c_str(), c.runtimeMode);
		if (c.otherOwner) {
			ASSERT_EQ(chown(Runtime().c_str(), kAttacker, kAttacker), 0);
		}
		std::unique_ptr<ScopedVariables> unset;
		if (c.unset)
			unset = std::make_unique<ScopedVariables>("XDG_RUNTIME_DIR", nullptr);
		{
			Process holder(claimer(true));
			ASSERT_EQ(holder.Read(), "B_OK");
			EXPECT_EQ(Sockets(Runtime()).size(), c.inRuntime ? 1u : 0u);
			EXPECT_EQ(Sockets(Settings()).size(), c.inRuntime ? 0u : 1u);
			team_id team = -1;
			EXPECT_EQ(be_roster->Launch(kSignature, (BMessage*)nullptr, &team),
				B_ALREADY_RUNNING);
			EXPECT_EQ(team, holder.Pid());
			EXPECT_EQ(holder.Read(), "relaunch ");
		}
		for (const std::string& socket : Sockets(Runtime()))
			fs::remove(socket);
		for (const std::string& socket : Sockets(Settings()))
			fs::remove(socket);
		ASSERT_EQ(chown(Runtime().c_str(), geteuid(), getegid()), 0);
	}
}

// Both ends check who the other is: the holder takes nothing from another user's process,
// and a launch never talks to another user's socket put at the holder's place.
TEST_F(ExclusiveLaunchTest, NeitherEndTalksToAnotherUser)
{
	if (!running_as_root())
		GTEST_SKIP() << "needs a second user";
	// Another user may reach the directories, so that only the check keeps it out.
	chmod(fRoot.c_str(), 0755);
	chmod(Runtime().c_str(), 0700);
	Process holder(claimer(true));
	ASSERT_EQ(holder.Read(), "B_OK");
	std::vector<std::string> sockets = Sockets(Runtime());
	ASSERT_EQ(sockets.size(), 1u);
	const std::string path = sockets[0];
	chmod(Runtime().c_str(), 0755);
	chmod(path.c_str(), 0777);

	// Another user's process sends a launch straight to the holder's socket.
	int answer[2];
	ASSERT_EQ(pipe2(answer, O_CLOEXEC), 0);
	pid_t intruder = fork();
	if (intruder == 0) {
		char result = '?';
		int fd = socket(AF_UNIX, SOCK_STREAM, 0);
		sockaddr_un address = {};
		address.sun_family = AF_UNIX;
		strcpy(address.sun_path, path.c_str());
		BMessage launch(B_SILENT_RELAUNCH);
		ssize_t size = launch.FlattenedSize();
		std::vector<char> bytes(sizeof(int32) + size);
		int32 length = (int32)size;
		memcpy(bytes.data(), &length, sizeof(length));
		launch.Flatten(bytes.data() + sizeof(length), size);
		if (become_user(kAttacker) && fd >= 0
			&& connect(fd, (const sockaddr*)&address, sizeof(address)) == 0) {
			// The holder may hang up before the message is all sent (the send then
			// fails): what counts is that no answer comes.
			ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
			(void)sent;
			char got;
			result = recv(fd, &got, 1, 0) == 1 ? got : 'e';
		}
		ssize_t ignored = write(answer[1], &result, 1);
		(void)ignored;
		_exit(0);
	}
	close(answer[1]);
	char result = 0;
	ASSERT_EQ(read(answer[0], &result, 1), 1);
	close(answer[0]);
	waitpid(intruder, nullptr, 0);
	// It reached the socket, and got no answer but the end of the connection.
	EXPECT_EQ(result, 'e');

	// A link at the holder's place leads to another user's socket: a launch refuses to
	// talk to it.
	const std::string elsewhere = fRoot + "/elsewhere";
	fs::create_directory(elsewhere);
	chmod(elsewhere.c_str(), 0777);
	const std::string theirs = elsewhere + "/socket";
	int ready[2];
	ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
	Process planted([&](int) {
		int fd = socket(AF_UNIX, SOCK_STREAM, 0);
		sockaddr_un address = {};
		address.sun_family = AF_UNIX;
		strcpy(address.sun_path, theirs.c_str());
		char ok = become_user(kAttacker) && fd >= 0
			&& bind(fd, (const sockaddr*)&address, sizeof(address)) == 0
			&& listen(fd, 8) == 0 ? 'y' : 'n';
		ssize_t ignored = write(ready[1], &ok, 1);
		(void)ignored;
		for (;;) {
			int peer = accept(fd, nullptr, nullptr);
			// What a trusting sender would take for the holder's answer.
			if (peer >= 0 && send(peer, "y", 1, MSG_NOSIGNAL) != 1)
				close(peer);
		}
	});
	close(ready[1]);
	char ok = 0;
	ASSERT_EQ(read(ready[0], &ok, 1), 1);
	close(ready[0]);
	ASSERT_EQ(ok, 'y');
	fs::remove(path);
	fs::create_symlink(theirs, path);
	EXPECT_EQ(BPrivate::SendToExclusiveHolder(kSignature, BMessage(B_SILENT_RELAUNCH), 2000000,
		nullptr), B_NOT_ALLOWED);
	// The holder itself received nothing through all of this.
	holder.Kill();
	EXPECT_EQ(holder.Read(), "");
}
