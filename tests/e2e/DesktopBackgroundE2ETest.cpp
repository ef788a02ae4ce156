// The desktop's background picture on a real X server: set by a real wallpaper setter
// (hsetroot), or made here as another client's pixmap where a case needs a pixmap of its
// own (one smaller than the screen, or of another depth); read back through BScreen and
// compared with the root window as the X server shows it. And the messages to watchers when
// the picture changes.
#include "XErrors.h"
#include "XSession.h"

#include "Waits.h"

#include <AppDefs.h>
#include <Application.h>
#include <Bitmap.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <Screen.h>

#include <QGuiApplication>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const BRect kScreen(0, 0, 1279, 1023);

// A looper that counts the changes it hears of.
class Watcher : public BLooper {
public:
	Watcher() : BLooper("background watcher") {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == B_DESKTOP_BACKGROUND_CHANGED)
			changes++;
		else
			BLooper::MessageReceived(message);
	}

	std::atomic<int> changes{0};
};

// Another client of the X server, as a setter is: it makes pixmaps and names them on the root.
class Setter {
public:
	Setter() : fConnection(xcb_connect(NULL, NULL))
	{
		fScreen = xcb_setup_roots_iterator(xcb_get_setup(fConnection)).data;
	}
	~Setter() { xcb_disconnect(fConnection); }

	bool Works() const { return xcb_connection_has_error(fConnection) == 0; }
	xcb_window_t Root() const { return fScreen->root; }

	// A pixmap of that size and depth, filled with the pixel.
	xcb_pixmap_t Pixmap(uint16_t width, uint16_t height, uint8_t depth, uint32_t pixel)
	{
		xcb_pixmap_t pixmap = xcb_generate_id(fConnection);
		xcb_create_pixmap(fConnection, depth, pixmap, fScreen->root, width, height);
		xcb_gcontext_t gc = xcb_generate_id(fConnection);
		xcb_create_gc(fConnection, gc, pixmap, XCB_GC_FOREGROUND, &pixel);
		xcb_rectangle_t all = {0, 0, width, height};
		xcb_poly_fill_rectangle(fConnection, pixmap, gc, 1, &all);
		xcb_free_gc(fConnection, gc);
		Sync();
		return pixmap;
	}

	// A depth-24 pixmap whose pixel at x, y is pattern(x, y), put row by row.
	xcb_pixmap_t Pattern(uint16_t width, uint16_t height, uint32_t (*pattern)(int, int))
	{
		xcb_pixmap_t pixmap = Pixmap(width, height, 24, 0);
		xcb_gcontext_t gc = xcb_generate_id(fConnection);
		xcb_create_gc(fConnection, gc, pixmap, 0, NULL);
		std::vector<uint32_t> row(width);
		for (int y = 0; y < height; y++) {
			for (int x = 0; x < width; x++)
				row[x] = pattern(x, y);
			xcb_put_image(fConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, width, 1, 0,
				(int16_t)y, 0, 24, width * 4, (const uint8_t*)row.data());
		}
		xcb_free_gc(fConnection, gc);
		Sync();
		return pixmap;
	}

	// Names the pixmap under the property (XCB_NONE: deletes the property).
	void Publish(const char* property, xcb_pixmap_t pixmap)
	{
		xcb_atom_t atom = Atom(property);
		if (pixmap == XCB_NONE)
			xcb_delete_property(fConnection, fScreen->root, atom);
		else
			xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, fScreen->root, atom,
				XCB_ATOM_PIXMAP, 32, 1, &pixmap);
		Sync();
	}

	// Shows the pixmap on the root, as a setter does, so that the screen can be compared.
	void ShowOnRoot(xcb_pixmap_t pixmap)
	{
		xcb_change_window_attributes(fConnection, fScreen->root, XCB_CW_BACK_PIXMAP, &pixmap);
		xcb_clear_area(fConnection, 0, fScreen->root, 0, 0, 0, 0);
		Sync();
	}

	void Free(xcb_pixmap_t pixmap)
	{
		xcb_free_pixmap(fConnection, pixmap);
		Sync();
	}

