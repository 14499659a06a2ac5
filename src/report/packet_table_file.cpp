/*
 * Streams one CSV row per observed packet into a fixed heap buffer and writes it out to a
 * FileReplacement each time it passes 64 KiB. runStarts must come before a run's packets because
 * the delay parts are split with that run's parameters. setRun sets the run number used in the
 * first column. close flushes and commits. Every file error goes through fail, which discards the
 * partial table and throws.
 */
#include "report/packet_table_file.h"

#include <charconv>
#include <cstring>
#include <utility>

#include "engine/run_error.h"
#include "metrics/delay_budget.h"
#include "base/file_writing.h"
#include "base/shortest_number_text.h"

namespace linkwright {

namespace {

// Written out once this much is buffered; a row is far shorter than the rest.
constexpr std::size_t kFlushBytes = std::size_t{64} * 1024;
// Rows are written without bounds checks. The extra 1024 bytes leave room for one more row when
// the buffer sits just below the flush mark.
constexpr std::size_t kBufferBytes = kFlushBytes + 1024;

std::string_view fateWord(PacketFate fate) {
  switch (fate) {
    case PacketFate::kPlayed:
      return "played";
    case PacketFate::kDiscarded:
      return "discarded";
    case PacketFate::kLost:
      return "lost";
  }
  // Any value outside the enum gives an empty word.
  return {};
}

// The first stage on the path that lost the packet, or the jitter buffer's
// reason for discarding it; empty for a played packet.
std::string_view lossStageWord(const PacketOutcome& packet) {
  if (packet.lossStages != 0) {
    // A loss on the path comes before any discard reason; the stage word is the first loss stage's
    // key.
    return kLossStageTable[static_cast<std::size_t>(firstLossStage(packet.lossStages))].key;
  }
  switch (packet.discardReason) {
    case DiscardReason::kEarly:
      return "jitterBufferEarly";
    case DiscardReason::kLate:
      return "jitterBufferLate";
    case DiscardReason::kNone:
      break;
  }
  return {};
}

}  // namespace

PacketTableFile::PacketTableFile(std::string path)
    : path_(std::move(path)), file_(path_), buffer_(std::make_unique<char[]>(kBufferBytes)) {
  // A failed open throws before the header is buffered.
  if (const int error = file_.open(); error != 0) fail(error);

  // The header columns follow the order in which observe writes a row: the delay parts in table
  // order, then the totals, runningR and lossStage.
  append("run,index,fate");
  for (const DelayPartInfo& part : kDelayPartTable) {
    append(",");
    append(part.key);
    append("Ms");
  }
  append(",mouthToEarMs,networkDelayMs,runningR,lossStage\n");
}

PacketTableFile::~PacketTableFile() = default;

void PacketTableFile::observe(const PacketOutcome& packet, double runningR) {
  char* out = buffer_.get() + buffered_;
  // Each integer gets up to 24 characters of room, enough for any 64-bit value with its sign.
  out = std::to_chars(out, out + 24, run_).ptr;
  *out++ = ',';
  out = std::to_chars(out, out + 24, packet.index).ptr;
  *out++ = ',';
  const std::string_view fate = fateWord(packet.fate);
  std::memcpy(out, fate.data(), fate.size());
  // memcpy does not move out, so buffered_ is set past the fate word directly.
  buffered_ = static_cast<std::size_t>(out - buffer_.get()) + fate.size();

  if (packet.lost()) {
    // A lost packet has no delays: one empty cell for each delay part, plus mouthToEarMs and
    // networkDelayMs.
    append(",,,,,,,,,,,,,,");
  } else {
    for (const double part : delayPartsOf(packet, parameters_)) appendNumber(part);
    appendNumber(packet.loggedDelay);
    appendNumber(packet.networkDelay);
  }
  // runningR is written for every packet, lost ones included.
  appendNumber(runningR);
  append(",");
  append(lossStageWord(packet));
  append("\n");
  // The flush check runs only after a whole row, which keeps buffered_ under kFlushBytes at the
  // start of each row.
  if (buffered_ >= kFlushBytes) flush();
}

void PacketTableFile::close() {
  // Does nothing once the file is no longer open, so a second close is harmless.
  if (!file_.isOpen()) return;
  flush();
  if (const int error = file_.commit(); error != 0) fail(error);
}

void PacketTableFile::append(std::string_view text) {
  // An empty view may have no data pointer, which memcpy must not be given.
  if (text.empty()) return;
  std::memcpy(buffer_.get() + buffered_, text.data(), text.size());
  buffered_ += text.size();
}

void PacketTableFile::appendNumber(double value) {
  // Each number writes its own leading comma, making it a new cell.
  buffer_[buffered_++] = ',';
  buffered_ += writeShortestNumber(buffer_.get() + buffered_, value);
}

void PacketTableFile::flush() {
  const int error = file_.write(std::string_view(buffer_.get(), buffered_));
  if (error != 0) fail(error);
  // Reset only after a successful write; on failure, fail has already reset it and thrown.
  buffered_ = 0;
}

void PacketTableFile::fail(int errorNumber) {
  // The buffer is emptied and the partial table discarded before throwing, so the target file
  // keeps its earlier contents.
  buffered_ = 0;
  file_.discard();
  throw RunError(RunErrorKind::kFileError, "", path_, fileErrorReason(errorNumber));
}

}  // namespace linkwright
