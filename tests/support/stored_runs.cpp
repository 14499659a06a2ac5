/*
 * Builds a run-figure store from per-column value lists and reads one back column by column, so
 * tests can state a store's contents as plain columns.
 */
#include "support/stored_runs.h"

#include <algorithm>

namespace linkwright::testing {

std::shared_ptr<const RunFigureStore> storeOf(const RunColumns& columns, RunStoreOptions options) {
  auto store = std::make_shared<RunFigureStore>(columns.size(), options);
  std::size_t runs = 0;
  // Records to append are as many as the longest column holds: columns of 3 and 5 values give 5
  // records, the shorter padded with none.
  for (const auto& column : columns) runs = std::max(runs, column.size());
  std::vector<std::optional<double>> record(columns.size());
  for (std::size_t run = 0; run < runs; ++run) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
      record[c] = run < columns[c].size() ? columns[c][run] : std::nullopt;
    }
    store->append(record);
  }
  return store;
}

RunColumns columnsOf(const RunFigureStore& store) {
  RunColumns columns(store.columns());
  for (auto reader = store.reader(); reader.next();) {
    for (std::size_t c = 0; c < columns.size(); ++c) columns[c].push_back(reader.value(c));
  }
  return columns;
}

}  // namespace linkwright::testing
