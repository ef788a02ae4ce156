// A clock face without a window, on a clock that the test sets, whose pauses are counted
// instead of slept.
#ifndef FACE_FIXTURE_H
#define FACE_FIXTURE_H

#include <ClockFace.h>

#include <Bitmap.h>
#include <ColorMap.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

class FaceTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		setenv("TZ", "UTC", 1);
		tzset();
	}

	std::unique_ptr<ClockFace> MakeFace(const char* color = "Blue", bool army = false,
		BRect frame = BRect(0, 0, 224, 64))
	{
		FaceClock clock;
		clock.now = [this] { return fNow; };
		clock.sleep = [this](bigtime_t microseconds) { fSleeps.push_back(microseconds); };
		return std::make_unique<ClockFace>(frame, color, army, clock);
	}

	// Turns every glyph into a blank image (white, no ink).
	static void BlankGlyphs(ClockFace& face)
	{
		for (int32 i = 0; i < 12; i++) {
			BBitmap* glyph = face.GlyphAt(i);
			memset(glyph->Bits(), 63, glyph->BitsLength());
		}
	}

	static void Ink(ClockFace& face, int32 glyph, int32 row, std::initializer_list<int> columns)
	{
		BBitmap* image = face.GlyphAt(glyph);
		for (int column : columns)
			((uint8*)image->Bits())[row * image->BytesPerRow() + column] = 0;
	}

	static uint8 Pixel(const BBitmap* bitmap, int32 x, int32 y)
	{
		return ((const uint8*)bitmap->Bits())[y * bitmap->BytesPerRow() + x];
	}

	// Columns of one back-buffer row that differ from the background.
	static std::vector<int> Written(const ClockFace& face, int32 row)
	{
		std::vector<int> columns;
		const BBitmap* buffer = face.BackBuffer();
		for (int32 x = 0; x < buffer->Width(); x++) {
			if (Pixel(buffer, x, row) != face.BackgroundIndex())
				columns.push_back(x);
		}
		return columns;
	}

	static uint8 GreyIndex(int32 grey)
	{
		return index_for_color(grey, grey, grey);
	}

	time_t fNow = 0;
	std::vector<bigtime_t> fSleeps;
};

#endif
