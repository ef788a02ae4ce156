// When the clocks of one window show their frames: once every clock has handed in for a tick
// (their schedules agreeing to within microseconds), when a new tick begins with frames of
// the last still waiting, when a clock hands in late, and when one leaves.
#include "MorphodromeView.h"
#include "TickSchedule.h"
#include "WindowFrames.h"

#include <OS.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Step {
	enum { kHandIn, kLeave } what;
	int view;
	// From the first tick, in microseconds.
	bigtime_t at;
	bool frame;
	// Whether the caller is then to show the window's frames.
	bool show;
};

TEST(WindowFramesTest, TheWindowShowsATickOnceEveryClockHasHandedInOrItIsOver)
{
	const bigtime_t p = kTickPeriod;
	struct Case {
		const char* what;
		std::vector<Step> steps;
	} cases[] = {
		{"all three, microseconds apart", {
			{Step::kHandIn, 0, 0, true, false}, {Step::kHandIn, 1, 3, true, false},
			{Step::kHandIn, 2, -2, true, true}}},
		{"a tick without frames shows nothing", {
			{Step::kHandIn, 0, 0, false, false}, {Step::kHandIn, 1, 1, false, false},
			{Step::kHandIn, 2, 2, false, false}}},
		{"one frame among pauses", {
			{Step::kHandIn, 0, 0, false, false}, {Step::kHandIn, 1, 1, true, false},
			{Step::kHandIn, 2, 2, false, true}}},
		// The third is held: the next tick shows what the last left waiting, and then
		// goes on without it until it comes.
		{"a new tick shows what the last left", {
			{Step::kHandIn, 0, 0, true, false}, {Step::kHandIn, 1, 0, true, false},
			{Step::kHandIn, 0, p, true, true}, {Step::kHandIn, 1, p + 2, true, false},
			{Step::kHandIn, 2, p + 5, true, true}}},
		// Late for the last tick, a frame goes with this one's.
		{"a late frame goes with the tick under way", {
			{Step::kHandIn, 0, 0, true, false}, {Step::kHandIn, 1, 0, true, false},
			{Step::kHandIn, 0, p, false, true}, {Step::kHandIn, 2, 3, true, false},
			{Step::kHandIn, 1, p, false, false}, {Step::kHandIn, 2, p, false, true}}},
		{"the one left out leaves", {
			{Step::kHandIn, 0, 0, true, false}, {Step::kHandIn, 1, 0, true, false},
			{Step::kLeave, 2, 0, false, true}, {Step::kHandIn, 0, p, true, false},
			{Step::kHandIn, 1, p, true, true}}},
		{"one that handed in leaves", {
			{Step::kHandIn, 0, 0, true, false}, {Step::kLeave, 0, 0, false, false},
			{Step::kHandIn, 1, 0, true, false}, {Step::kHandIn, 2, 0, true, true}}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		std::vector<std::unique_ptr<MorphodromeView>> views;
		for (int i = 0; i < 3; i++) {
			views.push_back(std::make_unique<MorphodromeView>(BRect(0, 0, 224, 64), "Blue",
				false, false, FaceClock::System(), MorphodromeView::kTickedByHolder));
		}
		// Far ahead, so that the thread for late ticks finds none of them late meanwhile.
		const bigtime_t first = system_time() + 100000000;
		WindowFrames frames(NULL);
		// Every clock has handed in once: they are the window's clocks.
		for (int i = 0; i < 3; i++)
			frames.HandIn(views[i].get(), first - 3 * p, false);
		for (size_t i = 0; i < c.steps.size(); i++) {
			const Step& step = c.steps[i];
			bool show = step.what == Step::kLeave ? frames.Leave(views[step.view].get())
				: frames.HandIn(views[step.view].get(), first + step.at, step.frame);
			EXPECT_EQ(show, step.show) << "step " << i;
		}
	}
}

}  // namespace
