/*
 * Rates the RTP streams of a capture for --rate. It does this either once, writing one row per
 * stream as a table, JSON lines or a summary, or over a --sweep of jitterbuff and codectype as a
 * study. checkRateCommand refuses option mixes before anything runs. runRateCommand reads the
 * capture and hands the streams to rateStreams, which walks them in call order and either prepares
 * them all for sweepStreams or rates each one as it goes. Warnings and notes are then printed on
 * standard error.
 */
#include "rate_command.h"

#include <algorithm>
#include <iostream>
#include <optional>

#include "base/file_digest.h"
#include "base/file_writing.h"
#include "decimal_separator.h"
#include "engine/run_error.h"
#include "output/result_texts.h"
#include "report/breakdown_report.h"
#include "report/capture_file_rating.h"
#include "report/capture_rating_format.h"
#include "report/jitter_buffer_note.h"
#include "report/packet_table_file.h"
#include "report/run_line_format.h"
#include "report/summary_table.h"
#include "run/packet_observer_pair.h"
#include "scenario/catalogue.h"
#include "scenario/scenario_file.h"
#include "scenario/settings_layer.h"
#include "study/study_axis.h"
#include "study_command.h"
#include "usage_error.h"

namespace linkwright {

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;

void report(const std::string& message) {
  std::cerr << "linkwright-cli: " << message << '\n';
}

const CatalogueEntry& selectedEntry(const ListSetting& setting, Catalogue catalogue,
                                    const char* controlName) {
  // A setting with no selection, or one past the catalogue's end, throws kInvalidIndex naming the
  // control and the setting's text.
  if (!setting.selected || *setting.selected >= catalogue.size()) {
    throw RunError(RunErrorKind::kInvalidIndex, controlName, setting.text);
  }
  return catalogue[*setting.selected];
}

// Whether the settings name a codec; without one the payload type chooses.
bool codecGiven(const CommandLineOptions& options) {
  for (const std::string& assignment : options.assignments) {
    // Any assignment naming codectype counts, whatever its value; the scenario file is read only
    // when no assignment names it.
    if (parseSettingAssignment(assignment).info->name == "codectype") return true;
  }
  return options.scenarioFile && readScenarioFile(*options.scenarioFile).mentions("codectype");
}

CaptureRatingOptions ratingOf(const Scenario& scenario, const CommandLineOptions& options,
                              bool withCodec) {
  CaptureRatingOptions rating;
  rating.jitterBufferMs =
      selectedEntry(scenario.jitterBuffer, kJitterBufferSizes, "jitterbuff").value;
  // codecId keeps its default when no codec applies.
  if (withCodec) rating.codecId = selectedEntry(scenario.codec, kCodecs, "codectype").value;
  // Without --base-delay the delay is 0 ms.
  rating.baseDelayMs = options.baseDelayMs.value_or(0);
  return rating;
}

bool isRateAxis(const StudyAxis& axis) {
  return axis.setting->name == "jitterbuff" || axis.setting->name == "codectype";
}

bool sweepsCodec(const std::vector<StudyAxis>& axes) {
  return std::any_of(axes.begin(), axes.end(),
                     [](const StudyAxis& axis) { return axis.setting->name == "codectype"; });
}

// The capture as a manifest names it, so that outputs of different captures
// are never taken for one study.
StudyManifestCapture manifestCapture(const std::string& path) {
  const std::variant<FileDigest, int> digest = fileDigest(path);
  if (const int* error = std::get_if<int>(&digest)) {
    throw CaptureError(path + ": cannot be read again for its digest: " + fileErrorReason(*error));
  }
  const FileDigest& read = std::get<FileDigest>(digest);
  return StudyManifestCapture{path, read.bytes, read.text};
}

// A capture's sweep is a study whose points rate every stream at the
// point's buffer and codec, each stream standing for one run, in call order
// at every point, so that --best pairs each stream with itself.
int sweepStreams(std::vector<PreparedCaptureStream> streams, const Scenario& scenario,
                 const CommandLineOptions& options, StandardOutput& out) {
  // A swept codec puts a codec in every rating even when no setting names one.
  const bool withCodec = codecGiven(options) || sweepsCodec(options.study->axes);
  CaptureStudy study;
  study.streams = streams.size();
  study.capture = manifestCapture(*options.rateFile);
  // This is called once per point and rates every stream again. An unrated stream still adds a
  // run, as nullptr, so each point has exactly streams runs and stream k is run k everywhere. It
  // captures streams by reference, which outlives runStudyCommand here.
  study.evaluator = [&](const Scenario& point, const StudyRunSink& addRun) {
    CaptureRatingOptions rating = ratingOf(point, options, withCodec);
    rating.delayFigures = true;  // for the mouth-to-ear figures
    for (const PreparedCaptureStream& stream : streams) {
      const RatedStream rated = rateCaptureStream(stream, rating);
      addRun(rated.notRated ? nullptr : &rated.summary);
    }
  };
  const int status = runStudyCommand(scenario, options, out, &study);
  // On standard error, so the rows stay one table; --best says it itself.
  if (reachesNoJitterBuffer(options.study->axes) && options.study->best == nullptr) {
    report("note: " + std::string(kNoJitterBufferNote));
  }
  return status;
}

int rateStreams(CaptureContents& contents, const Scenario& scenario,
                const CommandLineOptions& options, StandardOutput& out,
                std::vector<std::string>& warnings) {
  const char separator = environmentDecimalSeparator();
  const bool withCodec = codecGiven(options);
  const CaptureMediaContext context = captureMediaContext(contents, options.payloadTypes);
  std::vector<CaptureStreamId> ids;
  for (const CaptureStream& stream : contents.streams) ids.push_back(stream.id);
  // order holds indices into contents.streams in call order; each stream is moved out once, so
  // contents.streams is not used afterwards.
  const std::vector<std::size_t> order = callOrder(ids);
  if (options.study) {
    std::vector<PreparedCaptureStream> prepared;
    for (const std::size_t at : order) {
      // A sweep prepares every stream up front, since each point rates all of them again.
      prepared.push_back(prepareCaptureStream(std::move(contents.streams[at]), context));
      for (std::string& note :
           captureStreamNotes(captureStreamName(prepared.back().id), prepared.back().figures)) {
        warnings.push_back(std::move(note));
      }
    }
    return sweepStreams(std::move(prepared), scenario, options, out);
  }

  CaptureRatingOptions rating = ratingOf(scenario, options, withCodec);
  // The delay figures come from the arrivals, and the breakdown pools each
  // stream's packets as they are rated: no packet's delays are kept.
  rating.delayFigures = options.breakdown || options.format != OutputFormat::kTable;
  std::optional<PacketTableFile> packets;
  if (options.packetsFile) packets.emplace(*options.packetsFile);
  SummaryTable summary;
  BreakdownReport breakdown;
  std::optional<PacketObserverPair> both;
  // With both --packets and --breakdown, each packet goes to a pair that passes it on to both.
  if (packets && options.breakdown) both.emplace(*packets, breakdown.packets());
  PacketObserver* observer = both                ? static_cast<PacketObserver*>(&*both)
                             : packets           ? &*packets
                             : options.breakdown ? &breakdown.packets()
                                                 : nullptr;
  if (options.format == OutputFormat::kTable) out.writeLine(captureTableHeaderLine());
  // Streams are numbered from 1 in call order; this number is the run in the packets file and in
  // the JSON lines.
  long long number = 0;
  for (const std::size_t at : order) {
    ++number;
    const PreparedCaptureStream prepared =
        prepareCaptureStream(std::move(contents.streams[at]), context);
    // The run is set before rating, so every packet of this stream carries its number.
    if (packets) packets->setRun(number);
    const RatedStream rated = rateCaptureStream(prepared, rating, observer);
    for (std::string& note : captureStreamNotes(captureStreamName(rated.id), rated.capture)) {
      warnings.push_back(std::move(note));
    }
    FieldTexts fields;
    // An unrated stream's fields stay empty, while its row is still written.
    if (!rated.notRated) fillResultFields(rated.summary.results, fields, separator);
    if (rated.notRated) {
      warnings.push_back("stream " + captureStreamName(rated.id) +
                         " is not rated: " + *rated.notRated);
    }
    if (options.breakdown && !rated.notRated) breakdown.addRun(rated.summary);
    switch (options.format) {
      case OutputFormat::kTable:
        out.writeLine(captureTableLine(rated, fields, separator));
        break;
      case OutputFormat::kJson:
        out.writeLine(captureJsonLine(number, rated, fields));
        break;
      case OutputFormat::kSummary:
        // An unrated stream adds no run to the summary, but it still adds its sample for every
        // capture figure.
        if (!rated.notRated) summary.addRun(rated.summary);
        for (const CaptureFigure& figure : captureFigures()) {
          summary.addSample(figure.key, figure.unit, figure.value(rated));
        }
        break;
    }
  }
  // The packets file is closed before the summary and breakdown lines are written.
  if (packets) packets->close();
  if (options.format == OutputFormat::kSummary) {
    for (const std::string& line : summary.lines(separator, options.figures)) out.writeLine(line);
  }
  if (options.breakdown) {
    // A blank line separates the breakdown from the rows or summary above it.
    out.writeLine("");
    for (const std::string& line : breakdown.lines(separator)) out.writeLine(line);
  }
  return kSuccess;
}

}  // namespace

