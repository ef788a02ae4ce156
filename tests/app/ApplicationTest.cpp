// The application and its remembering window on a real (offscreen) Qt display: stored
// options reach the clock view, the window opens at its stored place, and quitting stores
// what the view held when the quit began, whichever way the quit began.
#include "MyApplication.h"
#include "MorphodromeView.h"
#include "OptionsWindow.h"
#include "PrefsPrivate.h"
#include "SettingsFixture.h"
#include "SmartSingleWindow.h"
#include "StoredSettings.h"
#include "ScopedVariables.h"
#include "SetFileBytes.h"
#include "ToolProcess.h"
#include "Waits.h"

#include <AppDefs.h>
#include <CheckBox.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <TypeConstants.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Stored {
	bool found = false;
	type_code type = 0;
	std::vector<uint8> bytes;
};

Stored
stored(const char* key)
{
	Stored value;
	const void* data;
	ssize_t size;
	if (PREFGetData(gSettings.set, key, &data, &size, &value.type) == B_OK) {
		value.found = true;
		value.bytes.assign((const uint8*)data, (const uint8*)data + size);
	}
	return value;
}

void
store_name(const char* name)
{
	char bytes[64] = {};
	strncpy(bytes, name, sizeof(bytes) - 1);
	ASSERT_EQ(PREFSetData(gSettings.set, kColorNameKey, bytes, 64, B_STRING_TYPE), B_OK);
}

void
store_flag(const char* key, uint8 value)
{
	ASSERT_EQ(PREFSetData(gSettings.set, key, &value, 1, B_BOOL_TYPE), B_OK);
}

// The options the quit stores, as the view held them.
struct ViewOptionsAtQuit {
	std::string color;
	bool armyTime = false;
	bool showsDate = false;
};

std::string
color_of(const MorphodromeView* view)
{
	char name[128];
	view->GetColorName(name, sizeof(name));
	return name;
}

}

class ApplicationTest : public SettingsFixture {
protected:
	void SetUp() override
	{
		setenv("QT_QPA_PLATFORM", "offscreen", 1);
		SettingsFixture::SetUp();
	}

	// The main window and its clock view; the window is locked while they are looked at.
	static SmartSingleWindow* MainWindow(BApplication* app)
	{
		return app->CountWindows() > 0 ? dynamic_cast<SmartSingleWindow*>(app->WindowAt(0))
			: nullptr;
	}

	// The main window, locked, and its clock view; the test unlocks the window.
	static void LockMain(BApplication* app, SmartSingleWindow** window,
		MorphodromeView** view)
	{
		*window = MainWindow(app);
		ASSERT_NE(*window, nullptr);
		ASSERT_TRUE((*window)->Lock());
		*view = dynamic_cast<MorphodromeView*>((*window)->ChildAt(0));
		ASSERT_NE(*view, nullptr);
	}

	// Begins the quit at the window, as its close box does, or at the application, and runs
	// the application until the quit is over.
	static void QuitAndRun(BApplication* app, BWindow* window, bool atWindow)
	{
		if (atWindow)
			window->PostMessage(B_QUIT_REQUESTED);
		else
			app->PostMessage(B_QUIT_REQUESTED);
		app->Run();
	}

	// The preferences tool's "set" on the clock's set, run as another program: its status.
	int SetWithTool(std::vector<std::string> arguments) const
	{
		arguments.insert(arguments.begin(), {"set", MORPHODROME_PREFS_APP,
			MORPHODROME_SETTINGS_SET});
		return run_process(MORPHODROME_PREFS_TOOL, arguments,
			{"XDG_CONFIG_HOME=" + fRoot, "HOME=" + fRoot}).status;
	}

