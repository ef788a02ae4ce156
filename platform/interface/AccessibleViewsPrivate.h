/* The views drawn into a window that a screen reader may be told of, in tree order
   (WindowAccessible.cpp stands them among the window's accessible children). GUI thread
   only. */
#ifndef _ACCESSIBLE_VIEWS_PRIVATE_H
#define _ACCESSIBLE_VIEWS_PRIVATE_H

#include <algorithm>
#include <memory>
#include <vector>

namespace BPrivate {

struct ViewAccessibility;

class AccessibleViews {
public:
	void Add(const std::shared_ptr<ViewAccessibility>& view)
	{
		if (std::find(fViews.begin(), fViews.end(), view) == fViews.end())
			fViews.push_back(view);
	}
	void Remove(const std::shared_ptr<ViewAccessibility>& view)
	{
		fViews.erase(std::remove(fViews.begin(), fViews.end(), view), fViews.end());
	}
	const std::vector<std::shared_ptr<ViewAccessibility>>& All() const { return fViews; }

private:
	std::vector<std::shared_ptr<ViewAccessibility>> fViews;
};

}  // namespace BPrivate

#endif
