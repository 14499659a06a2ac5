// The summary table, the locale's decimal separator, and output that
// cannot be written.
#include <gtest/gtest.h>

#include <csignal>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "cli_process.h"
#include "run/figure_catalogue.h"
#include "support/device_node.h"

namespace linkwright::testing {
namespace {

const std::filesystem::path kVectors = std::filesystem::path(LINKWRIGHT_TEST_DATA_DIR) / "vectors";
// Core loss and jitter make the five runs lose different amounts, and the fixed seed is what lets
// the --json and --summary invocations below be compared as the same five runs.
const std::vector<std::string> kLossyRuns{"--set", "CoreLossRate=3", "--set", "Jitter=30", "--runs",
                                          "5",     "--seed",         "11"};

// Takes args by value, so a shared list such as kLossyRuns is never changed; the result is args
// followed by more.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The directory lives only for this call, so tests that must read the program's files, such as
// logfile.dat, call runCli with a directory of their own.
CliResult run(const std::vector<std::string>& args,
              const std::vector<std::pair<std::string, std::string>>& environment = {}) {
  TemporaryDirectory directory;
  return runCli(args, directory.path(), environment);
}

// The summary's lines by figure name, cells after the name. The summary has
// one line for each figure of the catalogue, in its order.
std::map<std::string, std::vector<std::string>> summaryRows(const std::string& out) {
  // lines.at(0) throws on empty output, so a run that printed nothing fails here and not in a
  // later index.
  const auto lines = splitLines(out);
  EXPECT_EQ(lines.at(0), "figure\tunit\truns\tmean\tsd\tmin\tmax\tci95_low\tci95_high");
  std::map<std::string, std::vector<std::string>> rows;
  std::vector<std::string> names;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    auto cells = splitTabs(lines[i]);
    // Nine cells are the name plus the header's eight columns; a failure is recorded but the row
    // is still kept, with however many cells it had.
    EXPECT_EQ(cells.size(), 9u) << lines[i];
    const std::string name = cells.front();
    names.push_back(name);
    cells.erase(cells.begin());
    // A repeated name overwrites its earlier row, but names keeps both copies, so the catalogue
    // comparison below still reports it.
    rows[name] = cells;
  }
  std::vector<std::string> catalogue;
  for (const FigureInfo& figure : figureCatalogue()) catalogue.emplace_back(figure.key);
  // Checks order as well as membership: the printed names must equal the catalogue's keys position
  // by position.
  EXPECT_EQ(names, catalogue) << out;
  return rows;
}

TEST(Summary, AgreesWithThePerRunLines) {
  const CliResult perRun = run(with(kLossyRuns, {"--json"}));
  const CliResult summary = run(with(kLossyRuns, {"--summary"}));
  ASSERT_EQ(perRun.exitStatus, 0) << perRun.err;
  ASSERT_EQ(summary.exitStatus, 0) << summary.err;
  const auto rows = summaryRows(summary.out);

  // The first twelve figures and the unit each must show in the cell after its name.
  const std::vector<std::pair<std::string, std::string>> units{
      {"JitterLevel", "ms"},  {"LossRate", "%"},     {"DiscardRate", "%"},  {"PeakJitter", "ms"},
      {"BurstLossRate", "%"}, {"BurstLength", "ms"}, {"GapLossRate", "%"},  {"GapLength", "ms"},
      {"RLQvalue", "R"},      {"RCQvalue", "R"},     {"MOSLQvalue", "MOS"}, {"MOSCQvalue", "MOS"}};
  for (const auto& [name, unit] : units) {
    SCOPED_TRACE(name);
    ASSERT_EQ(rows.count(name), 1u);
    const auto& cells = rows.at(name);
    EXPECT_EQ(cells[0], unit);
    // The runs cell counts the runs that gave the figure; here all five do.
    EXPECT_EQ(cells[1], "5");
    const double mean = std::stod(cells[2]);
    // The spread cannot be negative, and min ≤ mean ≤ max and ci95_low ≤ mean ≤ ci95_high must
    // hold for every figure.
    EXPECT_GE(std::stod(cells[3]), 0.0);
    EXPECT_LE(std::stod(cells[4]), mean);
    EXPECT_GE(std::stod(cells[5]), mean);
    EXPECT_LE(std::stod(cells[6]), mean);
    EXPECT_GE(std::stod(cells[7]), mean);
  }

  // The loss percentages recomputed from the per-run counts.
  std::vector<double> loss;
  for (const std::string& line : splitLines(perRun.out)) {
    const auto object = nlohmann::json::parse(line);
    // Each JSON line is one run; its loss percentage is 100·lost/packets, so 30 lost of 1000
    // packets gives 3.0.
    loss.push_back(100.0 * object.at("lost").get<double>() / object.at("packets").get<double>());
  }
  ASSERT_EQ(loss.size(), 5u);
  double sum = 0;
  for (const double value : loss) sum += value;
  const double mean = sum / 5;
  double squares = 0;
  for (const double value : loss) squares += (value - mean) * (value - mean);
  // Sample standard deviation, dividing by n − 1 = 4 rather than by 5.
  const double sd = std::sqrt(squares / 4);
  // With sd 1.0 the half width is 2.776445105 / √5 ≈ 1.2416, so the interval is mean ± 1.2416.
  const double halfWidth = 2.776445105 * sd / std::sqrt(5.0);  // Student's t, 4 degrees
  const auto& lossRow = rows.at("LossRate");
  // The 0.0005 tolerance is half a unit in the third decimal, the precision the summary prints
  // (e.g. "100.000").
  EXPECT_NEAR(std::stod(lossRow[2]), mean, 0.0005);
  EXPECT_NEAR(std::stod(lossRow[3]), sd, 0.0005);
  EXPECT_NEAR(std::stod(lossRow[4]), *std::min_element(loss.begin(), loss.end()), 0.0005);
  EXPECT_NEAR(std::stod(lossRow[5]), *std::max_element(loss.begin(), loss.end()), 0.0005);
  EXPECT_NEAR(std::stod(lossRow[6]), mean - halfWidth, 0.0005);
  EXPECT_NEAR(std::stod(lossRow[7]), mean + halfWidth, 0.0005);
  EXPECT_GT(sd, 0.01);  // the runs differ, so the spread is tested
}

// The standard rating's and the loss budget's rows follow the mouth-to-ear
// ones: each run's figures as --json's "standard" and "loss" give them.
TEST(Summary, PlanningRowsComeFromEachRunsStandardAndLoss) {
  const CliResult perRun = run(with(kLossyRuns, {"--json"}));
  const CliResult summary = run(with(kLossyRuns, {"--summary"}));
  ASSERT_EQ(perRun.exitStatus, 0) << perRun.err;
  ASSERT_EQ(summary.exitStatus, 0) << summary.err;
  const auto rows = summaryRows(summary.out);
  EXPECT_EQ(rows.at("RStandard").at(0), "R");
  EXPECT_EQ(rows.at("DiscardLate").at(0), "%");
  using Read = double (*)(const nlohmann::json&);
  const std::vector<std::pair<std::string, Read>> reads{
      {"RStandard",
       [](const nlohmann::json& run) { return run.at("standard").at("r").get<double>(); }},
      {"MOSStandard",
       [](const nlohmann::json& run) { return run.at("standard").at("mos").get<double>(); }},
      {"BurstR",
       [](const nlohmann::json& run) { return run.at("standard").at("burstR").get<double>(); }},
      {"LossCore",
       [](const nlohmann::json& run) {
         // Core losses here are those charged first to the core stage, as a percentage of the
         // run's packets.
         return 100 * run.at("loss").at("firstStage").at("coreLoss").get<double>() /
                run.at("packets").get<double>();
       }},
      {"DiscardLate", [](const nlohmann::json& run) {
         return 100 * run.at("loss").at("discarded").at("late").get<double>() /
                run.at("packets").get<double>();
       }}};
  for (const auto& [row, read] : reads) {
    SCOPED_TRACE(row);
    double sum = 0;
    for (const std::string& line : splitLines(perRun.out)) sum += read(nlohmann::json::parse(line));
    // Only the mean cell is compared for these rows; the other statistics are covered for the
    // first twelve figures.
    EXPECT_NEAR(std::stod(rows.at(row)[2]), sum / 5, 0.0005);
  }
  // A zero mean here would make the comparison above pass as 0 against 0, so the core loss must
  // actually occur.
  EXPECT_GT(std::stod(rows.at("LossCore")[2]), 0);
}

// MouthToEar and MouthToEarP95 follow the twelve: each run's delay figures
// as --json gives them.
TEST(Summary, MouthToEarRowsComeFromEachRunsDelay) {
  const CliResult perRun = run(with(kLossyRuns, {"--json"}));
  const CliResult summary = run(with(kLossyRuns, {"--summary"}));
  ASSERT_EQ(perRun.exitStatus, 0) << perRun.err;
  ASSERT_EQ(summary.exitStatus, 0) << summary.err;
  const auto rows = summaryRows(summary.out);
  for (const char* name : {"MouthToEar", "MouthToEarP95"}) {
    EXPECT_EQ(rows.at(name).at(0), "ms") << name;
    EXPECT_EQ(rows.at(name).at(1), "5") << name;
  }
  // Pairs each summary row with its key under delay.mouthToEarMs in the JSON.
  for (const auto& [row, key] : {std::pair{"MouthToEar", "mean"}, {"MouthToEarP95", "p95"}}) {
    SCOPED_TRACE(row);
    std::vector<double> values;
    for (const std::string& line : splitLines(perRun.out)) {
      values.push_back(
          nlohmann::json::parse(line).at("delay").at("mouthToEarMs").at(key).get<double>());
    }
    double sum = 0;
    for (const double value : values) sum += value;
    EXPECT_NEAR(std::stod(rows.at(row)[2]), sum / 5, 0.0005);
    // Cells 4 and 5 are min and max once the name has been removed from the row.
    EXPECT_NEAR(std::stod(rows.at(row)[4]), *std::min_element(values.begin(), values.end()),
                0.0005);
    EXPECT_NEAR(std::stod(rows.at(row)[5]), *std::max_element(values.begin(), values.end()),
                0.0005);
  }
}

TEST(Summary, OneRunHasNoSpreadAndLostCallsNoJitter) {
  // Every packet lost: no packet reached the jitter buffer.
  const CliResult result =
      run({"--summary", "--set", "CoreLossRate=100", "--set", "linkfailinterval=500"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const auto rows = summaryRows(result.out);
  // No run had a jitter value, so the runs cell is 0 and every statistic is n/a.
  EXPECT_EQ(rows.at("JitterLevel"),
            (std::vector<std::string>{"ms", "0", "n/a", "n/a", "n/a", "n/a", "n/a", "n/a"}));
  // One run gives a mean, a min and a max, but the spread and the interval need at least two
  // values, so they are n/a.
  EXPECT_EQ(rows.at("LossRate"), (std::vector<std::string>{"%", "1", "100.000", "n/a", "100.000",
                                                           "100.000", "n/a", "n/a"}));
}

// A locale with a decimal comma in a private directory, built once a suite
// run by the CTest fixture comma_locale (tests/cli/CMakeLists.txt); a run
// outside CTest builds it on first use. Skipped where the system cannot.
class CommaLocale : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite; the locale is built only if its directory is
  // not there yet.
  static void SetUpTestSuite() {
    const std::filesystem::path directory = LINKWRIGHT_TEST_LOCALE_DIR;
    if (!std::filesystem::exists(directory / "de_DE.UTF-8")) {
      std::filesystem::create_directories(directory);
      const std::string command = "localedef -i de_DE -f UTF-8 " +
                                  (directory / "de_DE.UTF-8").string() + " >/dev/null 2>&1";
      // localedef's status is ignored; success is judged only by whether the locale directory
      // exists afterwards.
      static_cast<void>(std::system(command.c_str()));
    }
    // Shared by every test of the fixture; when it is false, SetUp skips each test before its body
    // runs.
    available_ = std::filesystem::exists(directory / "de_DE.UTF-8");
  }
  void SetUp() override {
    if (!available_) GTEST_SKIP() << "localedef cannot build de_DE.UTF-8 here";
  }
  // The environment that points the program at the private locale.
  static std::vector<std::pair<std::string, std::string>> localeEnvironment(
      std::vector<std::pair<std::string, std::string>> environment) {
    const std::filesystem::path directory = LINKWRIGHT_TEST_LOCALE_DIR;
    // LOCPATH makes glibc look up locale names in this directory as well as the system's.
    environment.emplace_back("LOCPATH", directory.string());
    // glibc's newlocale keeps the LOCPATH list it splits; the leak checker
    // of sanitizer builds is told to let that one pass.
    std::string leakOptions = "suppressions=" + std::string(LINKWRIGHT_TEST_LSAN_SUPPRESSIONS);
    // Any LSAN_OPTIONS of the test's own environment are appended after the suppressions, so they
    // still reach the child process.
    if (const char* given = std::getenv("LSAN_OPTIONS")) leakOptions += ":" + std::string(given);
    environment.emplace_back("LSAN_OPTIONS", leakOptions);
    return environment;
  }

  static inline bool available_ = false;
};

std::string withCommas(std::string text) {
  // Turns every '.' into ','; the reference files are compared this way, so any point in them that
  // is not a decimal point would also change.
  std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

TEST_F(CommaLocale, FieldsAndLogTakeTheComma) {
  TemporaryDirectory directory;
  // No arguments gives the default single run; only the locale differs from the reference vector.
  const CliResult result =
      runCli({}, directory.path(), localeEnvironment({{"LC_ALL", "de_DE.UTF-8"}}));
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out, withCommas(readFile(kVectors / "opening-values" / "stdout.tsv")));
  // EXPECT_TRUE on == reports a mismatch without printing both whole logs.
  EXPECT_TRUE(readFile(directory.path() / "logfile.dat") ==
              withCommas(readFile(kVectors / "opening-values" / "logfile.dat")));
}

TEST_F(CommaLocale, VariablesAreReadInTheirOrder) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> environment;
    const char* jitterLevel;
  };
  // The cases follow POSIX precedence: LC_ALL over LC_NUMERIC over LANG. An empty LC_ALL counts as
  // unset, and an uninstalled locale falls back to the point.
  const Case cases[] = {
      {"LC_NUMERIC", {{"LC_ALL", ""}, {"LC_NUMERIC", "de_DE.UTF-8"}}, "2,9mS"},
      {"LANG", {{"LC_ALL", ""}, {"LANG", "de_DE.UTF-8"}}, "2,9mS"},
      {"LC_ALL before LC_NUMERIC", {{"LC_ALL", "C"}, {"LC_NUMERIC", "de_DE.UTF-8"}}, "2.9mS"},
      {"LC_NUMERIC before LANG",
       {{"LC_ALL", ""}, {"LC_NUMERIC", "C"}, {"LANG", "de_DE.UTF-8"}},
       "2.9mS"},
      {"not installed", {{"LC_ALL", "xx_XX.UTF-8"}}, "2.9mS"},
      {"none set", {{"LC_ALL", ""}}, "2.9mS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CliResult result = run({}, localeEnvironment(c.environment));
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const auto lines = splitLines(result.out);
    // A default run prints a header line and one run line.
    ASSERT_EQ(lines.size(), 2u);
    // The first cell of the run line is the JitterLevel field text, where the separator shows.
    EXPECT_EQ(splitTabs(lines[1]).at(0), c.jitterLevel);
  }
}

// Numbers for programs keep the point whatever the locale.
TEST_F(CommaLocale, JsonAndPacketTableKeepThePoint) {
  TemporaryDirectory directory;
  const CliResult result = runCli({"--json", "--packets", "packets.csv"}, directory.path(),
                                  localeEnvironment({{"LC_ALL", "de_DE.UTF-8"}}));
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const auto object = nlohmann::json::parse(result.out);
  // The field texts follow the locale, but figures are JSON numbers, so jitterMs parses as a
  // number in spite of the comma locale.
  EXPECT_EQ(object.at("fields").at("JitterLevel"), "2,9mS");
  EXPECT_NEAR(object.at("figures").at("jitterMs").get<double>(), 2.93, 0.01);
  EXPECT_GT(object.at("delay").at("mouthToEarMs").at("mean").get<double>(), 100);
  const auto rows = splitLines(readFile(directory.path() / "packets.csv"));
  // The header line plus one line for each packet.
  ASSERT_EQ(rows.size(), 2056u);
  // rfind with position 0 tests a prefix: commas separate the columns, and the trailing "1." shows
  // that a decimal value keeps its point.
  EXPECT_EQ(rows[1].rfind("1,1,played,50,16,0,16,16,0,1.", 0), 0u) << rows[1];
}

TEST_F(CommaLocale, SummaryTakesTheComma) {
  const CliResult result =
      run({"--summary", "--runs", "2"}, localeEnvironment({{"LC_ALL", "de_DE.UTF-8"}}));
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const auto rows = summaryRows(result.out);
  // Two default runs lose nothing, so the mean prints as zero with three decimals and a comma.
  EXPECT_EQ(rows.at("LossRate")[2], "0,000");
}

TEST(OutputFailure, IsStatusOneWithAMessage) {
  struct Case {
    const char* name;
    StdoutTarget target;
    std::string message;
  };
  std::vector<Case> cases{
      {"closed", StdoutTarget::kClosed, "linkwright-cli: standard output is closed\n"},
  };
  // The device node lives in a directory of its own, so the run's directory holds only what the
  // program writes.
  TemporaryDirectory devices;  // apart, so the run's folder holds only what it writes
  const DeviceNode full(devices.path(), "full", DeviceKind::kFull);
  // The full-disk case is added only when DeviceNode could create the device; the closed case
  // always runs.
  if (full.path()) {
    cases.push_back({"full disk", StdoutTarget::kDevice,
                     "linkwright-cli: cannot write to standard output: No space left on device\n"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory directory;
    const CliResult result =
        runCli({"--runs", "2"}, directory.path(), {}, c.target, full.path().value_or(""));
    // Signal 0 means the program exited by itself rather than being killed.
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, c.message);
  }
  // The skip comes last, so the closed case above still ran and counted before the test is marked
  // skipped.
  if (!full.path()) GTEST_SKIP() << "the full disk case: " << full.whyNot();
}

// A reader that goes away (`| head`) is not a failure: the program ends as a
// filter does, by SIGPIPE, and says nothing.
TEST(OutputFailure, ReaderThatGoesAwayEndsTheProgramQuietly) {
  TemporaryDirectory directory;
  // --packets gives the program a table in progress when the pipe breaks.
  const CliResult result = runCli({"--runs", "3", "--packets", "packets.csv"}, directory.path(), {},
                                  StdoutTarget::kBrokenPipe);
  EXPECT_EQ(result.signal, SIGPIPE);
  EXPECT_EQ(result.err, "");
  // The table it was writing is discarded with the rest of the work.
  EXPECT_FALSE(std::filesystem::exists(directory.path() / "packets.csv"));
  // Apart from the log, nothing the program started may be left in the directory.
  for (const auto& entry : std::filesystem::directory_iterator(directory.path())) {
    EXPECT_EQ(entry.path().filename(), "logfile.dat");
  }
}

TEST(OutputFailure, ClosedOutputDoesNotLandInTheLog) {
  TemporaryDirectory directory;
  // The result is not needed; only the log's absence is checked.
  runCli({}, directory.path(), {}, StdoutTarget::kClosed);
  EXPECT_FALSE(std::filesystem::exists(directory.path() / "logfile.dat"));
}

}  // namespace
}  // namespace linkwright::testing
