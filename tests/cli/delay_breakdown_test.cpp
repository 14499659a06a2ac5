// Where the delay comes from: --json's figures, delay and rating, the
// --breakdown report, and the --packets table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli_process.h"
#include "run/figure_catalogue.h"
#include "support/device_node.h"
#include "support/unwritable_directory.h"

namespace linkwright::testing {
namespace {

using OrderedJson = nlohmann::ordered_json;

// Losses, discards, route flaps and a delay above 100 ms, over two runs.
const std::vector<std::string> kBusyRuns{"--set",  "CoreLossRate=3",
                                         "--set",  "Jitter=30",
                                         "--set",  "routeflap=50mS",
                                         "--set",  "routeflapinterval=5",
                                         "--set",  "LocalAccOccup=40",
                                         "--runs", "2",
                                         "--seed", "11"};

// The delay parts in the order --json lists them under delay.parts. The same order gives
// --packets' Ms columns, which are cells 3 to 14 after run, index and fate.
const std::vector<std::string> kPartKeys{
    "coreDelay",    "localSerialization", "localLan",      "localAccess",
    "remoteAccess", "remoteLan",          "pathVariation", "drainHold",
    "coreJitter",   "routeFlap",          "codec",         "jitterBuffer"};

// args is taken by value, so appending leaves shared lists such as kBusyRuns unchanged.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Each output line is parsed as one run's object. ordered_json keeps keys in printed order for the
// order checks. A non-zero exit is recorded as a failure, but its lines are still parsed.
std::vector<OrderedJson> jsonRuns(const std::vector<std::string>& args) {
  TemporaryDirectory directory;
  const CliResult result = runCli(with(args, {"--json"}), directory.path());
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  std::vector<OrderedJson> runs;
  for (const std::string& line : splitLines(result.out)) runs.push_back(OrderedJson::parse(line));
  return runs;
}

// With ordered_json this is the order the keys were printed in.
std::vector<std::string> keysOf(const OrderedJson& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

TEST(JsonDelay, KeysFollowTheExistingOnesInOrder) {
  const auto runs = jsonRuns(kBusyRuns);
  ASSERT_EQ(runs.size(), 2u);
  for (const OrderedJson& run : runs) {
    // These keys lead in this order; keys added later follow them.
    const std::vector<std::string> leading{"run",    "fields",   "lost",    "discarded",
                                           "played", "packets",  "figures", "delay",
                                           "rating", "standard", "loss"};
    const std::vector<std::string> keys = keysOf(run);
    ASSERT_GE(keys.size(), leading.size());
    // Only the first eleven keys are compared, so keys appended later do not break the test.
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + std::ssize(leading)), leading);
    // "figures" holds the catalogue's figures that have a JSON key, in its order.
    std::vector<std::string> figureKeys;
    // Catalogue figures with an empty jsonKey are skipped, so "figures" may hold fewer keys than
    // the catalogue has entries.
    for (const FigureInfo& figure : figureCatalogue()) {
      if (!figure.jsonKey.empty()) figureKeys.emplace_back(figure.jsonKey);
    }
    EXPECT_EQ(keysOf(run.at("figures")), figureKeys);
    // Besides the order, these four keys must be present among the catalogue's.
    for (const char* key : {"jitterMs", "lossPct", "rCq", "mosCq"}) {
      EXPECT_NE(std::find(figureKeys.begin(), figureKeys.end(), key), figureKeys.end()) << key;
    }
    const OrderedJson& delay = run.at("delay");
    EXPECT_EQ(keysOf(delay), (std::vector<std::string>{"mouthToEarMs", "parts", "g114"}));
    EXPECT_EQ(keysOf(delay.at("mouthToEarMs")),
              (std::vector<std::string>{"mean", "p50", "p95", "max"}));
    EXPECT_EQ(keysOf(delay.at("parts")), kPartKeys);
    for (const auto& [key, part] : delay.at("parts").items()) {
      EXPECT_EQ(keysOf(part), (std::vector<std::string>{"mean", "p95"})) << key;
    }
    EXPECT_EQ(keysOf(run.at("rating")),
              (std::vector<std::string>{"base", "codecIe", "lossImpairment", "rDelayMs",
                                        "delayImpairment", "rLq", "rCq"}));
  }
}

TEST(JsonDelay, FiguresAgreeWithTheFieldsAndEachOther) {
  for (const OrderedJson& run : jsonRuns(kBusyRuns)) {
    const OrderedJson& figures = run.at("figures");
    const OrderedJson& fields = run.at("fields");
    // The table fields are strings of rounded values, so each figure is rounded before comparing;
    // lossPct is lost over packets, e.g. 30 of 2000 gives 1.5.
    EXPECT_EQ(std::lround(figures.at("rLq").get<double>()),
              std::stol(fields.at("RLQvalue").get<std::string>()));
    EXPECT_EQ(std::lround(figures.at("burstLengthMs").get<double>()),
              std::stol(fields.at("BurstLength").get<std::string>()));
    EXPECT_DOUBLE_EQ(figures.at("lossPct").get<double>(),
                     100.0 * run.at("lost").get<double>() / run.at("packets").get<double>());

    // The parts' means add up to the mean mouth-to-ear delay.
    const OrderedJson& delay = run.at("delay");
    const OrderedJson& total = delay.at("mouthToEarMs");
    double sum = 0;
    // Every part's mean is summed and every p95 must be non-negative.
    for (const auto& [key, part] : delay.at("parts").items()) {
      sum += part.at("mean").get<double>();
      EXPECT_GE(part.at("p95").get<double>(), 0) << key;
    }
    EXPECT_NEAR(sum, total.at("mean").get<double>(), 1e-9);
    EXPECT_LE(total.at("p50").get<double>(), total.at("p95").get<double>());
    EXPECT_LE(total.at("p95").get<double>(), total.at("max").get<double>());
    // The route flaps in kBusyRuns must add delay.
    EXPECT_GT(delay.at("parts").at("routeFlap").at("mean").get<double>(), 0);
    // kBusyRuns sets no core delay, and the test expects the constant 50 ms at the 95th percentile
    // too.
    EXPECT_EQ(delay.at("parts").at("coreDelay").at("p95").get<double>(), 50);
    const double mean = total.at("mean").get<double>();
    // The bands are: up to 150 ms acceptable, up to 400 caution, above that unacceptable; a mean
    // of 180 gives "caution".
    EXPECT_EQ(delay.at("g114").get<std::string>(),
              mean <= 150 ? "acceptable" : (mean <= 400 ? "caution" : "unacceptable"));

    // The rating terms give the run's R values.
    const OrderedJson& rating = run.at("rating");
    EXPECT_EQ(rating.at("rLq").get<double>(), figures.at("rLq").get<double>());
    EXPECT_EQ(rating.at("rCq").get<double>(), figures.at("rCq").get<double>());
    // rLq is base minus codec and loss impairments clamped to 0..100. rCq also takes off
    // delayImpairment = 0.1 × (rDelayMs − 100), e.g. 8 for rDelayMs 180; it is positive only above
    // 100 ms, which kBusyRuns gives.
    const double rLq = rating.at("base").get<double>() - rating.at("codecIe").get<double>() -
                       rating.at("lossImpairment").get<double>();
    EXPECT_NEAR(std::clamp(rLq, 0.0, 100.0), rating.at("rLq").get<double>(), 1e-9);
    EXPECT_GT(rating.at("delayImpairment").get<double>(), 0);
    EXPECT_NEAR(rating.at("delayImpairment").get<double>(),
                0.1 * (rating.at("rDelayMs").get<double>() - 100), 1e-9);
    EXPECT_NEAR(std::clamp(rLq - rating.at("delayImpairment").get<double>(), 0.0, 100.0),
                rating.at("rCq").get<double>(), 1e-9);
  }
}

TEST(JsonDelay, NoPlayedPacketGivesNullDelayAndNullFigures) {
  // Losing every core packet leaves nothing played: delay and jitterMs are null, lossPct is 100,
  // and rLq still has a value equal to the figure.
  const auto runs = jsonRuns({"--set", "CoreLossRate=100", "--set", "linkfailinterval=500"});
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].at("delay").is_null());
  EXPECT_TRUE(runs[0].at("figures").at("jitterMs").is_null());
  EXPECT_EQ(runs[0].at("figures").at("lossPct").get<double>(), 100);
  EXPECT_EQ(runs[0].at("rating").at("rLq").get<double>(), runs[0].at("figures").at("rLq"));
}

