// A host rebuilding the clock from the bytes another process sent: through the image
// registry, in forked children, since loading the clock's image runs its start-up there.
#include "CountOf.h"
#include "RunInChild.h"
#include "ReplicantLoader.h"

#include <Archivable.h>
#include <Errors.h>
#include <ImageRegistry.h>
#include <Message.h>
#include <OS.h>
#include <View.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Both the registry lookup and the expected error texts below depend on this signature, so
// registry entries and archives must use the same one.
const char kClockSignature[] = "application/x-vnd.korvane-Morphodrome";
// Printed by the start-up of the clock's image. The first test wants this text exactly once and at
// the very start of the child's output, so a change in the start-up's wording or order shows up
// here.
const char kStartupLines[] = "creating x-vnd.korvane-Morphodrome\nset_name = settings\nloading!\n";

// Gives each test a temporary directory of its own, with the environment that points a child's
// settings and data into it.
class HostTest : public testing::Test {
protected:
	void SetUp() override
	{
		// mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
		// a pointer to a literal. fRoot is set only after that succeeded.
		char pattern[] = "/tmp/replicant-host-XXXXXX";
		ASSERT_NE(nullptr, mkdtemp(pattern));
		fRoot = pattern;
		fs::create_directories(fRoot / "config");
		fs::create_directories(fRoot / "data");
	}

	void TearDown() override { fs::remove_all(fRoot); }

	// The child sees the build tree's registry and settings of its own only.
	std::vector<std::pair<std::string, std::string>> Environment(std::string registry = "")
	{
		// An empty argument selects the registry of the build; a path selects that one instead, as
		// the case with the unloadable image does.
		if (registry.empty())
			registry = MORPHODROME_BUILD_IMAGE_REGISTRY;
		return {{"XDG_CONFIG_HOME", (fRoot / "config").string()},
			{"XDG_DATA_HOME", (fRoot / "data").string()},
			{"XDG_DATA_DIRS", (fRoot / "data").string()},
			{"MORPHODROME_IMAGE_REGISTRY", registry}};
	}

	// Root of all that a test writes, including a registry made by the test itself; TearDown
	// removes the whole tree.
	fs::path fRoot;
};

// A clock archive as another program would send it.
BMessage clock_archive(const char* className = "MorphodromeView",
	const char* signature = kClockSignature)
{
	// The frame and the bounds agree in size: 234 - 10 = 224 wide and 84 - 20 = 64 high. The tests
	// look for these values and for the colour and army flag again after rebuilding, so change
	// them together.
	BMessage archive;
	archive.AddString("class", className);
	archive.AddString("_name", "Morphodrome");
	archive.AddRect("_frame", BRect(10, 20, 234, 84));
	archive.AddInt32("_resize_mode", 0);
	archive.AddInt32("_flags", 0x20000000);
	// A null signature leaves the field out altogether, which is a different case from an unknown
	// signature: the class is then sought among the programs already loaded.
	if (signature != nullptr)
		archive.AddString("add_on", signature);
	archive.AddRect("bounds", BRect(0, 0, 224, 64));
	archive.AddString("wColor", "Orchid");
	archive.AddBool("optionWindow", false);
	archive.AddBool("armyFlag", true);
	archive.AddBool("ButtonOneShowsDate", false);
	return archive;
}

std::vector<char> flatten(const BMessage& message)
{
	// Flatten needs a buffer of the full size, so the size is asked for first. The check is an
	// EXPECT because ASSERT cannot be used in a function that returns a value.
	std::vector<char> bytes(message.FlattenedSize());
	EXPECT_EQ(B_OK, message.Flatten(bytes.data(), bytes.size()));
	return bytes;
}

}  // namespace

