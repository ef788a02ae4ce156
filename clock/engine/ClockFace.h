/* The clock face without a display: twelve glyph images, an 8-bit back buffer, and per tick
   one frame of the melt from the current second's text into the next second's. Pixels are
   indices of the system colour map (ColorMap.h). The clock view shows the frames in a window;
   tools write them to files or a terminal. */
#ifndef CLOCK_FACE_H
#define CLOCK_FACE_H

#include "FaceClock.h"

#include <GraphicsDefs.h>
#include <Rect.h>
#include <SupportDefs.h>

#include <atomic>
#include <ctime>
#include <mutex>

class BBitmap;
struct tm;

// What the face shows during the coming second.
enum {
	kStateTime = 0,
	kStateDateToTime = 1,
	kStateDate = 2
};

class ClockFace {
public:
	// A face whose back buffer has the frame's bounds (a 224 x 64 frame gives 225 x 65
	// pixels), going by the given clock. The colour name goes through SetNumberColor.
	ClockFace(BRect frame, const char* colorName, bool armyTime, FaceClock clock);
	~ClockFace();

	// One tick: fill the back buffer, advance the sequencer, paint the morph.
	void Tick();
	// The sequencer step of a tick: advance the progress, reformat the texts on a new second.
	void AdvanceSequence();
	// Fills the back buffer and paints the morph from one text into another at progress p,
	// as a tick does after its sequencer step.
	void PaintFace(const char* from, const char* to, float progress);

	// The options and the state are shared with other threads (the view's window, its
	// options window) without a lock: a change shows from the next frame or text on.
	void SetArmyTime(bool armyTime) { this->armyTime.store(armyTime); }
	bool ArmyTime() const { return armyTime.load(); }
	// A press that shows the date stores kStateDate here.
	void SetDisplayState(int32 state) { displayState.store(state); }
	int32 DisplayState() const { return displayState.load(); }
	// Makes name the background colour (cut to 127 bytes) and derives both indices.
	void SetNumberColor(const char* name);
	// Copies the colour name, NUL-terminated and cut to size - 1 bytes.
	void GetColorName(char* buffer, size_t size) const;
	uint8 BackgroundIndex() const { return backgroundIndex.load(); }
	uint8 DigitIndex() const { return digitIndex.load(); }

	// What the last tick left; only the thread that ticks may read them meanwhile.
	float MorphProgress() const { return morphProgress; }
	time_t LastSecond() const { return lastSecond; }
	const char* CurrentText() const { return currentText; }
	const char* NextText() const { return nextText; }
	BBitmap* BackBuffer() const { return backBuffer; }
	BBitmap* GlyphAt(int32 index) const;

	// The colour of the table row of that name, alpha 0; black for an unknown or NULL name.
	static rgb_color BeRgbColorFromName(const char* name);
	// Glyph index of a clock character: digits 0..9, ':' 10, '-' 11, anything else 0.
	static int32 indexFromChar(char c);
	// First column i with start < i <= 31 whose pixel in that row of the glyph is ink
	// (byte 0), or start when there is none.
	static long nextPixOnLine(long start, long row, const BBitmap* glyph);
	// Stores value at pixel (x, y) of the bitmap; a pixel outside the bitmap is left alone.
	static void setPix(long x, long y, uint8 value, BBitmap* bitmap);
	// Grey levels of the rows that only one of the two glyphs has: trunc(p x 255) for a
	// row of the text being left, trunc((1 - p) x 255) for one of the text being reached.
	static int32 LeavingGrey(float progress);
	static int32 ReachingGrey(float progress);
	// The texts of a second, eight characters and a NUL each.
	static void FormatTimeText(char* text, const struct tm& time, bool armyTime);
	static void FormatDateText(char* text, const struct tm& time);

private:
	ClockFace(const ClockFace&) = delete;
	ClockFace& operator=(const ClockFace&) = delete;

	void FillBackground();
	void PaintMorph(const char* from, const char* to, float progress);

	BBitmap** glyphs = NULL;
	BBitmap* backBuffer = NULL;
	std::atomic<int32> displayState{kStateTime};
	time_t lastSecond = 0;
	float morphProgress = 0;
	char* currentText = NULL;
	char* nextText = NULL;
	std::atomic<bool> armyTime{false};
	// Written whole under its lock, so that no reader sees half a name.
	char colorName[128] = {};
	mutable std::mutex colorNameLock;
	std::atomic<uint8> backgroundIndex{0};
	std::atomic<uint8> digitIndex{0};
	FaceClock fClock;
};

#endif
