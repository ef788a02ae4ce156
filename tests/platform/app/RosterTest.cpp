/*
 * Launches applications through be_roster and checks what reaches the other side. Each test starts
 * with $BROWSER pointing at a fresh script in a temporary directory; a launch of the browser runs
 * it, and Arguments() waits for the recorded arguments and splits them. The failure and
 * already-running cases look at the returned status instead. TearDown puts the old $BROWSER back,
 * so one test's setting does not leak into the next.
 */
#include <AppDefs.h>
#include <Message.h>
#include <Roster.h>

#include "GuiTestSupport.h"

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// $BROWSER is a script that writes its argument count and arguments, NUL-separated, to a
// file; the test reads them back.
class RosterTest : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		char pattern[] = "/tmp/roster-test-XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		fDirectory = pattern;
		fScript = fDirectory + "/browser";
		fOutput = fDirectory + "/argv";
		std::ofstream script(fScript);
		// The record is written under a .part name and then renamed, so the final name appears
		// only once the record is complete. Arguments() relies on this when it takes the file's
		// existence as the end of the writing.
		script << "#!/bin/sh\n"
			<< "printf '%s\\0' \"$#\" \"$@\" > \"" << fOutput << ".part\"\n"
			<< "mv \"" << fOutput << ".part\" \"" << fOutput << "\"\n";
		script.close();
		chmod(fScript.c_str(), 0755);
		const char* old = getenv("BROWSER");
		fOldBrowser = old != nullptr ? old : "";
		// An unset BROWSER and an empty one are told apart here, because TearDown has to unset the
		// first and restore the second.
		fHadBrowser = old != nullptr;
		setenv("BROWSER", fScript.c_str(), 1);
	}

	void TearDown() override
	{
		if (fHadBrowser)
			setenv("BROWSER", fOldBrowser.c_str(), 1);
		else
			unsetenv("BROWSER");
		std::string command = "rm -rf '" + fDirectory + "'";
		EXPECT_EQ(system(command.c_str()), 0);
		GuiTest::TearDown();
	}

	// The recorded arguments, without the count; waits for the script to finish.
	std::vector<std::string> Arguments()
	{
		EXPECT_TRUE(WaitFor([&] { return access(fOutput.c_str(), F_OK) == 0; }));
		std::ifstream in(fOutput, std::ios::binary);
		std::stringstream buffer;
		buffer << in.rdbuf();
		std::string data = buffer.str();
		std::vector<std::string> parts;
		size_t start = 0;
		// Each piece ends at a NUL, so an empty argument still counts, and text after the last NUL
		// would be dropped. One address is recorded as its count and itself, which gives the parts
		// "1" and the address.
		for (size_t end; (end = data.find('\0', start)) != std::string::npos; start = end + 1)
			parts.push_back(data.substr(start, end - start));
		EXPECT_FALSE(parts.empty());
		if (parts.empty())
			return parts;
		EXPECT_EQ(std::to_string(parts.size() - 1), parts[0]);
		parts.erase(parts.begin());
		return parts;
	}

	std::string fDirectory, fScript, fOutput, fOldBrowser;
	bool fHadBrowser = false;
};

BMessage BrowserRequest(const char* address)
{
	BMessage request(B_ARGV_RECEIVED);
	request.AddString("argv", "NetPositive");
	request.AddString("argv", address);
	request.AddInt32("argc", 2);
	return request;
}

TEST_F(RosterTest, TheBrowserGetsEachAddressAsOneArgumentWithoutAShell)
{
	const char* addresses[] = {
		"http://www.example.com/Morphodrome",
		"http://host/a b\"c'd;touch pwned;$(touch pwned2)`touch pwned3`|&*?",
	};
	for (const char* address : addresses) {
		SCOPED_TRACE(address);
		// Without this the second round would find the first round's record at once and compare
		// the wrong address.
		unlink(fOutput.c_str());
		BMessage request = BrowserRequest(address);
		team_id team = -1;
		ASSERT_EQ(be_roster->Launch("application/x-vnd.Be-NPOS", &request, &team), B_OK);
		EXPECT_GT(team, 0);
		EXPECT_EQ(Arguments(), std::vector<std::string>{address});
	}
	for (const char* name : {"pwned", "pwned2", "pwned3"})
		EXPECT_NE(access((fDirectory + "/" + name).c_str(), F_OK), 0);
	EXPECT_NE(access("pwned", F_OK), 0);
}

TEST_F(RosterTest, TheFirstEntryOfAListInBrowserIsUsed)
{
	// The list is separated by colons. Its leading empty entry has to be skipped for the script to
	// count as the first.
	setenv("BROWSER", (":" + fScript + ":/nonexistent/other").c_str(), 1);
	BMessage request = BrowserRequest("http://example.com/x");
	ASSERT_EQ(be_roster->Launch("application/x-vnd.Be-NPOS", &request), B_OK);
	EXPECT_EQ(Arguments(), std::vector<std::string>{"http://example.com/x"});
}

TEST_F(RosterTest, FailuresAreReported)
{
	BMessage request = BrowserRequest("http://example.com/");
	EXPECT_EQ(be_roster->Launch("application/x-vnd.nobody-here", &request),
		B_LAUNCH_FAILED_APP_NOT_FOUND);
	EXPECT_EQ(be_roster->Launch(NULL, &request), B_BAD_VALUE);

	// Read as an option by the browser otherwise.
	BMessage option = BrowserRequest("--remote-debugging-port=1");
	EXPECT_EQ(be_roster->Launch("application/x-vnd.Be-NPOS", &option), B_BAD_VALUE);
	EXPECT_NE(access(fOutput.c_str(), F_OK), 0);

	setenv("BROWSER", (fDirectory + "/missing").c_str(), 1);
	EXPECT_EQ(be_roster->Launch("application/x-vnd.Be-NPOS", &request),
		B_LAUNCH_FAILED_EXECUTABLE);
}

TEST_F(RosterTest, LaunchingTheRunningApplicationPostsToIt)
{
	BMessage message('lnch');
	EXPECT_TRUE(be_roster->IsRunning(kTestSignature));
	EXPECT_EQ(be_roster->Launch(kTestSignature, &message), B_ALREADY_RUNNING);
}

}
