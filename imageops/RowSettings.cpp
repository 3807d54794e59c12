/*
 * Keeps the edit records matched to list rows by position alone, so each insertion or removal in
 * the list must be repeated here.
 */
#include "imageops/RowSettings.h"

#include <algorithm>
#include <stdexcept>

namespace pixolt {

void RowSettingsTable::SizeRowSettings(int rowCount) {
    records_.resize(static_cast<size_t>(std::max(rowCount, 0)));
}

void RowSettingsTable::RemoveRowSettings(int row) {
    if (row < 0 || row >= Count()) return;
    records_.erase(records_.begin() + row);
}

void RowSettingsTable::RemoveRowSettings(std::vector<int> rows) {
    // From the last position to the first, so that each removal leaves the
    // positions still to be removed where they were.
    std::sort(rows.begin(), rows.end());
    // With {2, 2}, the second removal would delete the record that was at 3.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        RemoveRowSettings(*it);
}

void RowSettingsTable::InsertRowSettings(int row, int count) {
    if (row < 0 || row > Count() || count <= 0) return;
    records_.insert(records_.begin() + row, static_cast<size_t>(count), RowSettings{});
}

RowSettings RowSettingsTable::At(int row) const {
    if (row < 0 || row >= Count()) return {};
    return records_[static_cast<size_t>(row)];
}

RowSettings& RowSettingsTable::Ref(int row) {
    if (row < 0) throw std::out_of_range("row");
    // Growing may reallocate the vector, so references returned earlier must not be used after a
    // call that changes the table's length.
    if (row >= Count()) SizeRowSettings(row + 1);
    return records_[static_cast<size_t>(row)];
}

} // namespace pixolt