// --packets: one row per packet of every run, read back.
struct PacketRow {
  long run = 0;
  long index = 0;
  std::string fate;
  std::vector<std::string> cells;  // the twelve parts, mouthToEarMs, networkDelayMs, runningR
};

// Keeps empty cells: "a,,b" gives {"a", "", "b"} and "" gives {""}. When no comma is left, substr
// with npos − start takes the rest of the line.
std::vector<std::string> splitCommas(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    cells.push_back(line.substr(start, comma - start));
    if (comma == std::string::npos) return cells;
    start = comma + 1;
  }
}

// The text as a double, or a test failure when any of it is left unread.
double exactNumber(const std::string& text) {
  // strtod stops at the first character it cannot use, so end must reach the terminator. "" is
  // rejected separately because it also leaves end at the terminator.
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  EXPECT_TRUE(!text.empty() && *end == '\0') << '"' << text << '"';
  return value;
}

// Rows are read in one pass over both runs: line starts after the header, each run takes exactly
// its packets count of rows, and the last check confirms nothing is left over.
TEST(PacketTable, ReadsBackToTheRunsFigures) {
  TemporaryDirectory directory;
  const CliResult result =
      runCli(with(kBusyRuns, {"--json", "--packets", "packets.csv"}), directory.path());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const std::string csv = readFile(directory.path() / "packets.csv");
  const auto lines = splitLines(csv);
  ASSERT_FALSE(lines.empty());
  std::string header = "run,index,fate";
  // The header has 3 + 12 + 4 = 19 names, the cell count every row must have.
  for (const std::string& key : kPartKeys) header += "," + key + "Ms";
  header += ",mouthToEarMs,networkDelayMs,runningR,lossStage";
  EXPECT_EQ(lines[0], header);
  // Rows end in plain \n with no \r.
  EXPECT_EQ(csv.find('\r'), std::string::npos);

  const auto runs = splitLines(result.out);
  ASSERT_EQ(runs.size(), 2u);
  std::size_t line = 1;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    SCOPED_TRACE("run " + std::to_string(r + 1));
    const auto run = OrderedJson::parse(runs[r]);
    std::map<std::string, long> fates;
    // The key is the fate, a blank and the stage, e.g. "discarded jitterBufferEarly", or "played "
    // when the stage cell is empty.
    std::map<std::string, long> lossStages;  // by fate and stage
    std::vector<double> played;
    for (long index = 1; index <= run.at("packets").get<long>(); ++index, ++line) {
      ASSERT_LT(line, lines.size());
      const auto cells = splitCommas(lines[line]);
      ASSERT_EQ(cells.size(), 19u) << lines[line];
      ASSERT_EQ(cells[0], std::to_string(r + 1));
      ASSERT_EQ(cells[1], std::to_string(index));
      ++fates[cells[2]];
      // runningR must be a full number in every row, lost ones included.
      exactNumber(cells[17]);
      ++lossStages[cells[2] + " " + cells[18]];
      if (cells[2] == "lost") {
        // A lost row has no parts, no mouth-to-ear and no network delay: cells 3 to 16 are empty.
        for (std::size_t c = 3; c < 17; ++c) ASSERT_EQ(cells[c], "") << lines[line];
        continue;
      }
      double sum = 0;
      // The twelve parts of every discarded or played row must sum to its mouth-to-ear cell within
      // 1e-9.
      for (std::size_t c = 3; c < 15; ++c) sum += exactNumber(cells[c]);
      const double mouthToEar = exactNumber(cells[15]);
      ASSERT_NEAR(sum, mouthToEar, 1e-9) << lines[line];
      exactNumber(cells[16]);
      // Only played rows feed the mean and percentile checks below.
      if (cells[2] == "played") played.push_back(mouthToEar);
    }
    EXPECT_EQ(fates["lost"], run.at("lost").get<long>());
    EXPECT_EQ(fates["discarded"], run.at("discarded").get<long>());
    EXPECT_EQ(fates["played"], run.at("played").get<long>());
    ASSERT_FALSE(played.empty());
    // Each row's stage is the one --json's loss budget counts it at first.
    const OrderedJson& loss = run.at("loss");
    long charged = 0;
    // Each firstStage count must match the rows. Since these counts sum to the lost rows, every
    // lost row's stage is one listed in firstStage.
    for (const auto& [stage, count] : loss.at("firstStage").items()) {
      EXPECT_EQ(lossStages["lost " + stage], count.get<long>()) << stage;
      charged += lossStages["lost " + stage];
    }
    EXPECT_EQ(charged, fates["lost"]);
    EXPECT_GT(charged, 0);
    EXPECT_EQ(lossStages["discarded jitterBufferEarly"],
              loss.at("discarded").at("early").get<long>());
    EXPECT_EQ(lossStages["discarded jitterBufferLate"],
              loss.at("discarded").at("late").get<long>());
    // Played rows have an empty stage cell.
    EXPECT_EQ(lossStages["played "], fates["played"]);

    // The same doubles as the run's: its percentiles and maximum come out
    // exactly.
    double sum = 0;
    for (const double value : played) sum += value;
    const OrderedJson& total = run.at("delay").at("mouthToEarMs");
    EXPECT_NEAR(sum / static_cast<double>(played.size()), total.at("mean").get<double>(), 1e-9);
    std::sort(played.begin(), played.end());
    // The nearest rank is ceil(p × n / 100) − 1, computed as (p × n + 99) / 100 − 1: with 1000
    // played, p50 is element 499 and p95 element 949. Equality is exact because these are the
    // run's own doubles.
    EXPECT_EQ(played[(50 * played.size() + 99) / 100 - 1], total.at("p50").get<double>());
    EXPECT_EQ(played[(95 * played.size() + 99) / 100 - 1], total.at("p95").get<double>());
    EXPECT_EQ(played.back(), total.at("max").get<double>());
  }
  // Every row of the file belongs to some run's packets.
  EXPECT_EQ(line, lines.size());
}

