// One frame of the clock face (fill and morph of the eight positions) and the making of the
// glyph set, which happens once per face.
#include <ClockFace.h>
#include <GlyphSet.h>

#include <Bitmap.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<ClockFace> make_face()
{
	FaceClock clock;
	clock.now = [] { return (time_t)1709642099; };
	clock.sleep = [](bigtime_t) {};
	return std::make_unique<ClockFace>(BRect(0, 0, 224, 64), "Blue", false, clock);
}

// A change of minute moves four digits at once; the progress walks through one second.
void BM_Frame(benchmark::State& state)
{
	std::unique_ptr<ClockFace> face = make_face();
	const float progress[] = {0.0f, 0.100000001f, 0.200000003f, 0.300000012f, 0.400000006f,
		0.5f, 0.600000024f, 0.700000048f, 0.800000072f, 0.900000095f, 1.0f};
	int step = 0;
	for (auto _ : state) {
		face->PaintFace("12:34:59", "12:35:00", progress[step]);
		step = (step + 1) % 11;
		benchmark::DoNotOptimize(face->BackBuffer()->Bits());
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_Frame);

// A tick as the Clocker makes it: the sequencer step included.
void BM_Tick(benchmark::State& state)
{
	std::unique_ptr<ClockFace> face = make_face();
	for (auto _ : state) {
		face->Tick();
		benchmark::ClobberMemory();
	}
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
