#include "ShelfWindow.h"

#include "ReplicantLoader.h"

#include <AppDefs.h>
#include <Application.h>
#include <Message.h>
#include <MessageDrag.h>
#include <View.h>

#include <cmath>
#include <cstdio>

namespace {

// A plain surface under the replicants.
class ShelfBackground : public BView {
public:
	explicit ShelfBackground(BRect frame)
		: BView(frame, "shelf", B_FOLLOW_ALL, B_WILL_DRAW)
	{
		SetHighColor(216, 216, 216);
	}

	void Draw(BRect update) override { FillRect(update); }
};

void report(const std::string& line)
{
	fprintf(stderr, "morphodrome-shelf: %s\n", line.c_str());
}

// The archive's frame moved so that its left-top lands on where; sizes are left as they
// are for the class to judge.
void place_archive(BMessage* archive, BPoint where)
{
	BRect frame;
	if (archive->FindRect("_frame", &frame) != B_OK)
		return;
	frame.OffsetTo(where);
	archive->RemoveName("_frame");
	archive->AddRect("_frame", frame);
}

}  // namespace

ShelfWindow::ShelfWindow(BRect frame, ShelfStore store)
	: BWindow(frame, "Shelf", B_TITLED_WINDOW, 0),
	  fStore(std::move(store)),
	  fBackground(new ShelfBackground(Bounds()))
{
	AddChild(fBackground);
}

void ShelfWindow::RestoreReplicants()
{
	for (const std::string& file : fStore.List()) {
		std::vector<char> bytes;
		status_t status = fStore.Read(file, &bytes);
		if (status != B_OK) {
			report(file + ": cannot read (" + DescribeStatus(status) + ")");
			continue;
		}
		BMessage archive;
		std::string error;
		BView* view = RebuildReplicant(bytes.data(), bytes.size(), &archive, &error);
		if (view == NULL) {
			report(file + ": " + error);
			continue;
		}
		_Add(view, file);
	}
	_ReportCount();
}

void ShelfWindow::MessageReceived(BMessage* message)
{
	if (message->what == BPrivate::B_MESSAGE_DROPPED) {
		_Dropped(message);
		return;
	}
	BWindow::MessageReceived(message);
}

bool ShelfWindow::QuitRequested()
{
	// A replicant's options may have changed since it came; keep what it is now.
	for (Replicant& replicant : fReplicants)
		_Store(replicant);
	// The shelf is its one window: closing it ends the program.
	be_app->PostMessage(B_QUIT_REQUESTED);
	return true;
}

void ShelfWindow::_Dropped(BMessage* message)
{
	const void* bytes;
	ssize_t size;
	BPoint where;
	if (message->FindData("data", B_RAW_TYPE, &bytes, &size) != B_OK
		|| message->FindPoint("where", &where) != B_OK) {
		report("a drop without data");
		return;
	}
	BMessage archive;
	std::string error;
	if (size > (ssize_t)kMaxReplicantArchiveSize) {
		report("dropped replicant refused: archive too large");
		return;
	}
	status_t status = archive.Unflatten((const char*)bytes, size);
	if (status != B_OK) {
		report("dropped replicant refused: damaged archive (" + DescribeStatus(status) + ")");
		return;
	}
	// The grabbed point of the view stays under the pointer.
	BPoint offset(0, 0);
	if (archive.FindPoint("_drop_offset_", &offset) == B_OK)
		archive.RemoveName("_drop_offset_");
	if (!std::isfinite(offset.x) || !std::isfinite(offset.y))
		offset = BPoint(0, 0);
	place_archive(&archive, BPoint(where.x - offset.x, where.y - offset.y));

	BView* view = RebuildReplicant(&archive, &error);
	if (view == NULL) {
		report("dropped replicant refused: " + error);
		return;
	}
	_Add(view, std::string());
	_ReportCount();
}

void ShelfWindow::_Add(BView* view, std::string file)
{
	fBackground->AddChild(view);
	fReplicants.push_back(Replicant{view, std::move(file)});
	status_t status = _Store(fReplicants.back());
	if (status != B_OK)
		report("cannot store the replicant (" + DescribeStatus(status) + ")");
}

status_t ShelfWindow::_Store(Replicant& replicant)
{
	BMessage archive;
	status_t status = replicant.view->Archive(&archive, true);
	if (status != B_OK)
		return status;
	return fStore.Write(archive, &replicant.file);
}

void ShelfWindow::_ReportCount()
{
	char line[64];
	snprintf(line, sizeof(line), "%d replicant%s", (int)fReplicants.size(),
		fReplicants.size() == 1 ? "" : "s");
	printf("morphodrome-shelf: %s\n", line);
	fflush(stdout);
	SetTitle((std::string("Shelf: ") + line).c_str());
}