// At the codec's own size each access link serializes its own framing of
// the packet: G.711 at 40 ms is 320 bytes of voice and 40 of headers, in 8
// ATM cells (424 bytes) on ADSL and 366 bytes of PPP on a T1. With QoS an
// access link adds its serialization alone.
TEST(PacketTable, ShowsEachLinksSerializationAtTheCodecsOwnSize) {
  // Both access links get QoS, and the packet size follows the codec at 40 ms per packet.
  TemporaryDirectory directory;
  const CliResult result =
      runCli({"--set",     "packetinterval=40mS", "--set",  "packetsize=codec's own",
              "--set",     "LocalLink=ADSL",      "--set",  "LocalQoSControl=1",
              "--set",     "RemoteLink=T1",       "--set",  "RemoteQoSControl=1",
              "--set",     "Jitter=30",           "--seed", "3",
              "--packets", "packets.csv",         "--log",  "none"},
             directory.path());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const auto lines = splitLines(readFile(directory.path() / "packets.csv"));
  // The classic call's 41.1 s in whole 40 ms packets.
  ASSERT_EQ(lines.size(), 1u + 1027u);
  long played = 0;
  for (std::size_t line = 1; line < lines.size(); ++line) {
    const auto cells = splitCommas(lines[line]);
    ASSERT_EQ(cells.size(), 19u) << lines[line];
    if (cells[2] == "lost") continue;
    ++played;
    // The expected values come from the same double division the row must show, so exact equality
    // holds; 424 × 8 / 1500 is about 2.2613.
    ASSERT_EQ(exactNumber(cells[4]), 424.0 * 8 / 1500) << lines[line];  // local serialization
    ASSERT_EQ(exactNumber(cells[6]), 424.0 * 8 / 1500) << lines[line];  // local access link
    ASSERT_EQ(exactNumber(cells[7]), 366.0 * 8 / 1536) << lines[line];  // remote access link
    ASSERT_EQ(exactNumber(cells[13]), 40) << lines[line];               // codec
    double sum = 0;
    for (std::size_t c = 3; c < 15; ++c) sum += exactNumber(cells[c]);
    ASSERT_NEAR(sum, exactNumber(cells[15]), 1e-9) << lines[line];
  }
  // More than 1000 of the 1027 rows must be non-lost, so these checks ran on almost every row.
  EXPECT_GT(played, 1000);
}

