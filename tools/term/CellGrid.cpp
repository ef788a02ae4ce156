/*
 * Sizes the grid, taking negative dimensions as zero, and fills it.
 */
#include "CellGrid.h"

void CellGrid::Reset(int32 newColumns, int32 newRows, const Cell& fill)
{
	columns = newColumns > 0 ? newColumns : 0;
	rows = newRows > 0 ? newRows : 0;
	cells.assign((size_t)columns * rows, fill);
}