private:
	xcb_atom_t Atom(const char* name)
	{
		xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(fConnection,
			xcb_intern_atom(fConnection, 0, (uint16_t)strlen(name), name), NULL);
		xcb_atom_t atom = reply != NULL ? reply->atom : (xcb_atom_t)XCB_ATOM_NONE;
		free(reply);
		return atom;
	}

	void Sync() { free(xcb_get_input_focus_reply(fConnection, xcb_get_input_focus(fConnection), NULL)); }

	xcb_connection_t* fConnection;
	xcb_screen_t* fScreen;
};

Rgb RgbOf(uint32_t pixel)
{
	return Rgb{(uint8_t)(pixel >> 16), (uint8_t)(pixel >> 8), (uint8_t)pixel};
}

Rgb PixelOf(const BBitmap* bitmap, int x, int y)
{
	const uint8* p = (const uint8*)bitmap->Bits() + y * bitmap->BytesPerRow() + x * 4;
	return Rgb{p[2], p[1], p[0]};
}

// How many pixels of the bitmap differ from the screen's under frame; -1 for a bitmap of
// another size. The screen's pixels past its edge are those the screen repeats.
int Differences(const BBitmap* bitmap, const Picture& screen, BRect frame)
{
	if (bitmap->Width() != frame.IntegerWidth() + 1
		|| bitmap->Height() != frame.IntegerHeight() + 1)
		return -1;
	int differences = 0;
	for (int y = 0; y < bitmap->Height(); y++) {
		for (int x = 0; x < bitmap->Width(); x++) {
			int sx = (((int)frame.left + x) % screen.width + screen.width) % screen.width;
			int sy = (((int)frame.top + y) % screen.height + screen.height) % screen.height;
			if (!(PixelOf(bitmap, x, y) == screen.At(sx, sy)))
				differences++;
		}
	}
	return differences;
}

class DesktopBackgroundE2ETest : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_NE(getenv("DISPLAY"), nullptr) << "run inside with-x-session.sh";
		fApp = new BApplication("application/x-vnd.morphodrome-background-test");
		ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"));
		ASSERT_TRUE(fSetter.Works());
		Forget();
	}

	void TearDown() override
	{
		Forget();
		delete fApp;
	}

	// No picture named, as on a server no setter has touched.
	void Forget()
	{
		fSetter.Publish("_XROOTPMAP_ID", XCB_NONE);
		fSetter.Publish("ESETROOT_PMAP_ID", XCB_NONE);
	}

	static bool SetWallpaper(const std::vector<std::string>& arguments)
	{
		std::vector<std::string> argv = {"hsetroot"};
		argv.insert(argv.end(), arguments.begin(), arguments.end());
		int status = -1;
		run_tool(argv, &status);
		return status == 0;
	}

	// The root window as the X server shows it.
	bool Root(Picture* picture)
	{
		return capture_window(std::to_string(fSetter.Root()), picture);
	}

	status_t Read(BRect frame, std::unique_ptr<BBitmap>* picture)
	{
		BBitmap* bitmap = NULL;
		status_t status = BScreen().GetDesktopBackground(frame, &bitmap);
		picture->reset(bitmap);
		return status;
	}

	BApplication* fApp = nullptr;
	Setter fSetter;
};

}  // namespace

// What a setter sets is read pixel for pixel, wherever the frame lies: whole, in part, one
// pixel in the corner, and reaching past the screen's edge, where the picture repeats.
TEST_F(DesktopBackgroundE2ETest, ReadsTheWallpaperThatASetterSets)
{
	ASSERT_TRUE(SetWallpaper({"-add", "#e02060", "-add", "#20a0e0", "-add", "#f0f020",
		"-gradient", "30"}));
	Picture root;
	ASSERT_TRUE(Root(&root));
	ASSERT_EQ(root.width, 1280);
	// A gradient: the corners differ, so a picture read at the wrong place shows.
	ASSERT_FALSE(root.At(0, 0) == root.At(1279, 1023));
	const BRect frames[] = {
		kScreen,
		BRect(100, 40, 1099, 983),
		BRect(1279, 1023, 1279, 1023),
		BRect(1200, 1000, 1299, 1059),
		BRect(-20, -10, 19, 9),
	};
	for (const BRect& frame : frames) {
		std::unique_ptr<BBitmap> picture;
		ASSERT_EQ(Read(frame, &picture), B_OK) << frame.left << "," << frame.top;
		EXPECT_EQ(picture->ColorSpace(), B_RGB32);
		EXPECT_EQ(Differences(picture.get(), root, frame), 0) << frame.left << "," << frame.top;
	}
}

