// The round trip: a run written by --pcap's writer and rated back gives the
// run's own counts, and its discards, jitter and ratings, except where the
// file's nanosecond timestamps move a delay across a threshold. The packets
// lost before the first arrival and after the last come from the sender's
// RTCP reports in the file; the rating is told the run's fastest delay and
// its nominal delay, which no capture shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "capture/capture_file_writer.h"
#include "capture/capture_reader.h"
#include "engine/random_source.h"
#include "engine/run_error.h"
#include "metrics/standard_rating.h"
#include "output/canvas_geometry.h"
#include "output/field_texts.h"
#include "output/null_canvas.h"
#include "output/packet_log.h"
#include "output/plot_call_length.h"
#include "output/result_texts.h"
#include "run/capture_rating.h"
#include "run/packet_observer_pair.h"
#include "scenario/catalogue.h"
#include "scenario/setting_registry.h"
#include "scenario/settings_layer.h"
#include "support/recording_packet_observer.h"
#include "support/scenario_by_name.h"

namespace linkwright {
namespace {

namespace fs = std::filesystem;

// How the runs of a set of scenarios came back.
struct Tally {
  int runs = 0;           // runs that ended and were written
  int stopped = 0;        // runs the settings stopped; nothing to compare
  int emptyRuns = 0;      // every packet lost: no stream in the file
  int edgeLosses = 0;     // lost packets before the first or after the last arrival
  int fatesMoved = 0;     // a packet played in one and discarded in the other
  int figuresDiffer = 0;  // a field text differs where every fate is the same
};

std::ostream& operator<<(std::ostream& out, const Tally& t) {
  return out << t.runs << " runs (" << t.stopped << " stopped, " << t.emptyRuns
             << " with no packet): " << t.edgeLosses << " with losses at their edges, "
             << t.fatesMoved << " with a packet's fate moved by the timestamps' rounding, "
             << t.figuresDiffer << " with a field text differing where every fate is the same";
}

int codecIdOf(const Scenario& scenario) {
  return scenario.codec.selected ? kCodecs[*scenario.codec.selected].value : 0;
}

// Runs `runs` runs of the scenario on `random`, writes them to one capture
// (as `wire` travels, when given: the scenario's codec else), rates each
// stream back with the run's own buffer, codec, fastest delay and nominal
// delay and the media the capture's SDP describes, and compares.
void roundTrip(const Scenario& scenario, RandomSource& random, int runs, float plotWidth,
               const fs::path& file, Tally& tally, const CodecRow* wire = nullptr) {
  std::vector<testing::RecordingPacketObserver> recorded;
  std::vector<FieldTexts> runFields;
  std::vector<RunSummary> runSummaries;
  {
    CaptureFileWriter writer(file.string(), wire != nullptr ? *wire : *selectedCodecRow(scenario));
    for (int run = 1; run <= runs; ++run) {
      testing::RecordingPacketObserver observer;
      PacketObserverPair pair(observer, writer);
      writer.setRun(run);
      NullPacketLog log;
      NullCanvas delay(plotWidth, kDelayCanvasHeightTwips);
      NullCanvas quality(plotWidth, kQualityCanvasHeightTwips);
      FieldTexts fields;
      RunOutputs outputs{log, delay, quality, fields, '.', &pair};
      outputs.planningFigures = true;
      try {
        runSummaries.push_back(
            runSimulation(scenario, callLengthAcross(plotWidth, scenario.zoom), random, outputs));
      } catch (const RunError&) {
        ++tally.stopped;
        return;
      }
      recorded.push_back(std::move(observer));
      runFields.push_back(fields);
    }
    writer.commit();
  }
  // By its port: a run with one packet that arrived makes no steady stream.
  CaptureReadOptions reading;
  reading.rtpPort = CaptureFileWriter::kReceiverPort;
  CaptureContents contents = readCapture(file.string(), reading);
  ASSERT_FALSE(contents.truncation);

  std::size_t streamIndex = 0;
  for (std::size_t run = 0; run < recorded.size(); ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    ++tally.runs;
    const std::vector<PacketOutcome>& packets = recorded[run].packets;
    const RunParameters& p = recorded[run].runs.at(0);
    const auto arrived = [](const PacketOutcome& packet) { return !packet.lost(); };
    const auto first = std::find_if(packets.begin(), packets.end(), arrived);
    if (first == packets.end()) {
      ++tally.emptyRuns;
      continue;
    }
    const auto last = std::find_if(packets.rbegin(), packets.rend(), arrived).base() - 1;
    ASSERT_LT(streamIndex, contents.streams.size())
        << contents.packets << " packets read, " << contents.udpPackets << " UDP, run of "
        << packets.size() << ", first arrival " << first->index << " delay " << first->networkDelay;
    CaptureStream& stream = contents.streams[streamIndex++];
    EXPECT_EQ(stream.id.ssrc, CaptureFileWriter::kFirstSsrc + run);

    double fastest = first->networkDelay;
    std::int64_t received = 0;
    std::int64_t lostWithin = 0;
    for (auto packet = first; packet <= last; ++packet) {
      if (packet->lost()) {
        ++lostWithin;
      } else {
        ++received;
        fastest = std::min(fastest, packet->networkDelay);
      }
    }
    // The run's own endpoint.
    CaptureRatingOptions options;
    options.jitterBufferMs = p.bufferSize;
    options.codecId = codecIdOf(scenario);
    options.baseDelayMs = fastest;
    options.nominalDelayMs = p.nominalDelay;
    if (first != packets.begin() || last != packets.end() - 1) ++tally.edgeLosses;
    const PreparedCaptureStream prepared =
        prepareCaptureStream(std::move(stream), CaptureMediaContext{contents.sdp, {}});
    testing::RecordingPacketObserver rated;
    const RatedStream result = rateCaptureStream(prepared, options, &rated);

    // What the capture shows is exact, the sender's reports giving the edges.
    const std::int64_t lostBefore = first->index - 1;
    const std::int64_t lostAfter = static_cast<std::int64_t>(packets.size()) - last->index;
    EXPECT_EQ(result.capture.received, received);
    EXPECT_EQ(result.capture.lostBefore, lostBefore);
    EXPECT_EQ(result.capture.lostAfter, lostAfter);
    EXPECT_EQ(result.capture.lost, lostBefore + lostWithin + lostAfter);
    EXPECT_EQ(result.capture.duplicated, 0);
    const RunResults& back = result.summary.results;
    const auto count = [&](PacketFate fate) {
      return std::count_if(packets.begin(), packets.end(),
                           [fate](const PacketOutcome& x) { return x.fate == fate; });
    };
    EXPECT_EQ(back.counters.lostCount, count(PacketFate::kLost));
    EXPECT_EQ(back.counters.playedCount + back.counters.discardedCount, received);
    ASSERT_EQ(rated.packets.size(), packets.size());

    // Each delay comes back within the timestamps' rounding.
    bool fatesMoved = false;
    for (std::size_t i = 0; i < packets.size(); ++i) {
      const PacketOutcome& sent = packets[i];
      const PacketOutcome& got = rated.packets[i];
      ASSERT_EQ(got.lost(), sent.lost()) << "packet " << sent.index;
      if (sent.lost()) continue;
      EXPECT_NEAR(got.networkDelay, sent.networkDelay, 1e-5 + 1e-12 * std::abs(sent.networkDelay))
          << "packet " << sent.index;
      if (got.fate != sent.fate) fatesMoved = true;
    }
    if (fatesMoved) {
      ++tally.fatesMoved;
      continue;
    }
    // The same fates give the same counts and, up to the rounding, the same figures.
    EXPECT_EQ(back.counters.discardedCount, count(PacketFate::kDiscarded));
    FieldTexts fields;
    fillResultFields(back, fields);
    if (fields.texts() != runFields[run].texts()) {
      ++tally.figuresDiffer;
      ADD_FAILURE() << "field texts differ with every fate the same";
    }
    // The standard rating too: its loss terms exactly, its delay within the rounding.
    const std::optional<StandardRating>& runStandard = runSummaries[run].planning->standard;
    ASSERT_TRUE(result.summary.planning.has_value());
    const std::optional<StandardRating>& backStandard = result.summary.planning->standard;
    ASSERT_EQ(backStandard.has_value(), runStandard.has_value());
    EXPECT_FALSE(result.summary.planning->loss.has_value());
    if (!runStandard) continue;
    EXPECT_EQ(backStandard->ppl, runStandard->ppl);
    EXPECT_EQ(backStandard->burstR, runStandard->burstR);
    EXPECT_EQ(backStandard->codecIe, runStandard->codecIe);
    EXPECT_EQ(backStandard->codecBpl, runStandard->codecBpl);
    EXPECT_EQ(backStandard->ieEff, runStandard->ieEff);
    EXPECT_NEAR(backStandard->taMs, runStandard->taMs, 1e-5);
    EXPECT_NEAR(backStandard->r, runStandard->r, 1e-5);
    EXPECT_NEAR(backStandard->mos, runStandard->mos, 1e-6);
  }
  EXPECT_EQ(streamIndex, contents.streams.size());
}

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CaptureRoundTrip, ConformanceVectorScenarios) {
  const fs::path vectors = fs::path(LINKWRIGHT_TEST_DATA_DIR) / "vectors";
  const fs::path file = fs::path(::testing::TempDir()) / "round-trip-vectors.pcap";
  Tally tally;
  for (const auto& entry : fs::directory_iterator(vectors)) {
    if (!fs::exists(entry.path() / "scenario.json")) continue;
    SCOPED_TRACE(entry.path().filename().string());
    const auto description = nlohmann::json::parse(readText(entry.path() / "scenario.json"));
    Scenario scenario;
    for (const auto& [name, value] : description.at("settings").items()) {
      testing::setByName(scenario, name, value.get<std::string>());
    }
    RandomSource random = description.at("seed").is_null()
                              ? RandomSource()
                              : RandomSource(description.at("seed").get<std::uint32_t>());
    roundTrip(scenario, random, description.at("runs").get<int>(), kDelayCanvasWidthTwips, file,
              tally);
  }
  std::cout << "vectors: " << tally << '\n';
  EXPECT_GT(tally.runs, 0);
  ::testing::Test::RecordProperty("fatesMoved", tally.fatesMoved);
  ::testing::Test::RecordProperty("figuresDiffer", tally.figuresDiffer);
}

// Scenarios the random draws below do not reach, each with runs that lose
// their first or last packets.
TEST(CaptureRoundTrip, ScenariosTheRandomDrawsMiss) {
  // A codec on a dynamic payload type at 16 kHz: only the SDP gives its clock.
  CodecRow wideband = kCodecTable[1];
  wideband.payloadType = 96;
  wideband.encodings = "PCMU";
  wideband.rtpClockHz = 16000;
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> settings;
    const CodecRow* wire = nullptr;
  };
  // Every run loses some packets, its first or last among them in most; an
  // "Auto" route flap more often than packets go sends every other packet
  // 10 s late, so that the stream arrives as two interleaved halves.
  const std::vector<Case> cases{
      {"16 kHz on a dynamic payload type", {{"CoreLossRate", "30"}}, &wideband},
      {"16 kHz on a dynamic payload type, 10 ms packets, route flap Auto every 1 ms",
       {{"CoreLossRate", "30"},
        {"packetinterval", "10mS"},
        {"routeflap", "Auto"},
        {"routeflapinterval", "0.001"}},
       &wideband},
      {"route flap Auto every 1 ms, 10 ms packets",
       {{"CoreLossRate", "30"},
        {"packetinterval", "10mS"},
        {"routeflap", "Auto"},
        {"routeflapinterval", "0.001"}}},
      {"route flap Auto every 5 ms, 20 ms packets",
       {{"CoreLossRate", "30"}, {"routeflap", "Auto"}, {"routeflapinterval", "0.005"}}},
      {"route flap Auto every 10 ms, 30 ms packets",
       {{"CoreLossRate", "50"},
        {"packetinterval", "30mS"},
        {"routeflap", "Auto"},
        {"routeflapinterval", "0.01"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario scenario;
    for (const auto& [name, value] : c.settings) testing::setByName(scenario, name, value);
    RandomSource random(31);
    Tally tally;
    roundTrip(scenario, random, 12, kDelayCanvasWidthTwips,
              fs::path(::testing::TempDir()) / "round-trip-fixed.pcap", tally, c.wire);
    std::cout << c.name << ": " << tally << '\n';
    EXPECT_EQ(tally.runs, 12);
    EXPECT_GT(tally.edgeLosses, 0);
  }
}

// Scenarios with every setting drawn at random.
class ScenarioMaker {
 public:
  Scenario make() {
    Scenario s;
    for (const SettingInfo& setting : allSettings()) {
      if (const auto* list = std::get_if<ListSetting Scenario::*>(&setting.member)) {
        // The packet's settings draw from an engine of their own, so the
        // other settings are drawn as they were before those existed.
        const bool packet = *list == &Scenario::packetInterval ||
                            *list == &Scenario::voicePacketSize || *list == &Scenario::voiceHeader;
        const auto index = std::uniform_int_distribution<std::size_t>(
            0, setting.catalogue.size() - 1)(packet ? packetEngine_ : engine_);
        s.*(*list) = ListSetting::entry(setting.catalogue, index);
      } else if (setting.wholeNumber) {
        // A count, from an engine of its own for the same reason: a few calls.
        s.*std::get<std::string Scenario::*>(setting.member) =
            std::to_string(std::uniform_int_distribution<int>(1, 4)(countEngine_));
      } else if (const auto* text = std::get_if<std::string Scenario::*>(&setting.member)) {
        // The lower third of each range: paths that lose most packets leave
        // little of a run to compare.
        const double low = setting.range->lowest;
        const double high = std::min(setting.range->highest.value_or(100), low + 100);
        s.*(*text) = std::to_string(
            std::uniform_real_distribution<double>(low, low + (high - low) / 3)(engine_));
      } else if (const auto* zoom = std::get_if<int Scenario::*>(&setting.member)) {
        s.*(*zoom) = std::uniform_int_distribution<int>(5, 100)(engine_);
      } else if (setting.partner.empty() || setting.decidesPair) {
        setSettingText(s, setting.name, std::bernoulli_distribution(0.5)(engine_) ? "1" : "0");
      }
    }
    return s;
  }
  float plotWidth() {
    return static_cast<float>(std::uniform_int_distribution<int>(500, 6000)(engine_));
  }

 private:
  std::mt19937 engine_{23};
  std::mt19937 packetEngine_{29};
  std::mt19937 countEngine_{31};
};

TEST(CaptureRoundTrip, ThousandRandomScenarios) {
  const fs::path file = fs::path(::testing::TempDir()) / "round-trip-random.pcap";
  ScenarioMaker maker;
  RandomSource random(2326);
  Tally tally;
  for (int i = 0; i < 1000; ++i) {
    SCOPED_TRACE("scenario " + std::to_string(i));
    const Scenario scenario = maker.make();
    roundTrip(scenario, random, 1, maker.plotWidth(), file, tally);
    if (::testing::Test::HasFatalFailure()) return;
  }
  std::cout << "random: " << tally << '\n';
  EXPECT_GT(tally.runs, 500);
  ::testing::Test::RecordProperty("fatesMoved", tally.fatesMoved);
  ::testing::Test::RecordProperty("figuresDiffer", tally.figuresDiffer);
}

}  // namespace
}  // namespace linkwright
