#include "ShelfWindow.h"

#include "ReplicantLoader.h"
#include "ShelfBackground.h"
#include "ShelfLayout.h"

#include <AppDefs.h>
#include <Application.h>
#include <Dragger.h>
#include <Message.h>
#include <MessageDrag.h>
#include <View.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// An empty shelf can still be this small; one with replicants no smaller than they need.
constexpr float kLeastSide = 63;
constexpr float kMostSide = 32767;

void report(const std::string& line)
{
	fprintf(stderr, "morphodrome-shelf: %s\n", line.c_str());
}

std::string file_name(const std::string& path)
{
	// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string is returned.
	return path.empty() ? std::string("a replicant") : path.substr(path.rfind('/') + 1);
}

std::string size_text(const BRect& frame)
{
	char text[48];
	// A BRect's width is the distance between its edge pixels, so one from 0 to 479 has a width of
	// 479 and covers 480 pixels.
	snprintf(text, sizeof(text), "%d x %d", (int)frame.IntegerWidth() + 1,
		(int)frame.IntegerHeight() + 1);
	return text;
}

BDragger* dragger_of(BView* view)
{
	for (int32 i = 0; i < view->CountChildren(); i++) {
		if (auto* dragger = dynamic_cast<BDragger*>(view->ChildAt(i)))
			return dragger;
	}
	return NULL;
}

}  // namespace

ShelfWindow::ShelfWindow(BRect frame, BRect loaded, ShelfStore store, bool desktop)
	: BWindow(frame, "Shelf", desktop ? B_DESKTOP_WINDOW : B_TITLED_WINDOW, 0),
	  fStore(std::move(store)),
	  fLoadedFrame(loaded),
	  fDesktop(desktop),
	  fBackground(desktop ? new DesktopBackground(Bounds()) : new ShelfBackground(Bounds()))
{
	AddChild(fBackground);
	_UpdateSizeLimits();
}

void ShelfWindow::RestoreReplicants()
{
	// A file that fails is reported and skipped but not removed, and the rest are still tried.
	for (const std::string& file : fStore.List()) {
		std::vector<char> bytes;
		std::string why;
		if (fStore.Read(file, &bytes, &why) != B_OK) {
			report(file + ": not read: " + why);
			continue;
		}
		BMessage archive;
		std::string error;
		BView* view = RebuildReplicant(bytes.data(), bytes.size(), &archive, &error);
		if (view == NULL) {
			report(file + ": " + error);
			continue;
		}
		// Kept on disk when it does not fit: a larger shelf shows it again.
		BRect frame = view->Frame();
		if (!_Place(&frame, frame.LeftTop(), file_name(file) + " not shown")) {
			delete view;
			continue;
		}
		_Add(view, frame, file);
	}
	_ReportCount();
}

void ShelfWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case BPrivate::B_MESSAGE_DROPPED:
			_Dropped(message);
			return;
		case B_TRASH_TARGET: {
			void* view;
			// The pointer is only compared with the listed views, not followed, so one that
			// matches none changes nothing.
			if (message->FindPointer("replicant", &view) == B_OK)
				_Remove(view);
			return;
		}
		default:
			BWindow::MessageReceived(message);
			return;
	}
}

void ShelfWindow::FrameMoved(BPoint)
{
	// The desktop shows the part of the wallpaper under it.
	if (fDesktop) {
		BMessage moved(B_DESKTOP_BACKGROUND_CHANGED);
		PostMessage(&moved, fBackground);
	}
}

void ShelfWindow::FrameResized(float width, float height)
{
	fBackground->ResizeTo(width, height);
	// The desktop shrinks when a panel takes part of the screen: what would stick out moves
	// in, and the part of the wallpaper under it is another. A window is never made smaller
	// than its replicants.
	if (!fDesktop)
		return;
	BMessage resized(B_DESKTOP_BACKGROUND_CHANGED);
	PostMessage(&resized, fBackground);
	for (Replicant& replicant : fReplicants) {
		BRect frame = replicant.view->Frame();
		if (PlaceInside(Bounds(), &frame) && frame != replicant.view->Frame())
			_Move(replicant, frame.LeftTop());
	}
}

bool ShelfWindow::QuitRequested()
{
	// A replicant's options may have changed since it came; keep what it is now. One that
	// has not changed leaves its file as it is, whoever wrote it since.
	for (Replicant& replicant : fReplicants) {
		BMessage archive;
		if (replicant.view->Archive(&archive, true) == B_OK)
			fStore.WriteAtQuit(archive, &replicant.file);
	}
	if (!fDesktop) {
		status_t status = fStore.WriteWindowFrameAtQuit(fLoadedFrame, Frame());
		if (status != B_OK)
			report(WithStatusName("cannot store the window's frame", status));
	}
	// The shelf is its one window: closing it ends the program.
	be_app->PostMessage(B_QUIT_REQUESTED);
	return true;
}