TEST_F(HostTest, RebuildsTheClockThroughTheRegistry)
{
	// The body runs in another process, where a gtest failure would not reach the parent's result.
	// It therefore reports through distinct return codes and printed lines, which the parent
	// checks afterwards.
	ChildResult child = RunInChild(Environment(), [] {
		std::vector<char> bytes = flatten(clock_archive());
		BMessage archive;
		std::string error;
		BView* view = RebuildReplicant(bytes.data(), bytes.size(), &archive, &error);
		if (view == NULL) {
			printf("no view: %s\n", error.c_str());
			return 1;
		}
		printf("frame %g %g %g %g\n", view->Frame().left, view->Frame().top,
			view->Frame().right, view->Frame().bottom);
		// find_thread gives a negative error code when no thread has that name, so this shows that
		// a thread called Clocker exists once the view has been rebuilt.
		thread_id clocker = find_thread("Clocker");
		thread_info info;
		if (clocker < 0 || get_thread_info(clocker, &info) != B_OK)
			return 2;
		printf("clocker %s\n", info.name);
		BMessage again;
		// Archiving the rebuilt view again shows that the values reached the object itself and
		// were not merely left in the message.
		view->Archive(&again, true);
		printf("colour %s army %d\n", again.FindString("wColor"), again.FindBool("armyFlag"));

		// A second replicant: the image is loaded already and its start-up does not run again.
		BMessage second;
		// The same bytes must give a separate object, so a null pointer or the first view's
		// pointer fails the test.
		BView* other = RebuildReplicant(bytes.data(), bytes.size(), &second, &error);
		if (other == NULL || other == view)
			return 4;
		delete other;
		delete view;
		return 0;
	});
	EXPECT_EQ(0, child.exitCode) << child.output;
	EXPECT_EQ(1u, count_of(child.output, kStartupLines)) << child.output;
	// Offset 0 means that nothing was printed before the start-up lines, while the count above
	// rules out a second start-up for the second view.
	EXPECT_EQ(0u, child.output.find(kStartupLines)) << child.output;
	EXPECT_NE(std::string::npos, child.output.find("frame 10 20 234 84")) << child.output;
	EXPECT_NE(std::string::npos, child.output.find("colour Orchid army 1")) << child.output;
	EXPECT_NE(std::string::npos, child.output.find("clocker Clocker")) << child.output;
}

