// The views drawn into a bitmap: the part of BBitmap that belongs to the interface kit.
#include <Bitmap.h>

#include <View.h>

#include <algorithm>
#include <cstring>

namespace BPrivate {

// Keeps the list of views attached to a bitmap and owns them: views still attached are deleted
// with the list. BBitmap makes the list at the first accepted AddChild, so the other methods treat
// a missing list as empty. A child's fOwnerBitmap is set and cleared together with its place in
// the list, and is cleared before the child is deleted.
class AttachedViews : public BitmapViews {
public:
	~AttachedViews() override
	{
		std::vector<BView*> views;
		views.swap(children);
		for (BView* child : views) {
			child->fOwnerBitmap = NULL;
			delete child;
		}
	}

	std::vector<BView*> children;
};

}  // namespace BPrivate

using BPrivate::AttachedViews;

namespace {

std::vector<BView*>* children_of(const std::unique_ptr<BPrivate::BitmapViews>& views)
{
	return views != nullptr ? &static_cast<AttachedViews*>(views.get())->children : NULL;
}

}  // namespace

void BBitmap::AddChild(BView* view)
{
	// A view that already has a parent or a bitmap is refused without notice, so it never has two
	// owners.
	if (!fAcceptsViews || view == NULL || view->fParent != NULL || view->fOwnerBitmap != NULL)
		return;
	if (fViews == nullptr)
		fViews = std::make_unique<AttachedViews>();
	children_of(fViews)->push_back(view);
	view->fOwnerBitmap = this;
}

bool BBitmap::RemoveChild(BView* view)
{
	std::vector<BView*>* children = children_of(fViews);
	if (children == NULL)
		return false;
	auto it = std::find(children->begin(), children->end(), view);
	if (it == children->end())
		return false;
	// Only detaches: the caller owns the view again.
	children->erase(it);
	view->fOwnerBitmap = NULL;
	return true;
}

int32 BBitmap::CountChildren() const
{
	std::vector<BView*>* children = children_of(fViews);
	return children != NULL ? (int32)children->size() : 0;
}

BView* BBitmap::ChildAt(int32 index) const
{
	if (index < 0 || index >= CountChildren())
		return NULL;
	return (*children_of(fViews))[index];
}

BView* BBitmap::FindView(const char* name) const
{
	std::vector<BView*>* children = children_of(fViews);
	if (name == NULL || children == NULL)
		return NULL;
	// Searches direct children only; of several with the same name, the one added first is found.
	for (BView* child : *children) {
		if (child->Name() != NULL && strcmp(child->Name(), name) == 0)
			return child;
	}
	return NULL;
}
