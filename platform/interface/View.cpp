#include <View.h>

#include <Bitmap.h>
#include <Message.h>

#include <algorithm>

namespace {

constexpr rgb_color kDefaultHigh = {0, 0, 0, 255};
constexpr rgb_color kDefaultLow = {255, 255, 255, 255};

}  // namespace

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
	: BHandler(name), fFrame(frame), fResizingMode(resizingMode), fFlags(flags),
	  fParent(NULL), fWindow(NULL), fOwnerBitmap(NULL), fHighColor(kDefaultHigh),
	  fLowColor(kDefaultLow), fFont(*be_plain_font)
{
}

BView::BView(BMessage* archive)
	: BHandler(archive), fResizingMode(B_FOLLOW_NONE), fFlags(0), fParent(NULL),
	  fWindow(NULL), fOwnerBitmap(NULL), fHighColor(kDefaultHigh), fLowColor(kDefaultLow),
	  fFont(*be_plain_font)
{
	if (archive == NULL)
		return;
	archive->FindRect("_frame", &fFrame);
	int32 value;
	if (archive->FindInt32("_resize_mode", &value) == B_OK)
		fResizingMode = (uint32)value;
	if (archive->FindInt32("_flags", &value) == B_OK)
		fFlags = (uint32)value;
}

BView::~BView()
{
	if (fParent != NULL) {
		auto& siblings = fParent->fChildren;
		siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
		fParent = NULL;
	} else if (fOwnerBitmap != NULL) {
		fOwnerBitmap->RemoveChild(this);
	}
	std::vector<BView*> children;
	children.swap(fChildren);
	for (BView* child : children) {
		child->fParent = NULL;
		delete child;
	}
}

status_t BView::Archive(BMessage* into, bool deep) const
{
	status_t status = BHandler::Archive(into, deep);
	if (status == B_OK)
		status = into->AddRect("_frame", fFrame);
	if (status == B_OK)
		status = into->AddInt32("_resize_mode", (int32)fResizingMode);
	if (status == B_OK)
		status = into->AddInt32("_flags", (int32)fFlags);
	return status;
}

void BView::AttachedToWindow()
{
}

void BView::DetachedFromWindow()
{
}

void BView::Draw(BRect)
{
}

void BView::MouseDown(BPoint)
{
}

void BView::AddChild(BView* child, BView* before)
{
	if (child == NULL || child == this || child->fParent != NULL
		|| child->fOwnerBitmap != NULL)
		return;
	auto at = std::find(fChildren.begin(), fChildren.end(), before);
	fChildren.insert(before != NULL ? at : fChildren.end(), child);
	child->fParent = this;
	if (fWindow != NULL)
		child->_SetWindow(fWindow);
}

bool BView::RemoveChild(BView* child)
{
	auto it = std::find(fChildren.begin(), fChildren.end(), child);
	if (child == NULL || it == fChildren.end())
		return false;
	if (child->fWindow != NULL)
		child->_SetWindow(NULL);
	fChildren.erase(it);
	child->fParent = NULL;
	return true;
}

bool BView::RemoveSelf()
{
	if (fParent != NULL)
		return fParent->RemoveChild(this);
	if (fOwnerBitmap != NULL)
		return fOwnerBitmap->RemoveChild(this);
	return false;
}

BView* BView::ChildAt(int32 index) const
{
	if (index < 0 || index >= CountChildren())
		return NULL;
	return fChildren[index];
}

BRect BView::Bounds() const
{
	return BRect(0, 0, fFrame.Width(), fFrame.Height());
}

void BView::_SetWindow(BWindow* window)
{
	if (window == fWindow)
		return;
	// Leaving: children first; entering: the parent first, as a window builds its tree.
	// Indices, not iterators: a hook may add or remove children.
	if (fWindow != NULL) {
		for (int32 i = 0; i < CountChildren(); i++)
			fChildren[i]->_SetWindow(NULL);
		DetachedFromWindow();
		fWindow = NULL;
	}
	if (window == NULL)
		return;
	fWindow = window;
	AttachedToWindow();
	for (int32 i = 0; i < CountChildren(); i++)
		fChildren[i]->_SetWindow(window);
}
