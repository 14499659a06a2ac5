/*
 * Turns a run's results into the twelve result texts, each in its own form, and passes them to
 * ResultFields in fill order. The decimal separator is given to every number formatter. The second
 * overload first computes the results through finishRun, then fills the fields, and returns the
 * results so the caller can use them.
 */
#include "output/result_texts.h"

#include <cmath>
#include <string>

#include "output/number_text.h"

namespace linkwright {

namespace {

constexpr std::string_view kNoValue = "n/a";

// The share of the run's packets, in percent, as "##.###" with "%".
std::string rateText(std::int64_t count, std::int64_t packets, char separator) {
  // A run with no packets shows "n/a" instead of dividing by zero.
  if (packets == 0) return std::string(kNoValue);
  // For example, 3 lost packets out of 1000 gives 0.3.
  const double percent = (100 * static_cast<double>(count)) / static_cast<double>(packets);
  return patternText(percent, "##.###", separator) + "%";
}

std::string jitterText(double jitterMs, char separator) {
  return patternText(jitterMs, "####.#", separator) + "mS";
}

// Tenths of a percent, halves up.
std::string fractionText(double fraction, char separator) {
  // For example, a fraction of 0.1234 gives floor(123.9) = 123, so the text is 12.3.
  return plainNumberText(std::floor(fraction * 1000 + 0.5) / 10, separator);
}

// Whole milliseconds, truncated.
std::string lengthText(double packets, Milliseconds interval, char separator) {
  // For example, a mean burst of 2.7 packets is converted to milliseconds with the run's interval,
  // and any part of a millisecond is dropped.
  return plainNumberText(std::floor(packetsToMs(packets, interval)), separator);
}

std::string rText(double r, char separator) {
  // Rounded half up, so 72.5 gives 73.
  return plainNumberText(std::floor(r + 0.5), separator);
}

// A whole MOS keeps one decimal so that it reads as a score; that ".0" is
// always written with a point.
std::string mosText(double mos, char separator) {
  // The score is rounded half up to one decimal, so 3.96 gives 4.
  std::string text = plainNumberText(std::floor(mos * 10 + 0.5) / 10, separator);
  // Text of a single character is a whole score; for example "4" becomes "4.0".
  if (text.size() == 1) text += ".0";
  return text;
}

}  // namespace

void fillResultFields(const RunResults& run, ResultFields& fields, char decimalSeparator) {
  const char sep = decimalSeparator;
  const PacketCounters& counters = run.counters;
  const std::int64_t packets = counters.packets();

  // No received packet leaves the mean jitter without a value.
  fields.setText(ResultField::JitterLevel, run.jitterSamples == 0
                                               ? std::string(kNoValue)
                                               : jitterText(run.meanJitterMs, sep));
  fields.setText(ResultField::LossRate, rateText(counters.lostCount, packets, sep));
  fields.setText(ResultField::DiscardRate, rateText(counters.discardedCount, packets, sep));
  // Unlike the mean jitter, the peak is always written, with no "n/a" case.
  fields.setText(ResultField::PeakJitter, jitterText(run.peakJitterMs, sep));

  const LossRunResult& runs = run.lossRuns;
  const Milliseconds interval = run.packetInterval;
  fields.setText(ResultField::BurstLossRate, fractionText(runs.burstLossFraction, sep));
  fields.setText(ResultField::BurstLength, lengthText(runs.burstLengthPackets, interval, sep));
  fields.setText(ResultField::GapLossRate, fractionText(runs.gapLossFraction, sep));
  fields.setText(ResultField::GapLength, lengthText(runs.gapLengthPackets, interval, sep));

  const CallQualityScores& scores = run.scores;
  fields.setText(ResultField::RLQvalue, rText(scores.rLq, sep));
  fields.setText(ResultField::RCQvalue, rText(scores.rCq, sep));
  fields.setText(ResultField::MOSLQvalue, mosText(scores.mosLq, sep));
  fields.setText(ResultField::MOSCQvalue, mosText(scores.mosCq, sep));
}

RunResults fillResultFields(const JitterBufferEmulator& jitterBuffer,
                            const PacketCounters& counters, LossRunCounters& lossRuns,
                            const CallQualityModel& quality, const RunParameters& parameters,
                            ResultFields& fields, char decimalSeparator) {
  // The run's figures are computed from the emulator, the counters, the loss runs and the quality
  // model before any field is written.
  RunResults run = finishRun(jitterBuffer, counters, lossRuns, quality, parameters);
  fillResultFields(run, fields, decimalSeparator);
  return run;
}

}  // namespace linkwright
