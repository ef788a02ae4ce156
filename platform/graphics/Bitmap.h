/* An off-screen image. Pixel (x, y) is byte y * BytesPerRow() + x * (bytes per pixel) of
   Bits(); rows are padded to a multiple of 4 bytes. The pixels need no display; a bitmap made
   to accept views also carries BViews that draw into it while it is locked, which the
   interface kit provides (its view calls are defined there). */
#ifndef _BITMAP_H
#define _BITMAP_H

#include <GraphicsDefs.h>
#include <Rect.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class BView;

namespace BPrivate {
// The views attached to a bitmap, kept by the interface kit.
class BitmapViews {
public:
	virtual ~BitmapViews() = default;
};
}

class BBitmap {
public:
	// B_CMAP8, B_GRAY8 (1 byte a pixel), B_RGB32 and B_RGBA32 (4 bytes) are supported;
	// any other space, or empty bounds, gives a bitmap without pixels (InitCheck fails).
	// The pixels start out as 0. Memory is always contiguous.
	BBitmap(BRect bounds, color_space space, bool acceptsViews = false,
		bool needsContiguousMemory = false);
	// Deletes the views attached to it.
	virtual ~BBitmap();

	status_t InitCheck() const { return fBits.empty() ? B_BAD_VALUE : B_OK; }
	bool IsValid() const { return !fBits.empty(); }

	BRect Bounds() const { return fBounds; }
	color_space ColorSpace() const { return fSpace; }
	int32 Width() const { return fWidth; }
	int32 Height() const { return fHeight; }
	int32 BytesPerRow() const { return fBytesPerRow; }
	int32 BitsLength() const { return (int32)fBits.size(); }
	void* Bits() { return fBits.empty() ? NULL : fBits.data(); }
	const void* Bits() const { return fBits.empty() ? NULL : fBits.data(); }

	// Copies length bytes to byte offset of the buffer, clipped to its end. Only a source
	// in the bitmap's own colour space is taken (a byte copy); other spaces copy nothing.
	void SetBits(const void* data, int32 length, int32 offset, color_space space);

	// Views (the interface kit's): only a bitmap that accepts them takes any.
	void AddChild(BView* view);
	bool RemoveChild(BView* view);
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* FindView(const char* name) const;

	// The drawing lock of a bitmap that accepts views; recursive. Lock fails on a bitmap
	// that does not accept views. IsLocked tells whether the calling thread holds it.
	bool Lock();
	void Unlock();
	bool IsLocked() const;

private:
	BBitmap(const BBitmap&) = delete;
	BBitmap& operator=(const BBitmap&) = delete;

	BRect fBounds;
	color_space fSpace;
	bool fAcceptsViews;
	int32 fWidth;
	int32 fHeight;
	int32 fBytesPerRow;
	std::vector<uint8> fBits;
	// Made by the first AddChild.
	std::unique_ptr<BPrivate::BitmapViews> fViews;

	std::recursive_mutex fLock;
	std::atomic<int32> fLockCount;
	std::atomic<std::thread::id> fLockOwner;
};

#endif
