// The clock as a replicant: what the view writes into its archive, and how a view is
// rebuilt from one in another program. Archives come from other processes, so nothing in
// them is trusted: Instantiate refuses one whose sizes cannot make a view.
#include "MorphodromeView.h"

#include <Archivable.h>
#include <Errors.h>
#include <Message.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

const char* const kClassName = "MorphodromeView";
const char* const kSignature = "application/x-vnd.korvane-Morphodrome";

bool usable_rect(const BRect& rect)
{
	const float values[] = {rect.left, rect.top, rect.right, rect.bottom};
	for (float value : values) {
		if (!std::isfinite(value)
			|| std::fabs(value) > MorphodromeView::kMaxReplicantCoordinate)
			return false;
	}
	float width = rect.right - rect.left + 1;
	float height = rect.bottom - rect.top + 1;
	return width >= MorphodromeView::kMinReplicantSide
		&& height >= MorphodromeView::kMinReplicantSide
		&& width <= MorphodromeView::kMaxReplicantSide
		&& height <= MorphodromeView::kMaxReplicantSide;
}

// Whatever the archive holds, the name handed on fits colorName.
void archived_color_name(BMessage* archive, char (&name)[128])
{
	const char* stored;
	if (archive == NULL || archive->FindString("wColor", &stored) != B_OK)
		stored = "";
	strncpy(name, stored, sizeof(name) - 1);
	name[sizeof(name) - 1] = '\0';
}

bool archived_flag(BMessage* archive, const char* field)
{
	bool value;
	return archive != NULL && archive->FindBool(field, &value) == B_OK && value;
}

}  // namespace

MorphodromeView::MorphodromeView(BMessage* archive)
	: BView(archive)
{
	char name[128];
	archived_color_name(archive, name);
	// Instantiate refuses unusable bounds; a caller that builds the view directly from
	// such an archive still gets a face of the usual size rather than a broken one.
	BRect bounds;
	if (archive == NULL || archive->FindRect("bounds", &bounds) != B_OK
		|| !usable_rect(bounds))
		bounds = BRect(0, 0, 224, 64);
	InitFunc(bounds, name, archived_flag(archive, "optionWindow"),
		archived_flag(archive, "armyFlag"), archived_flag(archive, "ButtonOneShowsDate"));
}

status_t MorphodromeView::Archive(BMessage* archive, bool deep) const
{
	BView::Archive(archive, deep);
	if (archive == NULL)
		return B_OK;
	char name[128];
	GetColorName(name, sizeof(name));
	archive->AddString("add_on", kSignature);
	archive->AddRect("bounds", Bounds());
	archive->AddString("wColor", name);
	archive->AddBool("optionWindow", optionsWindowOpen.load());
	archive->AddBool("armyFlag", face->ArmyTime());
	archive->AddBool("ButtonOneShowsDate", buttonOneShowsDate.load());
	return B_OK;
}

const char* MorphodromeView::ArchiveProblem(BMessage* archive)
{
	if (archive == NULL)
		return "there is no archive";
	if (!validate_instantiation(archive, kClassName))
		return "the archive is of another class";
	BRect bounds;
	if (archive->FindRect("bounds", &bounds) != B_OK)
		return "the archive has no bounds";
	if (!usable_rect(bounds))
		return "the archived bounds are not a usable size";
	// The view takes its frame from the base's record and its back buffer and dragger
	// from the bounds; the two must describe the same size.
	BRect frame;
	if (archive->FindRect("_frame", &frame) != B_OK)
		return "the archive has no frame";
	if (!usable_rect(frame) || frame.Width() != bounds.Width()
		|| frame.Height() != bounds.Height())
		return "the archived frame does not match the bounds";
	return NULL;
}

BArchivable* MorphodromeView::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, kClassName))
		return NULL;
	if (ArchiveProblem(archive) != NULL) {
		errno = B_BAD_VALUE;
		return NULL;
	}
	return new MorphodromeView(archive);
}