	// What the quit stored, as the next start finds it.
	void ExpectStored(const char* name, bool armyTime, bool showsDate, BRect frame)
	{
		Reopen();
		Stored color = stored(kColorNameKey);
		ASSERT_TRUE(color.found);
		EXPECT_EQ(color.type, (type_code)B_STRING_TYPE);
		ASSERT_EQ(color.bytes.size(), 64u);
		EXPECT_STREQ(reinterpret_cast<const char*>(color.bytes.data()), name);
		const std::pair<const char*, bool> flags[] = {
			{kArmyTimeKey, armyTime}, {kButtonOneShowsDateKey, showsDate}};
		for (const auto& [key, value] : flags) {
			SCOPED_TRACE(key);
			Stored flag = stored(key);
			ASSERT_TRUE(flag.found);
			EXPECT_EQ(flag.type, (type_code)B_BOOL_TYPE);
			ASSERT_EQ(flag.bytes.size(), 1u);
			EXPECT_EQ(flag.bytes[0] != 0, value);
		}
		BRect storedFrame;
		EXPECT_TRUE(read_stored_frame(gSettings.set, "Morphodrome", &storedFrame));
		EXPECT_EQ(storedFrame, frame);
	}
};

TEST_F(ApplicationTest, StoredOptionsReachTheViewAndTheChangedOnesAreStoredAtQuit)
{
	store_name("DeepPink");
	store_flag(kArmyTimeKey, 1);
	store_flag(kButtonOneShowsDateKey, 0);
	BRect place(300, 200, 700, 500);
	ASSERT_EQ(PREFSetData(gSettings.set, "Morphodrome", &place, 16, B_RECT_TYPE), B_OK);
	Reopen();

	testing::internal::CaptureStdout();
	{
		MyApplication app;
		SmartSingleWindow* window;
		MorphodromeView* view;
		ASSERT_NO_FATAL_FAILURE(LockMain(&app, &window, &view));
		// Only the stored left-top is taken; the size stays the clock's.
		EXPECT_EQ(window->Frame(), BRect(300, 200, 524, 264));
		EXPECT_EQ(window->CountChildren(), 1);
		EXPECT_EQ(view->Frame(), BRect(0, 0, 224, 64));
		char name[128];
		view->GetColorName(name, sizeof(name));
		EXPECT_STREQ(name, "DeepPink");
		EXPECT_TRUE(view->ArmyTime());
		EXPECT_FALSE(view->ButtonOneShowsDate());

		// As the options window would change them.
		view->SetNumberColor("Orange");
		view->SetArmyTime(false);
		view->SetButtonOneShowsDate(true);
		window->Unlock();

		// The close box.
		window->PostMessage(B_QUIT_REQUESTED);
		app.Run();
	}
	std::string output = testing::internal::GetCapturedStdout();
	EXPECT_NE(output.find("BRect(l:300.0, t:200.0, r:524.0, b:264.0)\n"), std::string::npos)
		<< output;
	ExpectStored("Orange", false, true, BRect(300, 200, 524, 264));
}

TEST_F(ApplicationTest, QuitThatBeginsAtTheApplicationStoresTheViewsOptionsToo)
{
	{
		MyApplication app;
		SmartSingleWindow* window;
		MorphodromeView* view;
		ASSERT_NO_FATAL_FAILURE(LockMain(&app, &window, &view));
		view->SetNumberColor("Yellow");
		view->SetArmyTime(true);
		window->Unlock();

		app.PostMessage(B_QUIT_REQUESTED);
		app.Run();
		EXPECT_EQ(app.CountWindows(), 0);
	}
	ExpectStored("Yellow", true, false, BRect(50, 50, 274, 114));
}

TEST_F(ApplicationTest, UnusableStoredValuesGiveTheDefaultsAndAreStoredAgainProperly)
{
	std::string longName(100, 'n');
	ASSERT_EQ(PREFSetData(gSettings.set, kColorNameKey, longName.c_str(),
		(ssize_t)longName.size() + 1, B_STRING_TYPE), B_OK);
	int32 four = 1;
	ASSERT_EQ(PREFSetData(gSettings.set, kArmyTimeKey, &four, 4, B_INT32_TYPE), B_OK);
	ASSERT_EQ(PREFSetData(gSettings.set, "Morphodrome", "here", 5, B_STRING_TYPE), B_OK);
	Reopen();
	{
		MyApplication app;
		SmartSingleWindow* window;
		MorphodromeView* view;
		ASSERT_NO_FATAL_FAILURE(LockMain(&app, &window, &view));
		EXPECT_EQ(window->Frame(), BRect(50, 50, 274, 114));
		char name[128];
		view->GetColorName(name, sizeof(name));
		EXPECT_STREQ(name, "");
		EXPECT_FALSE(view->ArmyTime());
		window->Unlock();
		window->PostMessage(B_QUIT_REQUESTED);
		app.Run();
	}
	ExpectStored("", false, false, BRect(50, 50, 274, 114));
}

