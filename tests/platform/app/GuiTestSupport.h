// A real application (Qt's offscreen platform) per test, and what its handlers saw.
#ifndef GUI_TEST_SUPPORT_H
#define GUI_TEST_SUPPORT_H

#include <Application.h>
#include <OS.h>

#include "Waits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <stdlib.h>
#include <vector>

inline constexpr const char* kTestSignature = "application/x-vnd.morphodrome-test";

class GuiTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		setenv("QT_QPA_PLATFORM", "offscreen", 1);
		fApp = new BApplication(kTestSignature);
	}

	// Deleting null does nothing, so this also holds when SetUp did not get as far as making the
	// application.
	void TearDown() override { delete fApp; }

	BApplication* fApp = nullptr;
};

// What a handler saw, filled on other threads.
struct Record {
	uint32 what;
	thread_id thread;
	int32 index;
};

// Collects records from several threads; each method takes fLock for its whole length. Tests poll
// the counts until the expected number is there and then read the records.
class Recorder {
public:
	void Add(const BMessage* message)
	{
		std::lock_guard<std::mutex> guard(fLock);
		// find_thread(NULL) names the calling thread, so Add must be called directly in the hook
		// under test for the record to show where it ran.
		fRecords.push_back(Record{message->what, find_thread(NULL), message->FindInt32("index")});
	}

	std::vector<Record> Records() const
	{
		std::lock_guard<std::mutex> guard(fLock);
		// Returns a copy made under the lock, which callers can walk through while handlers go on
		// adding.
		return fRecords;
	}

	size_t Count() const
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fRecords.size();
	}

	size_t CountOf(uint32 what) const
	{
		std::lock_guard<std::mutex> guard(fLock);
		size_t count = 0;
		for (const Record& record : fRecords)
			count += record.what == what;
		return count;
	}

private:
	mutable std::mutex fLock;
	std::vector<Record> fRecords;
};

#endif
