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

	// One tick: advance the sequencer, then paint the morph over the last frame, where it
	// changed (below).
	void Tick();
	// The sequencer step of a tick: advance the progress, reformat the texts on a new second.
	// True when it paused (the morph had passed its end) or began a new second.
	bool AdvanceSequence();
	// Paints the morph of the texts at the progress over the last frame: only the cells whose
	// glyphs, place or progress differ from the last paint, and what lies in their columns,
	// the frame coming out pixel for pixel as PaintFace's.
	void PaintChanges(const char* from, const char* to, float progress);
	// Fills the back buffer and paints the morph from one text into another at progress p,
	// all of it.
	void PaintFace(const char* from, const char* to, float progress);

	// What the last paint changed. Each text position is a cell; bit i stands for position
	// i's. The areas are whole columns of the buffer, left to right, outside of which every
	// pixel is as the paint before left it. The first paint, one after a change of colour,
	// one of texts longer than the cells and PaintFace change all of them.
	static constexpr int32 kCellCount = 8;
	uint8 ChangedCells() const { return changedCells; }
	int32 CountChangedAreas() const { return changedAreaCount; }
	BRect ChangedAreaAt(int32 index) const { return changedAreas[index]; }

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

	// What a paint drew in one cell: its glyphs (-1: no cell), left edge and progress.
	struct CellPaint {
		int32 from = -1;
		int32 to = -1;
		long left = 0;
		float progress = 0;
	};

	void FillBackground();
	void FillColumns(long left, long right);
	// The cells of the texts (at most kCellCount); false when they have more.
	bool LayOutCells(const char* from, const char* to, CellPaint* cells, int32* count) const;
	// Paints the cells, each only within the columns left to right.
	void PaintCells(const CellPaint* cells, int32 count, float progress, long left, long right);
	void PaintAll(const char* from, const char* to, float progress);
	void KeepPainted(const CellPaint* cells, int32 count, float progress);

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

	// The last paint, which the next one changes; painted is false until there is one that
	// PaintChanges can build on.
	bool painted = false;
	CellPaint paintedCells[kCellCount];
	int32 paintedCount = 0;
	uint8 paintedBackground = 0;
	uint8 paintedDigit = 0;
	uint8 changedCells = 0;
	int32 changedAreaCount = 0;
	BRect changedAreas[kCellCount];
};

#endif
