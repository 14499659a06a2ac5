#include "report/study_row_format.h"

#include <cstdio>

#include "engine/run_error.h"
#include "run/figure_catalogue.h"

namespace linkwright {

namespace {

constexpr const char* kStatisticSuffixes[] = {"_mean", "_sd", "_ci95_low", "_ci95_high"};

std::vector<std::optional<double>> statisticCells(const SampleStatistics& statistics) {
  const bool any = statistics.count > 0;
  return {any ? std::optional(statistics.mean) : std::nullopt, statistics.standardDeviation,
          statistics.intervalLow, statistics.intervalHigh};
}

}  // namespace

std::string stoppedText(const StudyRow& row) {
  if (!row.stop) return "";
  if (!row.stop->kind) return "error";
  return std::string(runErrorKindWords(*row.stop->kind));
}

std::string csvCell(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + '"';
}

StudyRowFormat::StudyRowFormat(StudyFormat format, const std::vector<StudyAxis>& axes)
    : format_(format) {
  for (const StudyAxis& axis : axes) axisNames_.emplace_back(axis.setting->name);
}

std::vector<std::string> StudyRowFormat::columns() const {
  std::vector<std::string> columns{"point"};
  columns.insert(columns.end(), axisNames_.begin(), axisNames_.end());
  columns.emplace_back("runs");
  columns.emplace_back("stopped");
  for (const FigureInfo& figure : figureCatalogue()) {
    for (const char* suffix : kStatisticSuffixes)
      columns.push_back(std::string(figure.key) + suffix);
  }
  return columns;
}

std::string StudyRowFormat::joined(const std::vector<std::string>& cells) const {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += format_ == StudyFormat::kCsv ? ',' : '\t';
    line += format_ == StudyFormat::kCsv ? csvCell(cells[i]) : cells[i];
  }
  return line;
}

std::string StudyRowFormat::headerLine() const {
  return format_ == StudyFormat::kJsonl ? std::string() : joined(columns());
}

std::string StudyRowFormat::rowLine(const StudyRow& row) const {
  std::vector<std::string> cells{std::to_string(row.point)};
  cells.insert(cells.end(), row.values.begin(), row.values.end());
  cells.push_back(std::to_string(row.runs));
  cells.push_back(stoppedText(row));
  const std::size_t stoppedColumn = cells.size() - 1;
  std::vector<bool> numeric(cells.size(), false);
  numeric[0] = true;
  numeric[cells.size() - 2] = true;
  for (const SampleStatistics& statistics : row.statistics) {
    for (const std::optional<double>& value : statisticCells(statistics)) {
      cells.push_back(value ? studyNumberText(*value) : std::string());
      numeric.push_back(true);
    }
  }
  if (format_ != StudyFormat::kJsonl) return joined(cells);
  const std::vector<std::string> names = columns();
  std::string line = "{";
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += ", ";
    line += jsonString(names[i]) + ": ";
    if (i == stoppedColumn && cells[i].empty()) {
      line += "null";
    } else if (!numeric[i]) {
      line += jsonString(cells[i]);
    } else {
      line += cells[i].empty() ? "null" : cells[i];
    }
  }
  return line + '}';
}

}  // namespace linkwright
