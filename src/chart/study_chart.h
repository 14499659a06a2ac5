#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "study/figure_condition.h"
#include "study/study_axis.h"
#include "study/study_row.h"
#include "study/threshold_search.h"

class QChart;

namespace linkwright {

// One point of a series: the mean and its 95 % interval, at x (a category's
// index where the x axis has categories).
struct StudyChartPoint {
  double x = 0;
  double mean = 0;
  std::optional<double> low;
  std::optional<double> high;
};

struct StudyChartSeries {
  QString name;  // "Core loss 2 %", "G.729A", or the figure's label for one series
  std::vector<StudyChartPoint> points;
};

// A horizontal line at a figure's value, e.g. MOS 3.6 or 150 ms.
struct StudyReferenceLine {
  double value = 0;
  QString label;
  bool alwaysInView = false;  // a threshold the figure is about; others only when near the data
};

// A vertical line at a value of x, e.g. the calls the links carry.
struct StudyVerticalLine {
  double x = 0;
  QString label;
};

// One marked point, e.g. where a search found its crossing.
struct StudyChartMark {
  double x = 0;
  double y = 0;
  QString label;
};

// A shaded stretch of x, e.g. the bracket a crossing is sure to lie in.
struct StudyChartBand {
  double low = 0;
  double high = 0;
  QString label;
};

// Everything a study figure shows, in plain values: the window can fill it
// from the same rows the command line prints.
struct StudyChartData {
  QString title;
  QString caption;  // how to read the points and bars: runs, seed, interval
  QString xLabel;
  QString yLabel;
  // Set where x is a list of entries: the points sit at their index, side by
  // side per series, with no line between entries.
  std::vector<QString> xCategories;
  // Where x is a list of quantities with words among them ("None", 20 ms,
  // 50 ms): the quantities lie on the number axis, each word at the left of
  // it, one scale step apart, labelled, its points not joined to the line.
  struct SideCategory {
    double x = 0;
    QString name;
  };
  std::vector<SideCategory> xSideCategories;
  std::vector<StudyChartSeries> series;
  std::vector<StudyReferenceLine> references;
  std::vector<StudyVerticalLine> verticals;
  std::optional<StudyChartMark> mark;
  std::optional<StudyChartBand> band;
};

// What made the study, for the title and the caption.
struct StudyChartContext {
  std::string pathDescription;        // the settings that differ, see studyPathDescription
  std::int64_t runs = 0;              // a point
  std::optional<std::uint32_t> seed;  // none: the generator's default state
  // Drawn instead of the figure's own reference lines.
  std::optional<FigureCondition> threshold;
  // Instead of the one made of the runs and seed (a capture's streams are
  // not drawn runs).
  std::optional<std::string> caption{};
  // With the calls on x: the most the access links carry within their free
  // rates (studyCallLimit), drawn as a vertical line.
  std::optional<std::int64_t> callLimit{};
};

// What a sweep shows: a figure against the first swept setting, one series
// per value of the second, the rows of stopped or empty points left out.
// References: the threshold if given, else MOS 4.0 and 3.6 for a MOS figure,
// 150 and 400 ms for a one-way delay.
StudyChartData studyChartData(const std::vector<StudyRow>& rows, const std::vector<StudyAxis>& axes,
                              const FigureInfo& figure, const StudyChartContext& context);

// What a search shows: the condition's figure at every tested value, the
// threshold, the crossing and the bracket it is sure to lie in.
StudyChartData searchChartData(const SearchResult& result, const SearchRange& range,
                               const FigureCondition& condition, const StudyChartContext& context);

// How a chart is drawn: text size in pixels, 0 for the application's font
// (a chart on screen); a saved figure wants its text sized to the image.
struct StudyChartLook {
  int textPixels = 0;
};

// The text size that reads well in a saved figure of that height.
int studyChartTextPixels(int heightPixels);

// A chart of the data: means with interval bars, joined by lines when x is a
// number, dashed reference lines, the caption and a legend that wraps to the
// chart's width below the plot.
std::unique_ptr<QChart> buildStudyChart(const StudyChartData& data,
                                        const StudyChartLook& look = {});

// The texts of the chart's legend, in order, and its caption: what a reader
// sees beside the plot.
QStringList studyChartLegendTexts(const QChart& chart);
QString studyChartCaption(const QChart& chart);
// The chart's title as it reads, on one line, however it is broken or shrunk
// to fit the chart's width.
QString studyChartTitle(const QChart& chart);

// Writes the chart as SVG or PNG by the file's ending, at `width` x `height`
// pixels, whole or not at all; false when the file cannot be written, with
// the reason in `reason` if given. Needs a QApplication.
bool saveStudyChart(QChart& chart, const QString& file, int width, int height,
                    std::string* reason = nullptr);

// An SVG's font families, each followed by a generic family so that any
// viewer finds a font: font-family="DejaVu Sans" becomes
// font-family="DejaVu Sans, sans-serif".
QByteArray withGenericFontFamilies(const QByteArray& svg);

// Tick values 1, 2, 2.5 or 5 times a power of ten apart, from `low` to
// `high` widened to whole steps, about `targetSteps` of them.
struct NiceScale {
  double low = 0;
  double high = 1;
  double step = 1;
  int decimals = 0;  // for the tick labels
};
NiceScale niceScale(double low, double high, int targetSteps = 6);

}  // namespace linkwright