TEST_F(ApplicationTest, FailingToSaveIsReportedAndTheQuitGoesOn)
{
	// The set's file turns into a directory: nothing can be written to it any more.
	std::string file = SetFile();
	ASSERT_TRUE(std::filesystem::exists(file));
	testing::internal::CaptureStdout();
	{
		MyApplication app;
		std::filesystem::remove(file);
		std::filesystem::create_directory(file);
		MainWindow(&app)->PostMessage(B_QUIT_REQUESTED);
		app.Run();
	}
	std::string output = testing::internal::GetCapturedStdout();
	// Once by the window, once by the application; both go on.
	size_t first = output.find("Cannot save settings\n");
	ASSERT_NE(first, std::string::npos) << output;
	EXPECT_NE(output.find("Cannot save settings\n", first + 1), std::string::npos) << output;
	EXPECT_EQ(output.find("Cannot set"), std::string::npos) << output;
}

TEST_F(ApplicationTest, LongTitleIsCutToTheKeyItsFrameIsStoredUnder)
{
	const std::string title(200, 'w');
	const std::string key(131, 'w');
	BRect place(400, 300, 500, 400);
	ASSERT_EQ(PREFSetData(gSettings.set, key.c_str(), &place, 16, B_RECT_TYPE), B_OK);
	BApplication app(MORPHODROME_SIGNATURE);
	auto* window = new SmartSingleWindow(BRect(10, 10, 109, 59), title.c_str(),
		B_TITLED_WINDOW, 0, B_CURRENT_WORKSPACE);
	EXPECT_STREQ(window->TitleKey(), key.c_str());
	EXPECT_EQ(window->Frame(), BRect(400, 300, 499, 349));
	window->Quit();
}

namespace {

// What the clock shows, read with its window locked; false when the window is gone.
bool
with_locked(BWindow* window, const BMessenger& messenger, const std::function<bool()>& check)
{
	if (!messenger.LockTarget())
		return false;
	bool result = check();
	window->Unlock();
	return result;
}

// The label of the options window's marked colour, or "" for none.
std::string
marked_color(BWindow* options)
{
	BMenuBar* bar = dynamic_cast<BMenuBar*>(options->FindView("menuBar"));
	BMenu* menu = bar->ItemAt(0)->Submenu();
	for (int32 i = 0; i < menu->CountItems(); i++) {
		if (menu->ItemAt(i)->IsMarked())
			return menu->ItemAt(i)->Label();
	}
	return "";
}

int32
check_box_value(BWindow* options, const char* name)
{
	return dynamic_cast<BCheckBox*>(options->FindView(name))->Value();
}

}

