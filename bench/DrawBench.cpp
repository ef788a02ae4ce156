// A view drawing a bitmap into the bitmap it is attached to, as the clock shows its face
// (palette pixels into a 32-bit backing store, whole or the part a frame changed, at one or
// two times the size) and as the shelf shows its backdrop (32-bit pixels around an opaque
// child), and into an 8-bit canvas.
#include <Bitmap.h>
#include <View.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

// A transparent child drawn over its parent, as the clock's grip is.
class Grip : public BView {
public:
	explicit Grip(BRect frame) : BView(frame, "grip", 0, B_WILL_DRAW)
	{
		SetViewColor(B_TRANSPARENT_COLOR);
	}
	void Draw(BRect) override { FillRect(Bounds()); }
};

struct Scene {
	Scene(BRect canvasBounds, color_space canvasSpace, BRect pictureBounds,
		color_space pictureSpace)
		: canvas(canvasBounds, canvasSpace, true), picture(pictureBounds, pictureSpace)
	{
		canvas.Lock();
		view = new BView(canvas.Bounds(), "view", 0, B_WILL_DRAW);
		canvas.AddChild(view);
		uint8* bits = (uint8*)picture.Bits();
		for (int32 i = 0; i < picture.BitsLength(); i++)
			bits[i] = (uint8)(i * 7 + i / 251);
	}
	~Scene() { canvas.Unlock(); }

	BBitmap canvas;
	BBitmap picture;
	BView* view;
};

void draw(benchmark::State& state, Scene& scene, BRect from, BRect to)
{
	for (auto _ : state) {
		scene.view->DrawBitmap(&scene.picture, from, to);
		benchmark::DoNotOptimize(scene.canvas.Bits());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * (int64_t)(to.IntegerWidth() + 1)
		* (to.IntegerHeight() + 1));
}

const BRect kFace(0, 0, 224, 64);

void BM_FaceWhole(benchmark::State& state)
{
	Scene scene(kFace, B_RGB32, kFace, B_CMAP8);
	scene.view->AddChild(new Grip(BRect(217, 57, 223, 63)));
	draw(state, scene, kFace, kFace);
}
BENCHMARK(BM_FaceWhole);

// One digit's part, away from the grip.
void BM_FacePart(benchmark::State& state)
{
	Scene scene(kFace, B_RGB32, kFace, B_CMAP8);
	scene.view->AddChild(new Grip(BRect(217, 57, 223, 63)));
	draw(state, scene, BRect(60, 8, 101, 56), BRect(60, 8, 101, 56));
}
BENCHMARK(BM_FacePart);

void BM_FaceTwice(benchmark::State& state)
{
	BRect twice(0, 0, 449, 129);
	Scene scene(twice, B_RGB32, kFace, B_CMAP8);
	draw(state, scene, kFace, twice);
}
BENCHMARK(BM_FaceTwice);

void BM_BackdropAroundChild(benchmark::State& state)
{
	BRect screen(0, 0, 639, 479);
	Scene scene(screen, B_RGB32, screen, B_RGB32);
	BView* child = new BView(BRect(200, 150, 424, 214), "child", 0, 0);
	scene.view->AddChild(child);
	draw(state, scene, screen, screen);
}
BENCHMARK(BM_BackdropAroundChild);

void BM_FaceIntoCmap8(benchmark::State& state)
{
	Scene scene(kFace, B_CMAP8, kFace, B_CMAP8);
	draw(state, scene, kFace, kFace);
}
BENCHMARK(BM_FaceIntoCmap8);

void BM_Rgb32IntoCmap8(benchmark::State& state)
{
	Scene scene(kFace, B_CMAP8, kFace, B_RGB32);
	draw(state, scene, kFace, kFace);
}
BENCHMARK(BM_Rgb32IntoCmap8);

}  // namespace
