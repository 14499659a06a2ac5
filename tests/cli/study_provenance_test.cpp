// What made a study, written beside it (--manifest) and in its JSON lines,
// and shards joined by --merge into the bytes of the unsharded study, or
// refused when they are not one study's whole set.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli_process.h"
#include "run/figure_catalogue.h"
#include "scenario/setting_registry.h"

namespace linkwright::testing {
namespace {

// Takes the prefix by value and appends to that copy, so shared prefixes such as kGrid and kStudy
// stay unchanged however many command lines are built from them.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Two sweep axes give 3 × 2 = 6 points, the "study of 6 points" named in the forged-shard error.
// There is no --runs or --seed here, so the refusal test can give each shard its own.
const std::vector<std::string> kGrid{
    "--sweep", "jitterbuff=40mS,60mS,80mS", "--sweep", "CoreLossRate=0,2", "--set", "hscale=200"};
// Fixed runs and seed: the merge tests compare the bytes of separate processes, and the manifests
// then record seed 1 and runs 3 rather than the null seed seen without --seed.
const std::vector<std::string> kStudy = with(kGrid, {"--runs", "3", "--seed", "1"});

TEST(StudyManifest, HoldsWhatMadeTheStudyMemberByMember) {
  TemporaryDirectory directory;
  // The file's CoreLossRate of 5 is there so the later check can show --set's 1 winning over it.
  writeFile(directory.path() / "busy.json", R"({"LocalLink": "ADSL", "CoreLossRate": "5"})");
  const std::vector<std::string> args{"--scenario", "busy.json",
                                      "--set",      "CoreLossRate=1",
                                      "--compare",  "codectype=G.711PLC,G.729A",
                                      "--runs",     "2",
                                      "--format",   "csv",
                                      "--manifest", "study.json"};
  const CliResult result = runCli(args, directory.path());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const std::string text = readFile(directory.path() / "study.json");
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  // The first newline is also the last character, so the file is exactly one line ending in '\n'.
  EXPECT_EQ(text.find('\n'), text.size() - 1);  // one line, as the JSON lines record
  // ordered_json keeps keys in file order; plain nlohmann::json would sort them and hide the order
  // checked next.
  const auto manifest = nlohmann::ordered_json::parse(text);
  std::vector<std::string> keys;
  for (const auto& [key, value] : manifest.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "commandLine", "study", "settings", "seed",
                                            "runs", "plotWidthTwips", "durationSeconds",
                                            "precision", "axes", "shard", "figures", "format"}));
  EXPECT_EQ(manifest.at("version"), LINKWRIGHT_TEST_VERSION);
  // The recorded command line is the program path followed by the arguments exactly as given, file
  // name included.
  EXPECT_EQ(manifest.at("commandLine"), with({LINKWRIGHT_CLI_PATH}, args));
  EXPECT_EQ(manifest.at("study"), "compare");
  const auto& settings = manifest.at("settings");
  // Every registered setting is written, not only those given, in registry order, each value a
  // string whatever its kind.
  ASSERT_EQ(settings.size(), allSettings().size());
  std::size_t i = 0;
  for (const auto& [name, value] : settings.items()) {
    EXPECT_EQ(name, allSettings()[i++].name);
    EXPECT_TRUE(value.is_string()) << name;
  }
  EXPECT_EQ(settings.at("LocalLink"), "ADSL");      // from the file
  EXPECT_EQ(settings.at("CoreLossRate"), "1");      // --set over the file
  EXPECT_EQ(settings.at("codectype"), "G.711PLC");  // the opening value the study replaces
  // Neither the scenario file nor --set names Check1, so this is the value the study starts from
  // without either, still written as a string.
  EXPECT_EQ(settings.at("Check1"), "0");
  // No --seed, --duration or --precision was given, so these members are JSON null rather than
  // absent.
  EXPECT_TRUE(manifest.at("seed").is_null());
  EXPECT_EQ(manifest.at("runs"), 2);
  // With no --plot-width the default is recorded; the merge refusal case shows a shard with
  // --plot-width 20000 differing from this same 10275.
  EXPECT_EQ(manifest.at("plotWidthTwips"), 10275);
  EXPECT_TRUE(manifest.at("durationSeconds").is_null());
  EXPECT_TRUE(manifest.at("precision").is_null());
  // One entry per study axis, naming the setting and its values in command-line order.
  EXPECT_EQ(manifest.at("axes"),
            nlohmann::ordered_json::parse(
                R"([{"setting": "codectype", "values": ["G.711PLC", "G.729A"]}])"));
  EXPECT_TRUE(manifest.at("shard").is_null());
  std::vector<std::string> figures;
  // No --figures was given, so the manifest lists every catalogue key in catalogue order.
  for (const FigureInfo& figure : figureCatalogue()) figures.emplace_back(figure.key);
  EXPECT_EQ(manifest.at("figures"), figures);
  EXPECT_EQ(manifest.at("format"), "csv");
}