// Another program stores options in the clock's set: with "followChanges" the running
// clock takes the ones that changed, its open options window shows them, a change the user
// made and has not stored yet stays, and the quit stores what the clock then shows.
TEST_F(ApplicationTest, FollowingTheSetAppliesWhatAnotherProgramStores)
{
	store_name("Red");
	store_flag(kArmyTimeKey, 0);
	store_flag(kFollowChangesKey, 1);
	Reopen();
	{
		MyApplication app;
		EXPECT_EQ(gSettings.set->listening.load(), 1);
		SmartSingleWindow* window;
		MorphodromeView* view;
		ASSERT_NO_FATAL_FAILURE(LockMain(&app, &window, &view));
		BMessenger main(window);
		auto* options = new OptionsWindow(view, view->ArmyTime(), view->ButtonOneShowsDate());
		BMessenger optionsMessenger(options);
		options->MoveToAndShow(300, 300);
		window->Unlock();

		std::thread other([&] {
			EXPECT_EQ(SetWithTool({"numColor", "string", "DeepPink"}), 0);
			EXPECT_EQ(SetWithTool({"armytime", "bool", "true"}), 0);
			EXPECT_TRUE(PollUntil([&] {
				return with_locked(window, main, [&] {
					return color_of(view) == "DeepPink" && view->ArmyTime();
				});
			})) << "the clock did not take the stored options";
			EXPECT_TRUE(PollUntil([&] {
				return with_locked(options, optionsMessenger, [&] {
					return marked_color(options) == "DeepPink"
						&& check_box_value(options, "armytime") == 1
						&& check_box_value(options, "showdate") == 0;
				});
			})) << "the options window does not show them";

			// As the options window changes the view; then another program changes
			// something else.
			with_locked(window, main, [&] { view->SetNumberColor("Orange"); return true; });
			EXPECT_EQ(SetWithTool({"ButtonOneShowsDate", "bool", "true"}), 0);
			EXPECT_TRUE(PollUntil([&] {
				return with_locked(window, main, [&] { return view->ButtonOneShowsDate(); });
			}));
			EXPECT_TRUE(with_locked(window, main, [&] { return color_of(view) == "Orange"; }));

			optionsMessenger.SendMessage(B_QUIT_REQUESTED);
			EXPECT_TRUE(PollUntil([&] { return !optionsMessenger.IsValid(); }));
			main.SendMessage(B_QUIT_REQUESTED);
		});
		app.Run();
		other.join();
	}
	ExpectStored("Orange", true, true, BRect(50, 50, 274, 114));
}

TEST_F(ApplicationTest, WithoutFollowChangesTheClockListensToNothing)
{
	for (const char* stored : {"absent", "false", "not a flag"}) {
		SCOPED_TRACE(stored);
		if (strcmp(stored, "false") == 0) {
			store_flag(kFollowChangesKey, 0);
		} else if (strcmp(stored, "not a flag") == 0) {
			ASSERT_EQ(PREFSetData(gSettings.set, kFollowChangesKey, "yes", 4, B_STRING_TYPE),
				B_OK);
		}
		Reopen();
		MyApplication app;
		EXPECT_EQ(gSettings.set->listening.load(), 0);
		MainWindow(&app)->PostMessage(B_QUIT_REQUESTED);
		app.Run();
	}
}

namespace {

std::string
stored_text(const char* key)
{
	Stored value = stored(key);
	return value.found && value.type == B_STRING_TYPE && !value.bytes.empty()
		? std::string(reinterpret_cast<const char*>(value.bytes.data())) : std::string("-");
}

// A stored flag as "bool N" (its one byte), or its type and size when it is no such flag.
std::string
stored_flag_text(const char* key)
{
	Stored value = stored(key);
	if (!value.found)
		return "-";
	if (value.type == B_BOOL_TYPE && value.bytes.size() == 1)
		return "bool " + std::to_string(value.bytes[0]);
	return "type " + std::to_string(value.type) + ", " + std::to_string(value.bytes.size())
		+ " bytes";
}

}  // namespace

