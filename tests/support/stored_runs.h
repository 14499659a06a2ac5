#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "study/run_figure_store.h"

namespace linkwright::testing {

// Values by run, a list a column.
using RunColumns = std::vector<std::vector<std::optional<double>>>;

// A store of the columns given, each padded with none to the longest.
std::shared_ptr<const RunFigureStore> storeOf(const RunColumns& columns,
                                              RunStoreOptions options = {});

// Every column of a store, read back.
RunColumns columnsOf(const RunFigureStore& store);

}  // namespace linkwright::testing