// A picture smaller than the screen repeats from the screen's left-top, as the root shows it.
TEST_F(DesktopBackgroundE2ETest, RepeatsASmallPictureAsTheRootDoes)
{
	xcb_pixmap_t tile = fSetter.Pattern(37, 23, [](int x, int y) {
		return (uint32_t)((x * 7) << 16 | (y * 11) << 8 | ((x + y) * 3));
	});
	fSetter.ShowOnRoot(tile);
	fSetter.Publish("_XROOTPMAP_ID", tile);
	Picture root;
	ASSERT_TRUE(Root(&root));
	ASSERT_EQ(root.At(37, 23), root.At(0, 0));
	for (const BRect& frame : {kScreen, BRect(30, 20, 129, 69)}) {
		std::unique_ptr<BBitmap> picture;
		ASSERT_EQ(Read(frame, &picture), B_OK);
		EXPECT_EQ(Differences(picture.get(), root, frame), 0) << frame.left << "," << frame.top;
	}
	fSetter.Free(tile);
}

// Either property names the picture; a pixmap of a depth the screen shows in colour is read
// through that depth's visual, one of another depth is refused; no picture, or one freed by
// its setter, is none. No case raises an X error for Qt to log.
TEST_F(DesktopBackgroundE2ETest, ReadsEachDepthTheScreenShowsAndNothingElse)
{
	struct Case {
		const char* property;
		uint8_t depth;
		uint32_t pixel;
		bool freed;
		status_t status;
		uint32_t shown;
	};
	const Case cases[] = {
		{"_XROOTPMAP_ID", 24, 0x00abcdef, false, B_OK, 0xabcdef},
		{"ESETROOT_PMAP_ID", 24, 0x00123456, false, B_OK, 0x123456},
		{"_XROOTPMAP_ID", 32, 0x80fe7710, false, B_OK, 0xfe7710},
		{"_XROOTPMAP_ID", 16, 0xf81f, false, B_UNSUPPORTED, 0},
		{"_XROOTPMAP_ID", 1, 1, false, B_UNSUPPORTED, 0},
		{"_XROOTPMAP_ID", 24, 0x00abcdef, true, B_NAME_NOT_FOUND, 0},
		{NULL, 24, 0, false, B_NAME_NOT_FOUND, 0},
	};
	XErrors errors;
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string(c.property != NULL ? c.property : "none") + " depth "
			+ std::to_string(c.depth) + (c.freed ? " freed" : ""));
		Forget();
		xcb_pixmap_t pixmap = fSetter.Pixmap(64, 48, c.depth, c.pixel);
		if (c.property != NULL)
			fSetter.Publish(c.property, pixmap);
		if (c.freed)
			fSetter.Free(pixmap);
		std::unique_ptr<BBitmap> picture;
		ASSERT_EQ(Read(BRect(10, 10, 19, 14), &picture), c.status);
		if (c.status == B_OK) {
			ASSERT_NE(picture, nullptr);
			EXPECT_EQ(PixelOf(picture.get(), 0, 0), RgbOf(c.shown));
			EXPECT_EQ(PixelOf(picture.get(), 9, 4), RgbOf(c.shown));
		} else {
			EXPECT_EQ(picture, nullptr);
		}
		if (!c.freed)
			fSetter.Free(pixmap);
	}
	std::unique_ptr<BBitmap> none;
	EXPECT_EQ(Read(BRect(5, 5, 4, 4), &none), B_BAD_VALUE);
	EXPECT_FALSE(errors.MoreThan(0)) << errors.Count() << " X errors";
}