// Another program stores values while the clock runs, as the preferences tool does: at quit
// the clock stores again only what it changed itself (and what the set then holds no usable
// value of); everything else stays as the other program stored it, whichever way the quit
// began.
TEST_F(ApplicationTest, AtQuitWhatAnotherProgramStoredStaysUnlessTheClockChangedIt)
{
	const struct {
		const char* name;
		bool atWindow;
		// What the clock changes while it runs.
		const char* newColor;
		bool changesDate;
		bool moves;
		// What the set holds afterwards.
		const char* color;
		const char* armyTime;
		const char* showsDate;
		BRect frame;
	} cases[] = {
		{"closed at the window", true, nullptr, true, true,
			"DeepPink", "bool 0", "bool 0", BRect(400, 300, 624, 364)},
		{"quit at the application", false, "Orange", false, false,
			"Orange", "bool 0", "bool 1", BRect(10, 20, 234, 84)},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		store_name("Red");
		store_flag(kArmyTimeKey, 0);
		store_flag(kButtonOneShowsDateKey, 1);
		BRect place(300, 200, 524, 264);
		ASSERT_EQ(PREFSetData(gSettings.set, "Morphodrome", &place, 16, B_RECT_TYPE), B_OK);
		Reopen();
		{
			MyApplication app;
			SmartSingleWindow* window;
			MorphodromeView* view;
			ASSERT_NO_FATAL_FAILURE(LockMain(&app, &window, &view));
			if (c.newColor != nullptr)
				view->SetNumberColor(c.newColor);
			if (c.changesDate)
				view->SetButtonOneShowsDate(false);
			if (c.moves)
				window->MoveTo(400, 300);
			window->Unlock();

			// Another program's changes, each saved at once: a colour, a flag of another
			// type, the flag the clock changes back to what it was, another frame, and
			// values the clock has no business with.
			EXPECT_EQ(SetWithTool({"numColor", "string", "DeepPink"}), 0);
			EXPECT_EQ(SetWithTool({"armytime", "int32", "1"}), 0);
			EXPECT_EQ(SetWithTool({"ButtonOneShowsDate", "bool", "true"}), 0);
			EXPECT_EQ(SetWithTool({"Morphodrome", "rect", "10,20,234,84"}), 0);
			EXPECT_EQ(SetWithTool({"followChanges", "bool", "false"}), 0);
			EXPECT_EQ(SetWithTool({"x-note", "string", "kept"}), 0);

			QuitAndRun(&app, window, c.atWindow);
		}
		Close();
		Open();
		EXPECT_EQ(stored_text(kColorNameKey), c.color);
		EXPECT_EQ(stored(kColorNameKey).bytes.size(), 64u);
		EXPECT_EQ(stored_flag_text(kArmyTimeKey), c.armyTime);
		EXPECT_EQ(stored_flag_text(kButtonOneShowsDateKey), c.showsDate);
		BRect frame;
		EXPECT_TRUE(read_stored_frame(gSettings.set, "Morphodrome", &frame));
		EXPECT_EQ(frame, c.frame);
		EXPECT_EQ(stored_flag_text(kFollowChangesKey), "bool 0");
		EXPECT_EQ(stored_text("x-note"), "kept");

		// The next round starts from a set of its own.
		ASSERT_EQ(PREFDelete(gSettings.set, kFollowChangesKey), B_OK);
		ASSERT_EQ(PREFDelete(gSettings.set, "x-note"), B_OK);
	}
}

// With "followChanges", what the clock takes from the set counts as read from it, not as a
// change of its own: once it no longer follows, a colour another program stores stays.
TEST_F(ApplicationTest, WhatTheClockTookFromTheSetCountsAsReadNotAsItsOwnChange)
{
	store_name("Red");
	store_flag(kFollowChangesKey, 1);
	Reopen();
	{
		MyApplication app;
		SmartSingleWindow* window;
		MorphodromeView* view;
		ASSERT_NO_FATAL_FAILURE(LockMain(&app, &window, &view));
		BMessenger main(window);
		window->Unlock();
		std::thread other([&] {
			EXPECT_EQ(SetWithTool({"numColor", "string", "DeepPink"}), 0);
			EXPECT_TRUE(PollUntil([&] {
				return with_locked(window, main, [&] { return color_of(view) == "DeepPink"; });
			})) << "the clock did not take the stored colour";
			EXPECT_EQ(SetWithTool({"followChanges", "bool", "false"}), 0);
			EXPECT_EQ(SetWithTool({"numColor", "string", "Yellow"}), 0);
			main.SendMessage(B_QUIT_REQUESTED);
		});
		app.Run();
		other.join();
	}
	Close();
	Open();
	EXPECT_EQ(stored_text(kColorNameKey), "Yellow");
	EXPECT_EQ(stored_flag_text(kFollowChangesKey), "bool 0");
}

