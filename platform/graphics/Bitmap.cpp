/*
 * Gives a bitmap zeroed pixel storage, copies raw bytes into it and keeps the recursive lock for
 * drawing. Only the constructor sizes the buffer; when it returns early the buffer stays empty,
 * and the later calls work from that length. The pixel calls do not take the lock themselves.
 */
#include <Bitmap.h>

#include <algorithm>
#include <cstring>

namespace {

int32 bytes_per_pixel(color_space space)
{
	switch (space) {
		case B_CMAP8:
		case B_GRAY8:
			return 1;
		case B_RGB32:
		case B_RGBA32:
			return 4;
		default:
			return 0;
	}
}

}  // namespace

BBitmap::BBitmap(BRect bounds, color_space space, bool acceptsViews, bool)
	: fBounds(bounds), fSpace(space), fAcceptsViews(acceptsViews), fWidth(0), fHeight(0),
	  fBytesPerRow(0), fLockCount(0), fLockOwner(std::thread::id())
{
	int32 pixelBytes = bytes_per_pixel(space);
	if (pixelBytes == 0 || !bounds.IsValid())
		return;
	// Bounds include both edges: (0, 0, 64, 64) is 65 pixels square.
	fWidth = bounds.IntegerWidth() + 1;
	fHeight = bounds.IntegerHeight() + 1;
	// Rounds up to a multiple of 4: 65 one-byte pixels give (65 + 3) & ~3 = 68.
	fBytesPerRow = (fWidth * pixelBytes + 3) & ~3;
	fBits.assign((size_t)fBytesPerRow * fHeight, 0);
}

BBitmap::~BBitmap()
{
}

void BBitmap::SetBits(const void* data, int32 length, int32 offset, color_space space)
{
	if (data == NULL || space != fSpace || length <= 0 || offset < 0
		|| offset >= BitsLength())
		return;
	int32 count = std::min(length, BitsLength() - offset);
	memmove(fBits.data() + offset, data, count);
}

bool BBitmap::Lock()
{
	if (!fAcceptsViews)
		return false;
	fLock.lock();
	fLockOwner.store(std::this_thread::get_id());
	fLockCount.fetch_add(1);
	return true;
}

void BBitmap::Unlock()
{
	if (!IsLocked())
		return;
	// The outermost Unlock clears the owner while the mutex is still held, so it cannot wipe the
	// next holder's id.
	if (fLockCount.fetch_sub(1) == 1)
		fLockOwner.store(std::thread::id());
	fLock.unlock();
}

bool BBitmap::IsLocked() const
{
	return fLockCount.load() > 0 && fLockOwner.load() == std::this_thread::get_id();
}
