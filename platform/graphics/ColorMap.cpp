#include <ColorMap.h>

#include "SystemPalette.h"

namespace {

// A weighted distance that counts green most and lets red and blue trade weight with the
// mean red level, close to how the eye ranks colour differences.
constexpr int32 colour_distance(int32 r1, int32 g1, int32 b1, const rgb_color& entry)
{
	int32 rmean = (r1 + entry.red) / 2;
	int32 dr = r1 - entry.red;
	int32 dg = g1 - entry.green;
	int32 db = b1 - entry.blue;
	return (((512 + rmean) * dr * dr) >> 8) + 4 * dg * dg + (((767 - rmean) * db * db) >> 8);
}

constexpr uint8 nearest_entry(int32 red, int32 green, int32 blue)
{
	int32 best = 0;
	int32 bestDistance = colour_distance(red, green, blue, kSystemPalette[0]);
	for (int32 i = 1; i < 256 && bestDistance > 0; i++) {
		int32 distance = colour_distance(red, green, blue, kSystemPalette[i]);
		if (distance < bestDistance) {
			best = i;
			bestDistance = distance;
		}
	}
	return (uint8)best;
}

// What drawing asks for, made by the compiler (at run time the 512 searches took some four
// million instructions of the start): the inverse of each entry, and the entry of each grey,
// which the morph asks for every frame. Two tables, each well within what a compiler allows
// one constant's evaluation.
struct EntryTable {
	uint8 entry[256];
};

constexpr EntryTable make_inversion()
{
	EntryTable t{};
	for (int32 i = 0; i < 256; i++) {
		const rgb_color& c = kSystemPalette[i];
		t.entry[i] = nearest_entry(255 - c.red, 255 - c.green, 255 - c.blue);
	}
	return t;
}

constexpr EntryTable make_grey_entries()
{
	EntryTable t{};
	for (int32 g = 0; g < 256; g++)
		t.entry[g] = nearest_entry(g, g, g);
	return t;
}

constexpr EntryTable kInversion = make_inversion();
constexpr EntryTable kGreyEntry = make_grey_entries();

}  // namespace

const color_map* system_colors()
{
	// The 15-bit index map is 32,768 lookups, some 20 ms: only those who read the whole
	// map pay for it, never the clock's start.
	static const color_map* sMap = [] {
		color_map* map = new color_map;
		map->id = 0;
		for (int32 i = 0; i < 256; i++) {
			map->color_list[i] = kSystemPalette[i];
			map->inversion_map[i] = kInversion.entry[i];
		}
		for (int32 c = 0; c < 32768; c++) {
			map->index_map[c] = nearest_entry(((c >> 10) & 31) << 3, ((c >> 5) & 31) << 3,
				(c & 31) << 3);
		}
		return map;
	}();
	return sMap;
}

uint8 index_for_color(uint8 red, uint8 green, uint8 blue)
{
	if (red == green && green == blue)
		return kGreyEntry.entry[red];
	return nearest_entry(red, green, blue);
}

uint8 inverted_index(uint8 index)
{
	return kInversion.entry[index];
}

rgb_color color_for_index(uint8 index)
{
	return kSystemPalette[index];
}
