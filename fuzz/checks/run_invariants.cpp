/*
 * Runs one simulated call into in-memory versions of the packet log, the two plot canvases and the
 * result fields. It then checks either that a stopped run ended with a RunError naming its
 * setting, or that a finished run's counts, log flags, planning loss budget and field texts agree.
 * MemoryLog and MemoryFields only record what the run writes, and checkRunInvariants reads them
 * after runSimulation returns. The first failing check's message is returned, and the optional
 * fingerprint receives either the counts and texts or the error message.
 */
#include "checks/run_invariants.h"

#include <array>
#include <cstddef>
#include <regex>
#include <string_view>
#include <vector>

#include "engine/run_error.h"
#include "output/canvas_geometry.h"
#include "output/null_canvas.h"
#include "output/plot_call_length.h"
#include "run/figure_catalogue.h"
#include "run/run_simulation.h"

namespace linkwright::fuzz {

namespace {

class MemoryLog final : public PacketLog {
 public:
  // Clearing the flags means a log created again holds only the lines written after the latest
  // create.
  void create() override {
    created = true;
    flags.clear();
  }
  // Only the flag is kept, because the checks compare flags with counts and never look at times.
  void writePacket(double, std::string_view flag) override { flags.emplace_back(flag); }
  void close() override { closed = true; }