// What a host meets from other processes: each gives no view and one clear reason.
TEST_F(HostTest, RefusesWhatCannotBecomeAView)
{
	// A plain text file registered under the clock's real signature: the lookup succeeds and the
	// failure comes only when the image is loaded.
	fs::path notAnImage = fRoot / "not-an-image.so";
	FILE* file = fopen(notAnImage.c_str(), "w");
	ASSERT_NE(nullptr, file);
	fputs("not an ELF file\n", file);
	fclose(file);
	fs::path brokenRegistry = fRoot / "broken-registry";
	ASSERT_EQ(B_OK, BPrivate::RegisterImage(brokenRegistry.c_str(), kClockSignature,
		notAnImage.c_str()));

	const float nan = std::numeric_limits<float>::quiet_NaN();
	// One refusal: bytes builds the input when the case runs, and reason is the whole expected
	// message without the "error: " prefix.
	struct Case {
		const char* name;
		std::function<std::vector<char>()> bytes;
		std::string reason;
		bool usesBrokenRegistry;
	};
	const std::string longName(5000, 'V');
	// Long names are shortened in messages: of the 5,000 characters the first 80 remain, followed
	// by three dots.
	const std::string cutName = std::string(80, 'V') + "...";
	// The cases also fix which check wins. The oversized input is all zeros and no message either,
	// yet the expected reason is its size, so the size has to be checked before the content.
	const std::vector<Case> cases = {
		{"empty", [] { return std::vector<char>(); }, "damaged archive: there are no bytes", false},
		{"garbage", [] { return std::vector<char>(100, 'x'); },
			"damaged archive: the bytes are not a flattened message (B_NOT_A_MESSAGE)", false},
		{"truncated", [] {
			// Half of a valid message still begins like one, so the expected reason differs from
			// the one for garbage.
			std::vector<char> bytes = flatten(clock_archive());
			bytes.resize(bytes.size() / 2);
			return bytes;
		}, "damaged archive: the message is damaged or cut short (B_BAD_VALUE)", false},
		{"too large", [] { return std::vector<char>(kMaxReplicantArchiveSize + 1, 0); },
			"archive too large (1048577 bytes, at most 1048576)", false},
		{"no class", [] {
			BMessage archive = clock_archive();
			archive.RemoveName("class");
			return flatten(archive);
		}, "archive names no class", false},
		{"unknown signature", [] {
			return flatten(clock_archive("MorphodromeView", "application/x-vnd.nobody-Nothing"));
		}, "cannot rebuild replicant MorphodromeView of application/x-vnd.nobody-Nothing: "
			"no program is registered for the signature (B_LAUNCH_FAILED_APP_NOT_FOUND)", false},
		{"signature leaving the registry", [] {
			return flatten(clock_archive("MorphodromeView", "../../../etc/passwd"));
		}, "cannot rebuild replicant MorphodromeView of ../../../etc/passwd: "
			"its signature is no application signature (B_BAD_VALUE)", false},
		{"unknown class", [] { return flatten(clock_archive("NoSuchView")); },
			"cannot rebuild replicant NoSuchView of application/x-vnd.korvane-Morphodrome: "
			"the program has no such class (B_NAME_NOT_FOUND)", false},
		{"class name that is no C++ name", [] { return flatten(clock_archive("a b<c>")); },
			"cannot rebuild replicant a b<c> of application/x-vnd.korvane-Morphodrome: "
			"its class name is no C++ class name (B_BAD_VALUE)", false},
		{"class name of 5,000 characters", [=] {
			return flatten(clock_archive(longName.c_str()));
		}, "cannot rebuild replicant " + cutName + " of application/x-vnd.korvane-Morphodrome: "
			"its class name is longer than 256 characters (B_BAD_VALUE)", false},
		{"signature with a line break", [] {
			// The line break is expected back as a question mark, which keeps the reason on a
			// single line.
			return flatten(clock_archive("MorphodromeView", "application/x\nfake"));
		}, "cannot rebuild replicant MorphodromeView of application/x?fake: "
			"its signature is no application signature (B_BAD_VALUE)", false},
		{"no signature, class nowhere", [] { return flatten(clock_archive("NoSuchView", nullptr)); },
			"cannot rebuild replicant NoSuchView: no program loaded here has such a class "
			"(B_NAME_NOT_FOUND)", false},
		{"not a view", [] { return flatten(clock_archive("BArchivable", nullptr)); },
			"cannot rebuild replicant BArchivable: the class refused the archive (B_BAD_VALUE)",
			false},
		{"NaN bounds", [=] {
			BMessage archive = clock_archive();
			// AddRect would append a second value under the same name and leave the good one
			// first, so the old bounds must go before the NaN ones are added.
			archive.RemoveName("bounds");
			archive.AddRect("bounds", BRect(0, 0, nan, 64));
			return flatten(archive);
		}, "cannot rebuild replicant MorphodromeView of application/x-vnd.korvane-Morphodrome: "
			"the class refused the archive (B_BAD_VALUE)", false},
		{"image that does not load", [] { return flatten(clock_archive()); },
			"cannot rebuild replicant MorphodromeView of application/x-vnd.korvane-Morphodrome: "
			"the program's image cannot be loaded (B_NOT_AN_EXECUTABLE)", true},
	};

	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		// Built in the parent, where a failed check in flatten still counts; the child gets its
		// copy through the fork.
		std::vector<char> bytes = c.bytes();
		// A fresh child per case keeps an image loaded for one case from affecting the next.
		ChildResult child = RunInChild(
			Environment(c.usesBrokenRegistry ? brokenRegistry.string() : ""), [&] {
				BMessage archive;
				std::string error;
				BView* view = RebuildReplicant(bytes.data(), bytes.size(), &archive, &error);
				if (view != NULL)
					return 1;
				printf("error: %s\n", error.c_str());
				return 0;
			});
		EXPECT_EQ(0, child.exitCode) << child.output;
		// Loading the image may print start-up lines first, so the last "error: " is sought.
		// Comparing everything from there to the end also rejects any output after the reason.
		size_t at = child.output.rfind("error: ");
		ASSERT_NE(std::string::npos, at) << child.output;
		EXPECT_EQ("error: " + c.reason + "\n", child.output.substr(at));
	}
}