// Unwatched, a looper's thread reads through the GUI thread, which keeps running meanwhile.
TEST_F(DesktopBackgroundE2ETest, ReadsFromAnotherThreadThroughTheGui)
{
	ASSERT_TRUE(SetWallpaper({"-solid", "#3366cc"}));
	std::atomic<bool> done{false};
	status_t status = B_ERROR;
	BBitmap* bitmap = NULL;
	std::thread reader([&] {
		status = BScreen().GetDesktopBackground(BRect(500, 400, 699, 499), &bitmap);
		done = true;
	});
	EXPECT_TRUE(WaitFor([&] { return done.load(); }));
	reader.join();
	std::unique_ptr<BBitmap> picture(bitmap);
	ASSERT_EQ(status, B_OK);
	EXPECT_EQ(PixelOf(picture.get(), 0, 0), RgbOf(0x3366cc));
	EXPECT_EQ(PixelOf(picture.get(), 199, 99), RgbOf(0x3366cc));
}

// Watched, another thread gets the picture of the change its watcher was told of at once,
// while the GUI thread does nothing: as a window's thread may ask while it draws, when the
// GUI may be waiting for that window's pixels.
TEST_F(DesktopBackgroundE2ETest, AWatchedPictureIsReadWithoutWaitingForTheGui)
{
	auto* watcher = new Watcher;
	watcher->Run();
	ASSERT_EQ(BScreen().StartWatchingDesktopBackground(BMessenger(watcher)), B_OK);
	for (const char* colour : {"#3366cc", "#cc9933"}) {
		SCOPED_TRACE(colour);
		int before = watcher->changes.load();
		ASSERT_TRUE(SetWallpaper({"-solid", colour}));
		ASSERT_TRUE(WaitFor([&] { return watcher->changes.load() > before; }));
		std::atomic<bool> done{false};
		status_t status = B_ERROR;
		BBitmap* bitmap = NULL;
		std::thread reader([&] {
			status = BScreen().GetDesktopBackground(BRect(500, 400, 699, 499), &bitmap);
			done = true;
		});
		// This thread, the GUI's, runs no events meanwhile.
		bool alone = PollUntil([&] { return done.load(); });
		WaitFor([&] { return done.load(); });
		reader.join();
		std::unique_ptr<BBitmap> picture(bitmap);
		EXPECT_TRUE(alone);
		ASSERT_EQ(status, B_OK);
		EXPECT_EQ(PixelOf(picture.get(), 0, 0), RgbOf(strtoul(colour + 1, NULL, 16)));
	}
	BScreen().StopWatchingDesktopBackground(BMessenger(watcher));
	watcher->Lock();
	watcher->Quit();
}

// Watchers hear of each new picture and of its removal, until they stop watching; a
// watcher that has gone is left out.
TEST_F(DesktopBackgroundE2ETest, WatchersHearOfEachChangeUntilTheyStop)
{
	auto* kept = new Watcher;
	auto* stopping = new Watcher;
	auto* gone = new Watcher;
	for (Watcher* watcher : {kept, stopping, gone}) {
		watcher->Run();
		ASSERT_EQ(BScreen().StartWatchingDesktopBackground(BMessenger(watcher)), B_OK);
	}
	gone->Lock();
	gone->Quit();

	auto heard = [](Watcher* watcher, int times) {
		return WaitFor([=] { return watcher->changes.load() >= times; });
	};
	ASSERT_TRUE(SetWallpaper({"-solid", "#cc3366"}));
	ASSERT_TRUE(heard(kept, 1));
	ASSERT_TRUE(heard(stopping, 1));
	std::unique_ptr<BBitmap> picture;
	ASSERT_EQ(Read(BRect(0, 0, 0, 0), &picture), B_OK);
	EXPECT_EQ(PixelOf(picture.get(), 0, 0), RgbOf(0xcc3366));

	int keptBefore = kept->changes.load();
	BScreen().StopWatchingDesktopBackground(BMessenger(stopping));
	Forget();
	ASSERT_TRUE(heard(kept, keptBefore + 1));
	EXPECT_EQ(Read(BRect(0, 0, 0, 0), &picture), B_NAME_NOT_FOUND);
	// What was sent before the stop has arrived by now; the next change is not heard.
	int stoppedAt = stopping->changes.load();
	ASSERT_TRUE(SetWallpaper({"-solid", "#33cc66"}));
	ASSERT_TRUE(heard(kept, keptBefore + 2));
	EXPECT_EQ(stopping->changes.load(), stoppedAt);

	BScreen().StopWatchingDesktopBackground(BMessenger(kept));
	for (Watcher* watcher : {kept, stopping}) {
		watcher->Lock();
		watcher->Quit();
	}
}