// name picks how the path is made and names the test; reason is the error text expected after the
// path.
struct PlaceCase {
  const char* name;
  std::string reason;
};

class PacketTablePlace : public ::testing::TestWithParam<PlaceCase> {};

// The file is made before any run: a place it cannot be made is a file error
// before anything is printed, and the log from before stays as it was.
TEST_P(PacketTablePlace, IsAFileErrorBeforeAnyRun) {
  const PlaceCase& c = GetParam();
  TemporaryDirectory directory;
  // The earlier log, with \r\n, must come back byte for byte, so the program fails before touching
  // logfile.dat.
  writeFile(directory.path() / "logfile.dat", "an earlier run's log\r\n");
  std::unique_ptr<UnwritableDirectory> locked;
  std::string path;
  // A locked directory is skipped, with whyNot's reason, when UnwritableDirectory cannot make one
  // here.
  if (std::string(c.name) == "ReadOnlyDirectory") {
    locked = std::make_unique<UnwritableDirectory>(directory.path());
    if (!locked->path()) GTEST_SKIP() << locked->whyNot();
    path = (*locked->path() / "packets.csv").string();
  } else if (std::string(c.name) == "NoSuchDirectory") {
    path = (directory.path() / "absent" / "packets.csv").string();
  } else {
    std::filesystem::create_directory(directory.path() / "packets.csv");
    path = (directory.path() / "packets.csv").string();
  }

  // --breakdown is added so that any run would print a report; out must stay empty.
  const CliResult result = runCli({"--packets", path, "--breakdown"}, directory.path());
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitStatus, 1);
  // E.g. for the missing directory: linkwright-cli: file error: cannot write
  // "…/absent/packets.csv": No such file or directory.
  EXPECT_EQ(result.err,
            "linkwright-cli: file error: cannot write \"" + path + "\": " + c.reason + "\n");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(readFile(directory.path() / "logfile.dat"), "an earlier run's log\r\n");
}

