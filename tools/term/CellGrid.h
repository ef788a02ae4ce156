/* What a terminal window shows, cell by cell, in colour-map entries. */
#ifndef CELL_GRID_H
#define CELL_GRID_H

#include <SupportDefs.h>

#include <vector>

// Either two half-cells, top and bottom, or (text not 0) a character in the colour top on
// the colour bottom.
struct Cell {
	uint8 top = 0;
	uint8 bottom = 0;
	char text = 0;

	bool operator==(const Cell&) const = default;
};

struct CellGrid {
	int32 columns = 0;
	int32 rows = 0;
	std::vector<Cell> cells;

	void Reset(int32 columns, int32 rows, const Cell& fill);
	Cell& At(int32 column, int32 row) { return cells[(size_t)row * columns + column]; }
	const Cell& At(int32 column, int32 row) const
	{
		return cells[(size_t)row * columns + column];
	}
};

#endif