TEST(StudyManifest, JsonLinesCarryItAsTheirFirstRecordAndTheRowsAfterIt) {
  TemporaryDirectory directory;
  // Shard 1/2 of the 6-point grid, in JSON lines, also writing the manifest to a file so the two
  // copies can be compared.
  const auto args = with(kStudy, {"--format", "jsonl", "--shard", "1/2", "--manifest", "m.json"});
  const CliResult jsonl = runCli(args, directory.path());
  ASSERT_EQ(jsonl.exitStatus, 0) << jsonl.err;
  const auto lines = splitLines(jsonl.out);
  ASSERT_EQ(lines.size(), 4u);  // the record and points 1, 3 and 5
  std::string manifest = readFile(directory.path() / "m.json");
  // Drops the file's trailing newline; the record embeds the manifest inside a single line.
  manifest.pop_back();
  EXPECT_EQ(lines[0], "{\"manifest\": " + manifest + "}");
  const auto parsed = nlohmann::json::parse(manifest);
  EXPECT_EQ(parsed.at("seed"), 1);
  EXPECT_EQ(parsed.at("runs"), 3);
  EXPECT_EQ(parsed.at("shard"), "1/2");
  EXPECT_EQ(parsed.at("format"), "jsonl");
  EXPECT_EQ(parsed.at("axes").size(), 2u);
  for (std::size_t row = 1; row < lines.size(); ++row) {
    // Shards take points by index: row r holds point 2r − 1, so rows 1, 2 and 3 hold points 1, 3
    // and 5.
    EXPECT_EQ(nlohmann::json::parse(lines[row]).at("point"), 2 * row - 1);
  }
  // The rows are those of the tsv, which gains nothing.
  const CliResult tsv = runCli(with(kStudy, {"--shard", "1/2"}), directory.path());
  // Header plus three rows: the tsv gets no manifest record, and its header still starts the file.
  EXPECT_EQ(splitLines(tsv.out).size(), 4u);
  EXPECT_EQ(splitLines(tsv.out)[0].rfind("point\t", 0), 0u);
}

// One merge scenario: the output format, and whether shards after shard 0 keep their header line.
struct MergeCase {
  const char* format;
  bool laterHeaders;  // the later shards with their header too
};

class MergeIntoTheUnsharded : public ::testing::TestWithParam<MergeCase> {};

// Runs the whole study once, then as three shards written to files, and expects --merge of those
// files to reproduce the whole output byte for byte.
TEST_P(MergeIntoTheUnsharded, GivesTheUnshardedBytes) {
  const MergeCase& c = GetParam();
  const std::string format = c.format;
  const bool jsonl = format == "jsonl";
  const auto study = with(kStudy, {"--format", format});
  TemporaryDirectory directory;
  const CliResult whole = runCli(study, directory.path());
  ASSERT_EQ(whole.exitStatus, 0) << whole.err;
  std::vector<std::string> files;
  // Shards are made and listed as 2, 0, 1, so the merge must order rows by the shard index in each
  // manifest, not by argument order.
  for (const char* shard : {"2", "0", "1"}) {  // in any order
    const std::string name = std::string("shard-") + shard;
    auto args = with(study, {"--shard", std::string(shard) + "/3"});
    // For tsv and csv the manifest is a separate file named like the shard with .json; JSON lines
    // carry it as their first record instead.
    if (!jsonl) args = with(args, {"--manifest", name + ".json"});
    // Only for tsv and csv without laterHeaders do shards 1 and 2 drop their header; jsonl shards
    // are never given --no-header.
    if (!c.laterHeaders && std::string(shard) != "0" && !jsonl) args.push_back("--no-header");
    const CliResult part = runCli(args, directory.path());
    ASSERT_EQ(part.exitStatus, 0) << part.err;
    // The shard file shares its base name with its manifest, e.g. shard-2.tsv beside shard-2.json,
    // which is how the merge finds it.
    writeFile(directory.path() / (name + "." + format), part.out);
    files.push_back(name + "." + format);
  }
  const CliResult merged = runCli(with({"--merge"}, files), directory.path());
  EXPECT_EQ(merged.err, "");
  EXPECT_EQ(merged.exitStatus, 0);
  EXPECT_EQ(merged.out, whole.out);
}