void ShelfWindow::_Dropped(BMessage* message)
{
	const char* problem;
	if (message->FindString("error", &problem) == B_OK) {
		report(std::string("dropped replicant refused: ") + problem);
		return;
	}
	const void* bytes;
	ssize_t size;
	BPoint where;
	if (message->FindData("data", B_RAW_TYPE, &bytes, &size) != B_OK
		|| message->FindPoint("where", &where) != B_OK) {
		report("dropped replicant refused: the drop brought no data");
		return;
	}
	BMessage archive;
	std::string error;
	// Unflattened apart from the rebuild, so that the drop offset can be taken out first and a
	// move within the shelf makes no new view.
	if (UnflattenReplicant(bytes, (size_t)size, &archive, &error) != B_OK) {
		report("dropped replicant refused: " + error);
		return;
	}
	// The grabbed point of the view stays under the pointer.
	BPoint offset(0, 0);
	if (archive.FindPoint("_drop_offset_", &offset) == B_OK)
		archive.RemoveName("_drop_offset_");
	if (!std::isfinite(offset.x) || !std::isfinite(offset.y))
		offset = BPoint(0, 0);
	// Dropped at 200,150 with the view grabbed at 10,20, its corner goes to 190,130.
	BPoint to(where.x - offset.x, where.y - offset.y);

	// One of ours, dragged within the shelf, moves; anything else is a new replicant.
	void* source;
	if (message->FindPointer("_drop_source_", &source) == B_OK) {
		for (Replicant& replicant : fReplicants) {
			if (replicant.view == source) {
				_Move(replicant, to);
				return;
			}
		}
	}
	BView* view = RebuildReplicant(&archive, &error);
	if (view == NULL) {
		report("dropped replicant refused: " + error);
		return;
	}
	BRect frame = view->Frame();
	if (!_Place(&frame, to, "dropped replicant refused")) {
		delete view;
		return;
	}
	_Add(view, frame, std::string());
	_ReportCount();
}

void ShelfWindow::_Move(Replicant& replicant, BPoint to)
{
	BRect frame = replicant.view->Frame();
	if (!_Place(&frame, to, file_name(replicant.file) + " not moved"))
		return;
	replicant.view->MoveTo(frame.LeftTop());
	status_t status = _Store(replicant);
	if (status != B_OK)
		report(WithStatusName("cannot store the moved replicant", status));
	_UpdateSizeLimits();
	_ReportPlace(replicant);
}

void ShelfWindow::_Remove(const void* view)
{
	auto it = std::find_if(fReplicants.begin(), fReplicants.end(),
		[view](const Replicant& replicant) { return replicant.view == view; });
	if (it == fReplicants.end())
		return;
	// Copied because erase destroys the entry, while its view and file are still needed below.
	Replicant gone = *it;
	fReplicants.erase(it);
	// Its Clocker and whatever else it runs end with it.
	gone.view->RemoveSelf();
	delete gone.view;
	if (!gone.file.empty()) {
		status_t status = fStore.Remove(gone.file);
		if (status != B_OK)
			report(WithStatusName(gone.file + ": cannot forget it", status));
	}
	_UpdateSizeLimits();
	_ReportCount();
}

void ShelfWindow::_Add(BView* view, BRect frame, std::string file)
{
	view->MoveTo(frame.LeftTop());
	fBackground->AddChild(view);
	if (BDragger* dragger = dragger_of(view))
		dragger->SetShelf(BMessenger(this));
	fReplicants.push_back(Replicant{view, std::move(file)});
	// For a new replicant this also fills in the entry's file, which _ReportPlace then names. If
	// storing fails the file stays empty, and the next _Store tries for a new one again.
	status_t status = _Store(fReplicants.back());
	if (status != B_OK)
		report(WithStatusName("cannot store the replicant", status));
	_UpdateSizeLimits();
	_ReportPlace(fReplicants.back());
}

status_t ShelfWindow::_Store(Replicant& replicant)
{
	BMessage archive;
	// Archived deep, children included. When archiving fails the stored file is left as it was.
	status_t status = replicant.view->Archive(&archive, true);
	if (status != B_OK)
		return status;
	return fStore.Write(archive, &replicant.file);
}

bool ShelfWindow::_Place(BRect* frame, BPoint to, const std::string& what)
{
	// Rounded to whole pixels, then clamped: on a shelf with bounds from 0 to 479, a frame of
	// width 99 sent to x 450.4 is rounded to 450 and ends at 380.
	frame->OffsetTo(std::round(to.x), std::round(to.y));
	if (PlaceInside(Bounds(), frame))
		return true;
	report(what + ": it is larger than the shelf (" + size_text(*frame) + " on "
		+ size_text(Bounds()) + ")");
	return false;
}

void ShelfWindow::_UpdateSizeLimits()
{
	// The desktop is as large as the screen lets it be.
	if (fDesktop)
		return;
	std::vector<BRect> frames;
	for (const Replicant& replicant : fReplicants)
		frames.push_back(replicant.view->Frame());
	// The shelf's bounds start at 0,0, so the farthest right and bottom edges serve as its least
	// width and height: views ending at 149 and 299 give 299, and an empty list gives kLeastSide.
	BRect needed = NeededBounds(frames);
	SetSizeLimits(std::max(needed.right, kLeastSide), kMostSide,
		std::max(needed.bottom, kLeastSide), kMostSide);
}

void ShelfWindow::_ReportCount()
{
	char line[64];
	snprintf(line, sizeof(line), "%d replicant%s", (int)fReplicants.size(),
		fReplicants.size() == 1 ? "" : "s");
	printf("morphodrome-shelf: %s\n", line);
	// Flushed so that a program reading through a pipe sees the line at once.
	fflush(stdout);
	SetTitle((std::string("Shelf: ") + line).c_str());
}

void ShelfWindow::_ReportPlace(const Replicant& replicant)
{
	BPoint at = replicant.view->Frame().LeftTop();
	printf("morphodrome-shelf: %s at %d,%d\n", file_name(replicant.file).c_str(), (int)at.x,
		(int)at.y);
	fflush(stdout);
}
