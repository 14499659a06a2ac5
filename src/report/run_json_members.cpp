/*
 * Builds the JSON fragments that make up a run line. Numbers use the shortest text that reads back
 * as the same double, and non-finite values become null. Each function returns one complete
 * object, or "null" when its optional input is absent, so run_line_format can splice the results
 * in directly. Member names are written without escaping, so they must be plain keys.
 */
#include "report/run_json_members.h"

#include <cmath>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "run/figure_catalogue.h"
#include "base/shortest_number_text.h"

namespace linkwright {

namespace {

using Member = std::pair<std::string_view, double>;

// {"a": 1, "b": 2} from names that need no escaping.
std::string jsonObject(std::initializer_list<Member> members) {
  // The object starts as "{", so a size above 1 means a member is already written and needs a
  // separating comma.
  std::string object = "{";
  for (const auto& [name, value] : members) {
    if (object.size() > 1) object += ", ";
    object += '"';
    object += name;
    object += "\": ";
    // A non-finite member value becomes null rather than an invalid JSON token.
    object += jsonNumber(value);
  }
  return object + "}";
}

}  // namespace

std::string jsonNumber(double value) {
  // NaN and infinities have no JSON form.
  if (!std::isfinite(value)) return "null";
  return shortestNumberText(value);
}

std::string jsonFigures(const RunSummary& run) {
  std::string object = "{";
  for (const FigureInfo& info : figureCatalogue()) {
    // Catalogue figures without a JSON key are left out. A figure the run cannot give is written
    // as null, not dropped.
    if (info.jsonKey.empty()) continue;
    if (object.size() > 1) object += ", ";
    const std::optional<double> value = info.value(run);
    object += '"';
    object += info.jsonKey;
    object += "\": ";
    object += value ? jsonNumber(*value) : "null";
  }
  return object + "}";
}

std::string jsonDelay(const std::optional<DelayFigures>& delay) {
  if (!delay) return "null";
  const MouthToEarFigures& total = delay->mouthToEar;
  // The mouth-to-ear totals get mean, p50, p95 and max; each delay part below gets only mean and
  // p95.
  std::string object = "{\"mouthToEarMs\": " +
                       jsonObject({{"mean", total.meanMs},
                                   {"p50", total.p50Ms},
                                   {"p95", total.p95Ms},
                                   {"max", total.maxMs}}) +
                       ", \"parts\": {";
  // Parts are keyed by the delay part table's keys, in table order.
  for (std::size_t i = 0; i < kDelayPartCount; ++i) {
    if (i > 0) object += ", ";
    object += '"';
    object += kDelayPartTable[i].key;
    object += "\": ";
    object += jsonObject({{"mean", delay->parts[i].meanMs}, {"p95", delay->parts[i].p95Ms}});
  }
  // The G.114 verdict is written as a quoted word, not a number.
  object += "}, \"g114\": \"";
  object += g114Word(delay->g114);
  return object + "\"}";
}

std::string jsonRating(const RatingTerms& rating) {
  return jsonObject({{"base", rating.baseR},
                     {"codecIe", rating.codecIe},
                     {"lossImpairment", rating.lossImpairment},
                     {"rDelayMs", rating.rDelayMs},
                     {"delayImpairment", rating.delayImpairment},
                     {"rLq", rating.rLq},
                     {"rCq", rating.rCq}});
}

// An absent standard rating writes null in place of the whole object.
std::string jsonStandard(const std::optional<StandardRating>& standard) {
  if (!standard) return "null";
  return jsonObject({{"taMs", standard->taMs},
                     {"ppl", standard->ppl},
                     {"burstR", standard->burstR},
                     {"idte", standard->idte},
                     {"idle", standard->idle},
                     {"idd", standard->idd},
                     {"ieEff", standard->ieEff},
                     {"r", standard->r},
                     {"mos", standard->mos}});
}

std::string jsonLoss(const LossBudget& loss) {
  // Shared by the first-stage and every-stage counts so both are keyed in the same stage order.
  // Counts are integers and are never null.
  const auto stages = [](const std::array<std::int64_t, kLossStageCount>& counts) {
    std::string object = "{";
    for (std::size_t i = 0; i < kLossStageCount; ++i) {
      if (i > 0) object += ", ";
      object += '"';
      object += kLossStageTable[i].key;
      object += "\": ";
      object += std::to_string(counts[i]);
    }
    return object + "}";
  };
  // Early and late discards are nested under "discarded", apart from the lost count.
  return "{\"packets\": " + std::to_string(loss.packets) +
         ", \"lost\": " + std::to_string(loss.lostPackets) +
         ", \"firstStage\": " + stages(loss.firstStage) +
         ", \"everyStage\": " + stages(loss.everyStage) +
         ", \"discarded\": {\"early\": " + std::to_string(loss.discardedEarly) +
         ", \"late\": " + std::to_string(loss.discardedLate) + "}}";
}

}  // namespace linkwright