void checkRateCommand(const CommandLineOptions& options) {
  if (!options.rateFile) {
    // --pcap with a study is refused even when no capture is rated.
    if (options.pcapFile && options.study) {
      throw UsageError("--pcap writes plain runs, not a study");
    }
    return;
  }
  if (options.study) {
    if (options.study->kind != StudyKind::kSweep) {
      throw UsageError("a capture takes --sweep, not --compare or --find");
    }
    for (const StudyAxis& axis : options.study->axes) {
      if (!isRateAxis(axis)) {
        throw UsageError("--sweep over a capture takes jitterbuff and codectype, not " +
                         std::string(axis.setting->name));
      }
    }
    // These two write per-packet output for a single rating, and a sweep rates each stream many
    // times.
    if (options.packetsFile || options.breakdown) {
      throw UsageError("--packets and --breakdown go with --rate alone, not with --sweep");
    }
  }
}

int runRateCommand(const Scenario& scenario, const CommandLineOptions& options,
                   StandardOutput& out) {
  const std::string& path = *options.rateFile;
  CaptureReadOptions reading;
  reading.rtpPort = options.rtpPort;
  std::vector<std::string> notes;
  std::vector<std::string> warnings;
  int status = kSuccess;
  try {
    CaptureContents contents = readCapture(path, reading);
    // A capture without the streams reading asks for throws CaptureError here, which is reported
    // as a failure.
    requireCaptureStreams(path, contents, reading);
    notes = captureReadNotes(path, contents);
    warnings = captureReadWarnings(path, contents);
    status = rateStreams(contents, scenario, options, out, warnings);
  } catch (const CaptureError& error) {
    report(error.what());
    return kFailure;
  } catch (const RunError& error) {
    report(std::string(runErrorKindWords(error.kind())) + ": " + error.detail());
    return kFailure;
  }
  // Warnings leave the rating whole; a note says it is not.
  for (const std::string& warning : warnings) report(warning);
  for (const std::string& note : notes) report(note);
  // A failed read or rating returns above, before any warning is printed. Here any note makes the
  // exit kFailure even when rating succeeded.
  return notes.empty() ? status : kFailure;
}

}  // namespace linkwright