INSTANTIATE_TEST_SUITE_P(Places, PacketTablePlace,
                         ::testing::Values(PlaceCase{"ReadOnlyDirectory", "Permission denied"},
                                           PlaceCase{"NoSuchDirectory",
                                                     "No such file or directory"},
                                           PlaceCase{"IsADirectory", "Is a directory"}),
                         [](const ::testing::TestParamInfo<PlaceCase>& testInfo) {
                           return std::string(testInfo.param.name);
                         });

TEST(PacketTable, FullDiskStopsTheRunWithAFileError) {
  TemporaryDirectory directory;
  TemporaryDirectory devices;  // apart, so the run's folder holds only what it writes
  // A full-kind DeviceNode takes the packet table, so a write to it fails with "No space left on
  // device"; the test is skipped when no such node can be made.
  const DeviceNode full(devices.path(), "full", DeviceKind::kFull);
  if (!full.path()) GTEST_SKIP() << full.whyNot();
  const std::string packets = full.path()->string();
  const CliResult result = runCli({"--packets", packets, "--runs", "2"}, directory.path());
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err, "linkwright-cli: run 1 stopped: file error: cannot write \"" + packets +
                            "\": No space left on device\n");
  // Only the table header is printed before run 1 stops, and the program exits 1 rather than by a
  // signal.
  EXPECT_EQ(result.out, kResultHeader);
}