  bool created = false;
  bool closed = false;
  std::vector<std::string> flags;
};

class MemoryFields final : public ResultFields {
 public:
  // Stores the text at the field's index. The calls count includes repeated sets and is compared
  // later with the number of fields.
  void setText(ResultField field, std::string_view text) override {
    texts[static_cast<std::size_t>(field)] = std::string(text);
    ++calls;
  }
  std::array<std::string, kResultFieldCount> texts;
  int calls = 0;
};

// The form of each field's text, in fill order.
const std::array<std::regex, kResultFieldCount>& fieldForms() {
  // A function-local static, so the patterns are compiled once and reused by every later check.
  static const std::array<std::regex, kResultFieldCount> forms = [] {
    std::array<std::regex, kResultFieldCount> made;
    for (std::size_t i = 0; i < kResultFieldCount; ++i) {
      made[i] = std::regex(std::string(fieldFigures()[i].textForm));
    }
    return made;
  }();
  return forms;
}

std::string checkFields(const MemoryFields& fields) {
  if (fields.calls != static_cast<int>(kResultFieldCount)) return "not every field was set once";
  for (std::size_t i = 0; i < kResultFieldCount; ++i) {
    if (!std::regex_match(fields.texts[i], fieldForms()[i])) {
      return std::string(fieldFigures()[i].key) + " has an ill-formed text: " + fields.texts[i];
    }
  }
  // These texts are converted only after every text has matched its form above.
  for (const ResultField field : {ResultField::RLQvalue, ResultField::RCQvalue}) {
    const int r = std::stoi(fields.texts[static_cast<std::size_t>(field)]);
    if (r < 0 || r > 100) return "an R value lies outside 0 to 100";
  }
  for (const ResultField field : {ResultField::MOSLQvalue, ResultField::MOSCQvalue}) {
    const double mos = std::stod(fields.texts[static_cast<std::size_t>(field)]);
    if (mos < 0.9 || mos > 4.3) return "a MOS value lies outside 0.9 to 4.3";
  }
  for (const ResultField field : {ResultField::BurstLossRate, ResultField::GapLossRate}) {
    const double percent = std::stod(fields.texts[static_cast<std::size_t>(field)]);
    if (percent < 0 || percent > 100) return "a loss-run percentage lies outside 0 to 100";
  }
  return {};
}

// Every lost packet has a first stage, and is counted at each stage that lost it.
std::string checkPlanningFigures(const RunSummary& summary) {
  // checkRunInvariants always asks for planning figures, so a missing block is a failure.
  if (!summary.planning) return "no planning figures although asked for";
  const PacketCounters& c = summary.results.counters;
  if (!summary.planning->loss) return "no loss budget for a run";
  const LossBudget& loss = *summary.planning->loss;
  if (loss.packets != summary.packets || loss.lostPackets != c.lostCount) {
    return "the loss budget's counts differ from the run's";
  }
  // Example: 5 lost packets, 3 first lost at one stage and 2 at another, give firstSum 5. A packet
  // lost at two stages adds to both stages' everyStage but to only one firstStage.
  std::int64_t firstSum = 0;
  for (std::size_t i = 0; i < kLossStageCount; ++i) {
    firstSum += loss.firstStage[i];
    if (loss.everyStage[i] < loss.firstStage[i]) return "a stage lost fewer than it lost first";
    if (loss.everyStage[i] > loss.lostPackets) return "a stage lost more than were lost";
  }
  if (firstSum != c.lostCount) return "the first stages do not add up to the lost packets";
  if (loss.discardedEarly + loss.discardedLate != c.discardedCount) {
    return "the discard reasons do not add up to the discarded packets";
  }
  // A standard rating must be present exactly when at least one packet played.
  if (summary.planning->standard.has_value() != (c.playedCount > 0)) {
    return "a standard rating without played packets, or none with them";
  }
  return {};
}

}  // namespace

std::string checkRunInvariants(const Scenario& scenario, float plotWidthTwips, DrawSource& random,
                               std::string* fingerprint) {
  MemoryLog log;
  // The canvases carry only sizes, and the plot width also sets the call length through
  // callLengthAcross.
  NullCanvas delay(plotWidthTwips, kDelayCanvasHeightTwips);
  NullCanvas quality(plotWidthTwips, kQualityCanvasHeightTwips);
  MemoryFields fields;
  RunOutputs outputs{log, delay, quality, fields};
  outputs.planningFigures = true;
  RunSummary summary;
  try {
    summary =
        runSimulation(scenario, callLengthAcross(plotWidthTwips, scenario.zoom), random, outputs);
  } catch (const RunError& error) {
    // The fingerprint is filled before the error checks, so a caller comparing two runs sees the
    // message even when a check fails.
    if (fingerprint) *fingerprint = error.what();
    // The log is kept in memory and no file is given to the run, so a file error is not an
    // acceptable stop.
    if (error.kind() == RunErrorKind::kFileError) return "a file error without a file";
    if (error.controlName().empty()) return "a run error that names no setting";
    if (std::string_view(error.what()).find(error.controlName()) == std::string_view::npos) {
      return "a run error whose message does not name its setting";
    }
    if (log.created && !log.closed) return "a stopped run left its log open";
    return {};
  }

  // Counts come first, then each field text after a tab, so two fingerprints match only when all
  // counts and texts agree.
  if (fingerprint) {
    *fingerprint = std::to_string(summary.results.counters.lostCount) + " " +
                   std::to_string(summary.results.counters.discardedCount) + " " +
                   std::to_string(summary.results.counters.playedCount);
    for (const std::string& text : fields.texts) *fingerprint += "\t" + text;
  }
  if (!log.closed) return "the log was not closed";
  const PacketCounters& c = summary.results.counters;
  if (c.lostCount < 0 || c.discardedCount < 0 || c.playedCount < 0) return "a negative count";
  // Every packet ends exactly one way. For example, 100 packets with 4 lost and 6 discarded must
  // have 90 played.
  if (c.lostCount + c.discardedCount + c.playedCount != summary.packets) {
    return "lost + discarded + played differs from the packets";
  }
  if (static_cast<std::int64_t>(log.flags.size()) != summary.packets) {
    return "the log does not have one line per packet";
  }
  std::int64_t lostFlags = 0;
  std::int64_t discardedFlags = 0;
  // Only L and D are counted here. Given one line per packet and the sums above, the empty flags
  // number exactly the played packets.
  for (const std::string& flag : log.flags) {
    if (flag == "L") {
      ++lostFlags;
    } else if (flag == "D") {
      ++discardedFlags;
    } else if (!flag.empty()) {
      return "a log flag other than L, D or none";
    }
  }
  if (lostFlags != c.lostCount || discardedFlags != c.discardedCount) {
    return "the log's flags disagree with the counts";
  }
  // The planning budget is checked before the field texts, so a budget mismatch is the one
  // reported.
  if (std::string problem = checkPlanningFigures(summary); !problem.empty()) return problem;
  return checkFields(fields);
}

}  // namespace linkwright::fuzz