// With no other program writing, the quit leaves the set's file byte for byte as it always
// did: the frame stored and the set saved, the three options stored and the set saved again
// (the options first when the quit begins at the application), into the set as loaded.
TEST_F(ApplicationTest, WithNoOtherWriterTheQuitLeavesTheBytesItAlwaysLeft)
{
	const std::string file = SetFile();
	const struct {
		const char* name;
		// The set before the run: none, or the clock's values in another order among
		// values of other programs, some of the clock's of the wrong type or size.
		bool stored;
		bool atWindow;
		const char* newColor;
		bool moves;
	} cases[] = {
		{"first start, closed at the window", false, true, nullptr, false},
		{"first start, quit at the application", false, false, "Orange", true},
		{"stored values, nothing changed", true, true, nullptr, false},
		{"stored values, changed, closed at the window", true, true, "Magenta", true},
		{"stored values, changed, quit at the application", true, false, "White", true},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		std::filesystem::remove(file);
		Close();
		Open();
		if (c.stored) {
			ASSERT_EQ(PREFSetData(gSettings.set, "x-first", "a", 2, B_STRING_TYPE), B_OK);
			store_flag(kButtonOneShowsDateKey, 2);
			BRect place(320, 240, 600, 400);
			ASSERT_EQ(PREFSetData(gSettings.set, "Morphodrome", &place, 16, B_RECT_TYPE),
				B_OK);
			ASSERT_EQ(PREFSetData(gSettings.set, kColorNameKey, "Red", 4, B_STRING_TYPE), B_OK);
			int32 four = 1;
			ASSERT_EQ(PREFSetData(gSettings.set, kArmyTimeKey, &four, 4, B_INT32_TYPE), B_OK);
			store_flag(kFollowChangesKey, 0);
		}
		Reopen();
		const std::string before = read_bytes(file);

		BRect frame;
		ViewOptionsAtQuit now;
		{
			MyApplication app;
			SmartSingleWindow* window;
			MorphodromeView* view;
			ASSERT_NO_FATAL_FAILURE(LockMain(&app, &window, &view));
			if (c.newColor != nullptr)
				view->SetNumberColor(c.newColor);
			if (c.moves)
				window->MoveTo(410, 330);
			frame = window->Frame();
			now = {color_of(view), view->ArmyTime(), view->ButtonOneShowsDate()};
			window->Unlock();
			QuitAndRun(&app, window, c.atWindow);
		}
		const std::string after = read_bytes(file);

		// The same quit as it always went, on a copy of the file before the run.
		std::string copy = fRoot + "/reference";
		std::filesystem::create_directories(copy + "/_LP_" MORPHODROME_PREFS_APP);
		write_bytes(copy + "/_LP_" MORPHODROME_PREFS_APP "/" MORPHODROME_SETTINGS_SET, before);
		ScopedVariables config("XDG_CONFIG_HOME", copy.c_str());
		PrefSet* reference = nullptr;
		ASSERT_EQ(PREFLoadSet(gPrefs.app, MORPHODROME_SETTINGS_SET, true, &reference), B_OK);
		auto storeFrame = [&] {
			ASSERT_EQ(PREFSetData(reference, "Morphodrome", &frame, 16, B_RECT_TYPE), B_OK);
			ASSERT_EQ(PREFSaveSet(reference), B_OK);
		};
		auto storeOptions = [&] {
			ASSERT_EQ(store_color_name(reference, now.color.c_str()), B_OK);
			ASSERT_EQ(::store_flag(reference, kArmyTimeKey, now.armyTime), B_OK);
			ASSERT_EQ(::store_flag(reference, kButtonOneShowsDateKey, now.showsDate), B_OK);
			ASSERT_EQ(PREFSaveSet(reference), B_OK);
		};
		if (c.atWindow) {
			storeFrame();
			storeOptions();
		} else {
			storeOptions();
			storeFrame();
		}
		PREFDisposeSet(&reference);
		EXPECT_EQ(after, read_bytes(copy + "/_LP_" MORPHODROME_PREFS_APP "/"
			MORPHODROME_SETTINGS_SET));
		EXPECT_NE(after, before);
		std::filesystem::remove_all(copy);
	}
}