// The report's cells after its label, split on runs of blanks.
std::vector<std::string> reportCells(const std::string& line, std::size_t labelWidth) {
  // The first labelWidth characters are skipped, and runs of blanks give no empty cells. A line
  // shorter than the label gives {}. With width 0, "part   mean  p95" gives {"part", "mean",
  // "p95"}.
  std::vector<std::string> cells;
  std::string cell;
  for (const char c : line.substr(std::min(labelWidth, line.size()))) {
    if (c == ' ') {
      if (!cell.empty()) cells.push_back(cell);
      cell.clear();
    } else {
      cell += c;
    }
  }
  if (!cell.empty()) cells.push_back(cell);
  return cells;
}

// Rounds as printf's %.3f does, e.g. 71.23456 gives "71.235", the form the report's R row uses.
std::string threeDecimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

// The report after the table covers both runs' played packets; its numbers
// are --json's, rounded.
TEST(Breakdown, FollowsTheTableAndAgreesWithJson) {
  TemporaryDirectory directory;
  const CliResult result = runCli(with(kBusyRuns, {"--breakdown"}), directory.path());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const auto lines = splitLines(result.out);
  EXPECT_EQ(lines.at(0) + "\n", kResultHeader);
  const auto runs = jsonRuns(kBusyRuns);
  ASSERT_EQ(runs.size(), 2u);
  // The title counts both runs' played packets together.
  const long played = runs[0].at("played").get<long>() + runs[1].at("played").get<long>();
  // The report starts after the table's lines and a blank line.
  const auto title =
      std::find(lines.begin(), lines.end(),
                "Delay budget over " + std::to_string(played) + " played packets of 2 runs, in ms");
  ASSERT_NE(title, lines.end()) << result.out;
  // The header, the two run rows and a blank line come before the title, so it is at index 4.
  EXPECT_EQ(static_cast<std::size_t>(title - lines.begin()), runs.size() + 2);
  EXPECT_EQ(*(title - 1), "");
  EXPECT_EQ(reportCells(*(title + 1), 0),
            (std::vector<std::string>{"part", "mean", "p95", "share"}));
  // A row of the report by its label.
  const auto row = [&](const std::string& label) {
    // Only blanks may follow the label up to column 28. So "Local" would not match the "Local
    // access link" row, whose next non-blank is at column 6.
    const auto at = std::find_if(title, lines.end(), [&](const std::string& line) {
      return line.rfind(label, 0) == 0 && line.size() > 28 &&
             line.find_first_not_of(' ', label.size()) >= 28;
    });
    EXPECT_NE(at, lines.end()) << label;
    // A missing row gives "", whose empty cells then fail the size check, named by the label.
    return at == lines.end() ? std::string() : *at;
  };

  const std::vector<std::string> labels{"Core network delay",
                                        "Local voice serialization",
                                        "Local LAN",
                                        "Local access link",
                                        "Remote access link",
                                        "Remote LAN",
                                        "Path variation",
                                        "Queue drain hold",
                                        "Core jitter",
                                        "Route flap",
                                        "Codec",
                                        "Jitter buffer"};
  // Each share is rounded on its own, so twelve of them may sum a little off 100; 0.7 allows for
  // that.
  double shares = 0;
  for (const std::string& label : labels) {
    const auto cells = reportCells(row(label), 28);
    ASSERT_EQ(cells.size(), 4u) << label;
    EXPECT_EQ(cells[3], "%");
    shares += std::stod(cells[2]);
  }
  EXPECT_NEAR(shares, 100, 0.7);
  // One run's core delay and jitter buffer are constant, so both runs' are.
  EXPECT_EQ(reportCells(row("Core network delay"), 28)[0], "50.000");
  EXPECT_EQ(reportCells(row("Jitter buffer"), 28)[1], "40.000");

  const auto totalCells = reportCells(row("Mouth-to-ear delay"), 28);
  ASSERT_EQ(totalCells.size(), 4u);
  // The total row's share is always 100.0.
  EXPECT_EQ(totalCells[2], "100.0");
  // Over both runs: the played-weighted mean of each run's mean, and the
  // report says so.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "  means pooled over the played packets of every run; --summary's "
                      "MouthToEar is the mean of the runs' means"),
            lines.end());
  // The pooled mean weights each run's mean by its played count: means 120 and 130 over 900 and
  // 100 played give 121. The 0.0005 tolerance is half the report's last decimal.
  const double mean = (runs[0].at("delay").at("mouthToEarMs").at("mean").get<double>() *
                           runs[0].at("played").get<double>() +
                       runs[1].at("delay").at("mouthToEarMs").at("mean").get<double>() *
                           runs[1].at("played").get<double>()) /
                      static_cast<double>(played);
  EXPECT_NEAR(std::stod(totalCells[0]), mean, 0.0005);
  // Only the two lower bands are allowed, since the test expects kBusyRuns' pooled mean to stay at
  // or below 400 ms.
  EXPECT_NE(result.out.find("G.114 band of the mean mouth-to-ear delay: " +
                            std::string(mean <= 150 ? "acceptable" : "caution")),
            std::string::npos);

  // The R terms are the means over the runs.
  EXPECT_NE(result.out.find("R factor terms, each the mean over 2 runs"), std::string::npos);
  // The R row starts with "R" and two blanks; its two cells are the runs' mean rLq and rCq to
  // three decimals.
  const auto rRow = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.rfind("R  ", 0) == 0; });
  ASSERT_NE(rRow, lines.end());
  const double rLq = (runs[0].at("rating").at("rLq").get<double>() +
                      runs[1].at("rating").at("rLq").get<double>()) /
                     2;
  const double rCq = (runs[0].at("rating").at("rCq").get<double>() +
                      runs[1].at("rating").at("rCq").get<double>()) /
                     2;
  EXPECT_EQ(reportCells(*rRow, 28),
            (std::vector<std::string>{threeDecimals(rLq), threeDecimals(rCq)}));
}

