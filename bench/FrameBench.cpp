// One frame of the clock face (fill and morph of the eight positions) and the making of the
// glyph set, which happens once per view.
#include <GlyphSet.h>
#include <MorphodromeView.h>

#include <Bitmap.h>
#include <Screen.h>

#include <benchmark/benchmark.h>

namespace {

MorphodromeView* make_face()
{
	FaceClock clock;
	clock.now = [] { return (time_t)1709642099; };
	clock.sleep = [](bigtime_t) {};
	return new MorphodromeView(BRect(0, 0, 224, 64), "Blue", false, false, clock);
}

// A change of minute moves four digits at once; the progress walks through one second.
void BM_Frame(benchmark::State& state)
{
	MorphodromeView* view = make_face();
	BScreen screen;
	const float progress[] = {0.0f, 0.100000001f, 0.200000003f, 0.300000012f, 0.400000006f,
		0.5f, 0.600000024f, 0.700000048f, 0.800000072f, 0.900000095f, 1.0f};
	int step = 0;
	for (auto _ : state) {
		view->PaintFace(screen, "12:34:59", "12:35:00", progress[step]);
		step = (step + 1) % 11;
		benchmark::DoNotOptimize(view->BackBuffer()->Bits());
		benchmark::ClobberMemory();
	}
	delete view;
}
BENCHMARK(BM_Frame);

// Draw as the Clocker calls it: the sequencer step included.
void BM_Tick(benchmark::State& state)
{
	MorphodromeView* view = make_face();
	for (auto _ : state) {
		view->Draw(BRect(0, 0, -1, -1));
		benchmark::ClobberMemory();
	}
	delete view;
}
BENCHMARK(BM_Tick);

void BM_GlyphSet(benchmark::State& state)
{
	delete_glyph_set(create_glyph_set());  // fontconfig's first lookup is not the cost here
	for (auto _ : state) {
		BBitmap** glyphs = create_glyph_set();
		benchmark::DoNotOptimize(glyphs);
		delete_glyph_set(glyphs);
	}
}
BENCHMARK(BM_GlyphSet)->Unit(benchmark::kMicrosecond);

}  // namespace
