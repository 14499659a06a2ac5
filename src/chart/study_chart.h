#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "run/figure_condition.h"
#include "run/study_axis.h"
#include "run/study_row.h"

class QChart;

namespace linkwright {

// One point of a series: the mean and its 95 % interval, at x.
struct StudyChartPoint {
  double x = 0;
  double mean = 0;
  std::optional<double> low;
  std::optional<double> high;
};

struct StudyChartSeries {
  QString name;  // "codectype=G.729A", or the figure's name for one series
  std::vector<StudyChartPoint> points;
};

struct StudyReferenceLine {
  double value = 0;
  QString label;
};

// Everything a study figure shows, in plain values: the window can fill it
// from the same rows the command line prints.
struct StudyChartData {
  QString title;
  QString xLabel;
  QString yLabel;
  std::vector<QString> xCategories;  // the x values' texts where they are not numbers
  std::vector<StudyChartSeries> series;
  std::vector<StudyReferenceLine> references;
};

// What a study shows: a figure against the first swept setting, one series
// per value of the second, the rows of stopped or empty points left out.
// References: the threshold if given, else MOS 4.0 and 3.6 for a MOS figure.
StudyChartData studyChartData(const std::vector<StudyRow>& rows, const std::vector<StudyAxis>& axes,
                              const FigureInfo& figure, const std::string& pathDescription,
                              std::int64_t runs, const std::optional<FigureCondition>& threshold);

// A chart of the data: line series with markers, a vertical error bar per
// point (hidden from the legend), dashed reference lines, titled axes.
std::unique_ptr<QChart> buildStudyChart(const StudyChartData& data);

// Writes the chart as SVG or PNG by the file's ending, at `width` x `height`
// pixels, whole or not at all; false when the file cannot be written, with
// the reason in `reason` if given. Needs a QApplication.
bool saveStudyChart(QChart& chart, const QString& file, int width, int height,
                    std::string* reason = nullptr);

}  // namespace linkwright