TEST(Breakdown, FollowsTheSummaryAndSaysWhenNothingWasPlayed) {
  TemporaryDirectory directory;
  const CliResult result = runCli(
      {"--summary", "--breakdown", "--set", "CoreLossRate=100", "--set", "linkfailinterval=500"},
      directory.path());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const auto lines = splitLines(result.out);
  const auto p95 = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.rfind("MouthToEarP95\t", 0) == 0;
  });
  ASSERT_NE(p95, lines.end()) << result.out;
  // The row is name, unit, value 0 and then n/a, tab-separated.
  EXPECT_EQ(p95->rfind("MouthToEarP95\tms\t0\tn/a", 0), 0u) << *p95;
  // The report follows the summary's last row after a blank line.
  const auto report =
      std::find(lines.begin(), lines.end(),
                "Delay budget: no packet was played in 1 run, so there are no delay figures");
  ASSERT_NE(report, lines.end()) << result.out;
  EXPECT_EQ(*(report - 1), "");
  // The summary takes figureCatalogue().size() + 1 lines before the blank line and this report
  // line.
  EXPECT_EQ(static_cast<std::size_t>(report - lines.begin()), figureCatalogue().size() + 2);
  // The R terms heading is printed even when nothing was played.
  EXPECT_NE(result.out.find("R factor terms\n"), std::string::npos);
}

}  // namespace
}  // namespace linkwright::testing