// Four cases: tsv with and without headers on later shards, csv, and jsonl.
INSTANTIATE_TEST_SUITE_P(Formats, MergeIntoTheUnsharded,
                         ::testing::Values(MergeCase{"tsv", false}, MergeCase{"tsv", true},
                                           MergeCase{"csv", false}, MergeCase{"jsonl", false}),
                         [](const ::testing::TestParamInfo<MergeCase>& testInfo) {
                           // Builds names such as "tsvWithEveryHeader" or "csv"; each must be
                           // unique within the suite, which the suffix keeps for the two tsv
                           // cases.
                           return std::string(testInfo.param.format) +
                                  (testInfo.param.laterHeaders ? "WithEveryHeader" : "");
                         });

TEST(Merge, RefusesShardsOfDifferentStudiesAndIncompleteSets) {
  struct Case {
    const char* name;
    std::vector<std::string> shard1;  // shard 1/2's runs and seed, or other settings
    std::vector<std::string> files;
    std::string error;
  };
  // Each case also fixes the exact stderr text, so the order in which the merge checks files and
  // manifest members is part of what is tested.
  const std::vector<Case> cases{
      {"seed",
       {"--seed", "2"},
       {"s-0.tsv", "s-1.tsv"},
       "the manifests of s-0.tsv and s-1.tsv differ in seed: 1 and 2"},
      {"runs",
       {"--runs", "4", "--seed", "1"},
       {"s-0.tsv", "s-1.tsv"},
       "the manifests of s-0.tsv and s-1.tsv differ in runs: 3 and 4"},
      {"setting",
       {"--set", "Jitter=3"},
       {"s-0.tsv", "s-1.tsv"},
       "the manifests of s-0.tsv and s-1.tsv differ in settings.Jitter: \"5\" and \"3\""},
      {"call length by duration",
       {"--runs", "3", "--seed", "1", "--duration", "120"},
       {"s-0.tsv", "s-1.tsv"},
       "the manifests of s-0.tsv and s-1.tsv differ in durationSeconds: null and 120"},
      {"call length by width",
       {"--runs", "3", "--seed", "1", "--plot-width", "20000"},
       {"s-0.tsv", "s-1.tsv"},
       "the manifests of s-0.tsv and s-1.tsv differ in plotWidthTwips: 10275 and 20000"},
      {"setting from a scenario file",
       {"--runs", "3", "--seed", "1", "--scenario", "busy.json"},
       {"s-0.tsv", "s-1.tsv"},
       "the manifests of s-0.tsv and s-1.tsv differ in settings.LocalLink: \"128k\" and "
       "\"ADSL\""},
      {"missing", {}, {"s-1.tsv"}, "shard 0/2 is missing"},
      {"twice", {}, {"s-0.tsv", "s-1.tsv", "s-1.tsv"}, "s-1.tsv and s-1.tsv are both shard 1/2"},
      {"no manifest",
       {},
       {"s-0.tsv", "s-1.tsv", "other.tsv"},
       "other.tsv has no manifest: neither a {\"manifest\": ...} first line nor other.json beside "
       "it"},
      {"unreadable",
       {},
       {"s-0.tsv", "gone.tsv"},
       "gone.tsv cannot be read: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory directory;
    // Written in every case but read only by the scenario-file case, where it turns shard 1's
    // LocalLink from "128k" into "ADSL".
    writeFile(directory.path() / "busy.json", R"({"LocalLink": "ADSL"})");
    for (const char* shard : {"0", "1"}) {
      auto args = with(kGrid, {"--shard", std::string(shard) + "/2", "--manifest",
                               std::string("s-") + shard + ".json"});
      // Shard 0 always gets runs 3 and seed 1; shard 1 gets the case's own arguments when there
      // are any.
      args = with(args, std::string(shard) == "1" && !c.shard1.empty()
                            ? c.shard1
                            : std::vector<std::string>{"--runs", "3", "--seed", "1"});
      const CliResult part = runCli(args, directory.path());
      ASSERT_EQ(part.exitStatus, 0) << part.err;
      writeFile(directory.path() / (std::string("s-") + shard + ".tsv"), part.out);
    }
    // A header-only file with no other.json beside it, for the "no manifest" case; gone.tsv is
    // never created, for the "unreadable" case.
    writeFile(directory.path() / "other.tsv", "point\n");
    const CliResult merged = runCli(with({"--merge"}, c.files), directory.path());
    // Refusals exit with 1, unlike the usage errors elsewhere, which exit with 2; standard output
    // stays empty either way.
    EXPECT_EQ(merged.exitStatus, 1);
    EXPECT_EQ(merged.out, "");
    EXPECT_EQ(merged.err, "linkwright-cli: --merge: " + c.error + "\n");
  }
}

// Returns a file's first line with its newline, so a tamper step can rewrite the rows under the
// original header. It expects a file with at least one line.
std::string header(const std::filesystem::path& file) {
  return splitLines(readFile(file)).front() + '\n';
}

// Shard files changed after they were written: each is named with the
// reason, and nothing is merged.
TEST(Merge, RefusesTamperedShardFilesWritingNothing) {
  struct Case {
    const char* name;
    // A plain function pointer: the captureless lambdas in the cases convert to it.
    void (*tamper)(const std::filesystem::path& directory);
    std::string error;
  };
  const std::vector<Case> cases{
      {"bogus row",
       [](const std::filesystem::path& directory) {
         const auto file = directory / "s-1.tsv";
         writeFile(file, header(file) + "1\tbogus\n");
       },
       "s-1.tsv line 2 has 2 columns; the study's rows have COLUMNS"},
      {"extra long column",
       [](const std::filesystem::path& directory) {
         const auto file = directory / "s-1.tsv";
         std::string row = splitLines(readFile(file))[1];
         // Appends 4 MiB of digits to the first row, well past the 1 MiB line limit the error
         // names.
         writeFile(file, header(file) + row + std::string(4 * 1024 * 1024, '9') + "\n");
       },
       "s-1.tsv line 2 is longer than 1 MiB: no study writes such a line"},
      {"forged shard count",
       [](const std::filesystem::path& directory) {
         // Both manifests are edited so they still agree with each other; only the claimed shard
         // count, now larger than the 6 points, is wrong. The 3 replaced characters are the /2"
         // after "shard": ".
         for (const char* name : {"s-0.json", "s-1.json"}) {
           std::string manifest = readFile(directory / name);
           const std::size_t shard = manifest.find("\"shard\": \"");
           manifest.replace(manifest.find("/2\"", shard), 3, "/1000000000\"");
           writeFile(directory / name, manifest);
         }
       },
       "the manifest of s-0.tsv claims 1000000000 shards of a study of 6 points"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory directory;
    for (const char* shard : {"0", "1"}) {
      const auto args = with(kStudy, {"--shard", std::string(shard) + "/2", "--manifest",
                                      std::string("s-") + shard + ".json"});
      const CliResult part = runCli(args, directory.path());
      ASSERT_EQ(part.exitStatus, 0) << part.err;
      writeFile(directory.path() / (std::string("s-") + shard + ".tsv"), part.out);
    }
    // The column count is read from the untouched header before tampering and put in place of
    // COLUMNS below (7 characters).
    const std::size_t columns =
        splitTabs(splitLines(readFile(directory.path() / "s-0.tsv"))[0]).size();
    c.tamper(directory.path());
    std::string error = c.error;
    if (const auto at = error.find("COLUMNS"); at != std::string::npos)
      error.replace(at, 7, std::to_string(columns));
    // The manifests are found beside the shards as s-0.json and s-1.json.
    const CliResult merged = runCli({"--merge", "s-0.tsv", "s-1.tsv"}, directory.path());
    EXPECT_EQ(merged.exitStatus, 1);
    EXPECT_EQ(merged.out, "");
    EXPECT_EQ(merged.err, "linkwright-cli: --merge: " + error + "\n");
  }
}

// Standard output opened to append to a file (`>>`): the merge writes as it
// checks, and a refusal found after it wrote takes all of that back, so the
// file holds its old text and nothing else is left beside it.
TEST(Merge, IntoAFileARefusalFoundLateLeavesOnlyTheOldText) {
  // Rows of every figure, so the merge writes well before the last row.
  const std::vector<std::string> study{"--sweep",      "CoreLossRate=0:0.99:0.01",
                                       "--runs",       "1",
                                       "--seed",       "1",
                                       "--set",        "hscale=100",
                                       "--plot-width", "10",
                                       "--format",     "jsonl"};
  TemporaryDirectory directory;
  const CliResult whole = runCli(study, directory.path());
  ASSERT_EQ(whole.exitStatus, 0) << whole.err;
  // The 100 loss values from 0 to 0.99 produce more than 256 KiB of rows, which the check makes
  // sure of.
  ASSERT_GT(whole.out.size(), 256u * 1024);
  for (const char* shard : {"0", "1"}) {
    const CliResult part =
        runCli(with(study, {"--shard", std::string(shard) + "/2"}), directory.path());
    ASSERT_EQ(part.exitStatus, 0) << part.err;
    writeFile(directory.path() / (std::string("s-") + shard + ".jsonl"), part.out);
  }
  struct Case {
    const char* name;
    bool tamper;
    int exitStatus;
    std::string merged;
    std::string err;
  };
  const std::vector<Case> cases{
      {"whole", false, 0, "old\n" + whole.out, ""},
      {"last row foreign", true, 1, "old\n",
       "linkwright-cli: --merge: s-1.jsonl line 51 is not the row of point 99 that shard 1/2 of "
       "100 points writes there\n"},
  };
  const auto merged = directory.path() / "merged.jsonl";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The edit stays for any case after this one, so the untampered case is listed first.
    if (c.tamper) {
      const auto file = directory.path() / "s-1.jsonl";
      std::string text = readFile(file);
      // Relabels the last row, point 99, as point 97, so the fault is found only after most of the
      // output has been written.
      text.replace(text.rfind("{\"point\": 99,"), 14, "{\"point\": 97,");
      writeFile(file, text);
    }
    // Resets the target to its old text before each case, because the first case's merge appends
    // to it.
    writeFile(merged, "old\n");
    // Standard output is opened in append mode on merged.jsonl, as a shell `>>` would open it.
    const CliResult result = runCli({"--merge", "s-0.jsonl", "s-1.jsonl"}, directory.path(), {},
                                    StdoutTarget::kAppend, merged);
    EXPECT_EQ(result.exitStatus, c.exitStatus);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(readFile(merged), c.merged);
    // The directory must hold only the three files, so no temporary file used to take back the
    // output is left behind.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory.path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"merged.jsonl", "s-0.jsonl", "s-1.jsonl"}));
  }
}

TEST(StudyProvenance, MistakesAreUsageErrorsThatWriteNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string reason;
  };
  const std::vector<Case> cases{
      {{"--merge", "a.tsv", "--sweep", "codectype=*"}, "--sweep excludes --merge"},
      {{"--seed", "1", "--merge", "a.tsv"}, "--seed excludes --merge"},
      {{"--merge"}, "--merge needs the file names of a study's shards"},
      {{"--manifest", "m.json"}, "--manifest needs a study: --sweep, --compare or --find"},
      {{"--sweep", "codectype=*", "--manifest", "no/such/dir/m.json"},
       "--manifest takes a file that can be written, not \"no/such/dir/m.json\""},
      {{"--sweep", "codectype=*", "--manifest", "m.svg", "--plot", "m.svg"},
       "--plot m.svg and --manifest m.svg name one file: give each output its own"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    TemporaryDirectory directory;
    const CliResult result = runCli(c.args, directory.path());
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(splitLines(result.err).at(0), "linkwright-cli: " + c.reason);
    // m.json must not exist afterwards, even in the cases that name it, because a usage error
    // writes no file.
    EXPECT_FALSE(std::filesystem::exists(directory.path() / "m.json"));
  }
}

}  // namespace
}  // namespace linkwright::testing
