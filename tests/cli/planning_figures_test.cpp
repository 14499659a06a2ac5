// The standard rating and the loss budget as --json, --breakdown and
// --packets give them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli_process.h"

namespace linkwright::testing {
namespace {

using OrderedJson = nlohmann::ordered_json;

// Losses at three stages, discards both ways, a delay past 100 ms; G.729A.
const std::vector<std::string> kLossyRuns{"--set",  "LocalDuplex=1",
                                          "--set",  "CoreLossRate=4",
                                          "--set",  "Jitter=30",
                                          "--set",  "Base_Delay=150",
                                          "--set",  "RemoteAccOccup=40",
                                          "--set",  "codectype=G.729A",
                                          "--set",  "jitterbuff=60mS",
                                          "--runs", "2",
                                          "--seed", "21"};

// Returns a copy of args with more appended; the caller's list is not changed.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Adds --json and parses each output line as one run; ordered_json keeps keys in written order, so
// keysOf can check that order.
std::vector<OrderedJson> jsonRuns(const std::vector<std::string>& args) {
  TemporaryDirectory directory;
  const CliResult result = runCli(with(args, {"--json"}), directory.path());
  // EXPECT rather than ASSERT: a failed run still returns whatever lines it printed, and callers
  // check the count.
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  std::vector<OrderedJson> runs;
  for (const std::string& line : splitLines(result.out)) runs.push_back(OrderedJson::parse(line));
  return runs;
}

std::vector<std::string> keysOf(const OrderedJson& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

// This order is the breakdown's row order: BreakdownLoss pairs kStageKeys[i] with labels[i].
const std::vector<std::string> kStageKeys{
    "localLan",        "localDuplexMismatch", "localAccess",          "coreLoss",
    "coreLinkFailure", "remoteAccess",        "remoteDuplexMismatch", "remoteLan"};

TEST(JsonStandard, RatesTheRunFromItsOwnFigures) {
  const auto runs = jsonRuns(kLossyRuns);
  ASSERT_EQ(runs.size(), 2u);
  for (const OrderedJson& run : runs) {
    const OrderedJson& standard = run.at("standard");
    // The keys must appear in exactly this order, not just all be present.
    EXPECT_EQ(keysOf(standard), (std::vector<std::string>{"taMs", "ppl", "burstR", "idte", "idle",
                                                          "idd", "ieEff", "r", "mos"}));
    const double packets = run.at("packets").get<double>();
    // With 40 lost and 10 discarded of 1000 packets, Ppl is 100·50/1000 = 5.0.
    const double ppl =
        100 * (run.at("lost").get<double>() + run.at("discarded").get<double>()) / packets;
    // DOUBLE_EQ allows only a few ULPs, so the program must compute Ppl the same way as this line.
    EXPECT_DOUBLE_EQ(standard.at("ppl").get<double>(), ppl);
    const double ta = standard.at("taMs").get<double>();
    EXPECT_NEAR(ta, run.at("delay").at("mouthToEarMs").at("mean").get<double>(), 1e-9);
    // G.107's Idd is zero at or below 100 ms, so these settings keep Ta well above that for the
    // Idd check to mean something.
    EXPECT_GT(ta, 200);
    const double burstR = standard.at("burstR").get<double>();
    // A burst ratio above 1 means the losses are bursty, which exercises the Ppl/BurstR term
    // below.
    EXPECT_GT(burstR, 1);

    // G.729A: Ie 11, Bpl 19 in the standard's table.
    EXPECT_NEAR(standard.at("ieEff").get<double>(), 11 + 84 * ppl / (ppl / burstR + 19), 1e-9);
    // At Ta = 200 ms x is 1, and Idd works out to 25·(1.12246 − 3.00069 + 2) ≈ 3.04.
    const double x = std::log2(ta / 100);
    EXPECT_NEAR(standard.at("idd").get<double>(),
                25 * (std::pow(1 + std::pow(x, 6), 1.0 / 6) -
                      3 * std::pow(1 + std::pow(x / 3, 6), 1.0 / 6) + 2),
                1e-9);
    // Ro 94.77 less Is 1.41 and the four impairments; the advantage factor A is 0, so it does not
    // appear.
    const double r = 94.77 - 1.41 - standard.at("idte").get<double>() -
                     standard.at("idle").get<double>() - standard.at("idd").get<double>() -
                     standard.at("ieEff").get<double>();
    EXPECT_NEAR(standard.at("r").get<double>(), r, 1e-9);
    // At R = 80: 1 + 2.8 + 80·20·20·7e-6 = 4.024; any R below 0 maps to 1.
    const double mos = r < 0 ? 1 : 1 + 0.035 * r + r * (r - 60) * (100 - r) * 7e-6;
    EXPECT_NEAR(standard.at("mos").get<double>(), mos, 1e-12);
  }
}

TEST(JsonLoss, AccountsForEveryImpairedPacket) {
  // The first-stage losses of every run, summed, so the test cannot pass with every run lossless.
  long charged = 0;
  for (const OrderedJson& run : jsonRuns(kLossyRuns)) {
    const OrderedJson& loss = run.at("loss");
    EXPECT_EQ(keysOf(loss), (std::vector<std::string>{"packets", "lost", "firstStage", "everyStage",
                                                      "discarded"}));
    // Both groups list the same stages in the same order.
    EXPECT_EQ(keysOf(loss.at("firstStage")), kStageKeys);
    EXPECT_EQ(keysOf(loss.at("everyStage")), kStageKeys);
    EXPECT_EQ(loss.at("packets"), run.at("packets"));
    EXPECT_EQ(loss.at("lost"), run.at("lost"));
    long first = 0;
    for (const std::string& key : kStageKeys) {
      const long firstHere = loss.at("firstStage").at(key).get<long>();
      // A packet first lost at a stage is also counted under that stage in everyStage, so
      // everyStage can never be the smaller.
      EXPECT_GE(loss.at("everyStage").at(key).get<long>(), firstHere) << key;
      first += firstHere;
    }
    // Each lost packet is charged to exactly one first stage, so the first-stage counts add up to
    // lost.
    EXPECT_EQ(first, run.at("lost").get<long>());
    EXPECT_EQ(
        loss.at("discarded").at("early").get<long>() + loss.at("discarded").at("late").get<long>(),
        run.at("discarded").get<long>());
    // Each of the three impaired stages of kLossyRuns must have lost at least one packet first.
    EXPECT_GT(loss.at("firstStage").at("localDuplexMismatch").get<long>(), 0);
    EXPECT_GT(loss.at("firstStage").at("coreLoss").get<long>(), 0);
    EXPECT_GT(loss.at("firstStage").at("remoteAccess").get<long>(), 0);
    // Behind the local duplex mismatch, some core losses are not first.
    EXPECT_GT(loss.at("everyStage").at("coreLoss").get<long>(),
              loss.at("firstStage").at("coreLoss").get<long>());
    charged += first;
  }
  EXPECT_GT(charged, 0);
}

TEST(JsonStandard, NoPlayedPacketGivesNullAndEveryLossCharged) {
  // With nothing played there is no rating to give, and the single run's every packet is charged
  // to the core first.
  const auto runs = jsonRuns({"--set", "CoreLossRate=100", "--set", "linkfailinterval=500"});
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].at("standard").is_null());
  EXPECT_EQ(runs[0].at("loss").at("firstStage").at("coreLoss"), runs[0].at("packets"));
}

// value with `decimals` decimals, then `suffix`.
std::string cellText(double value, int decimals, const std::string& suffix = "") {
  char text[64];
  // "%.*f" takes the precision from decimals, so cellText(3.14159, 3, " %") gives "3.142 %".
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text + suffix;
}

double percentOf(long count, long total) {
  // Converts before dividing, so 3 of 8 gives 37.5 rather than an integer quotient.
  return 100.0 * static_cast<double>(count) / static_cast<double>(total);
}

// The loss table counts both runs' packets, as --json gives them.
TEST(BreakdownLoss, TabulatesBothRunsBudgets) {
  TemporaryDirectory directory;
  const CliResult result = runCli(with(kLossyRuns, {"--breakdown"}), directory.path());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const auto runs = jsonRuns(kLossyRuns);
  ASSERT_EQ(runs.size(), 2u);
  const auto sum = [&](const std::string& group, const std::string& key) {
    return runs[0].at("loss").at(group).at(key).get<long>() +
           runs[1].at("loss").at(group).at(key).get<long>();
  };
  const long packets = runs[0].at("packets").get<long>() + runs[1].at("packets").get<long>();
  // Lost plus discarded over both runs; this is the denominator of the share column and the count
  // of the total row.
  const long impaired = runs[0].at("lost").get<long>() + runs[1].at("lost").get<long>() +
                        runs[0].at("discarded").get<long>() + runs[1].at("discarded").get<long>();
  // Label padded to 28 columns, then right-aligned cells: count in 10, percent of packets (three
  // decimals) in 14, share (one decimal) in 10, and any in 10 when given.
  const auto row = [&](const std::string& label, long count, const std::string& any) {
    std::string line = label + std::string(28 - label.size(), ' ');
    const std::string number = std::to_string(count);
    const std::string ofPackets = cellText(percentOf(count, packets), 3, " %");
    const std::string share = cellText(percentOf(count, impaired), 1, " %");
    line += std::string(10 - number.size(), ' ') + number;
    line += std::string(14 - ofPackets.size(), ' ') + ofPackets;
    line += std::string(10 - share.size(), ' ') + share;
    if (!any.empty()) line += std::string(10 - any.size(), ' ') + any;
    return line;
  };
  // Same order as kStageKeys, so labels[i] names stage kStageKeys[i].
  const std::vector<std::string> labels{
      "Local LAN",         "Local duplex mismatch", "Local access link",      "Core random loss",
      "Core link failure", "Remote access link",    "Remote duplex mismatch", "Remote LAN"};
  std::string expected =
      "Where the loss comes from, over " + std::to_string(packets) +
      " packets of 2 runs\n"
      "stage                          packets  % of packets     share       any\n";
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // The any column carries the everyStage total; the jitter buffer and total rows pass "" and so
    // have no any column.
    expected += row(labels[i], sum("firstStage", kStageKeys[i]),
                    std::to_string(sum("everyStage", kStageKeys[i]))) +
                "\n";
  }
  expected += row("Jitter buffer, early", sum("discarded", "early"), "") + "\n";
  expected += row("Jitter buffer, late", sum("discarded", "late"), "") + "\n";
  expected += row("Lost and discarded", impaired, "") + "\n";
  expected +=
      "  packets: each lost packet at the first stage on the path that lost it;\n"
      "  any: every stage that lost it, so a packet lost twice counts twice there;\n"
      "  share: of the lost and discarded packets\n";
  // Compares from the heading to the end of the output, so this table must be the last thing
  // printed.
  const std::size_t at = result.out.find("Where the loss comes from");
  ASSERT_NE(at, std::string::npos) << result.out;
  EXPECT_EQ(result.out.substr(at), expected);
}

// The standard rating's section: its cells are the means of --json's, and
// R-CQ's the means of the model's.
TEST(BreakdownStandard, SetsTheStandardBesideRcq) {
  TemporaryDirectory directory;
  const CliResult result = runCli(with(kLossyRuns, {"--breakdown"}), directory.path());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const auto runs = jsonRuns(kLossyRuns);
  ASSERT_EQ(runs.size(), 2u);
  const auto mean = [&](const std::string& group, const std::string& key) {
    return (runs[0].at(group).at(key).get<double>() + runs[1].at(group).at(key).get<double>()) / 2;
  };
  const auto cell = [](double value) {
    std::string text = cellText(value, 3);
    // Negating a zero impairment gives −0.0, which prints as "-0.000"; the expected text uses
    // "0.000".
    if (text == "-0.000") text = "0.000";
    return std::string(10 - text.size(), ' ') + text;
  };
  const auto row = [](const std::string& label, const std::string& g107, const std::string& cq) {
    return label + std::string(28 - label.size(), ' ') + g107 + cq + "\n";
  };
  // A dash right-aligned in ten columns, for cells R-CQ has no value for.
  const std::string dash = "         -";
  // The R-CQ Ie,eff cell is the codec's Ie 11 plus the model's own loss impairment.
  const double lossImpairment = mean("rating", "lossImpairment");
  // Impairments are shown negated because they are taken from R; the G.107 base 93.36 is 94.77 −
  // 1.41.
  const std::string expected =
      "Standard rating (ITU-T G.107) beside R-CQ, each the mean over 2 runs\n" +
      row("", "     G.107", "      R-CQ") +
      row("Delay rated (ms)", cell(mean("standard", "taMs")), cell(mean("rating", "rDelayMs"))) +
      row("Loss rated Ppl (%)", cell(mean("standard", "ppl")), cell(mean("standard", "ppl"))) +
      row("Burst ratio BurstR", cell(mean("standard", "burstR")), dash) +
      row("Base", cell(93.36), cell(93)) +
      row("Talker echo Idte", cell(-mean("standard", "idte")), dash) +
      row("Listener echo Idle", cell(-mean("standard", "idle")), dash) +
      row("Absolute delay Idd", cell(-mean("standard", "idd")),
          cell(-mean("rating", "delayImpairment"))) +
      row("Equipment and loss Ie,eff", cell(-mean("standard", "ieEff")),
          cell(-(11 + lossImpairment))) +
      row("R", cell(mean("standard", "r")), cell(mean("rating", "rCq"))) +
      row("MOS", cell(mean("standard", "mos")), cell(mean("figures", "mosCq"))) +
      "  G.107 with its default values (narrowband, A = 0): the delay is Ta, the\n"
      "  mean mouth-to-ear delay of the played packets (T = Ta, Tr = 2 Ta); base Ro\n"
      "  94.77 less Is 1.41; the codec's Ie 11 and Bpl 19 from ITU-T G.113 Appendix I;\n"
      "  R not clamped; MOS = 1 + 0.035 R + 7e-6 R (R - 60) (100 - R) for R 0 to 100\n"
      "  R-CQ: the delay is the jitter buffer's running average of the arriving\n"
      "  packets' network delay (each weighted 1/16) as it stands after the last\n"
      "  packet, plus the buffer, charged 0.1 per ms above 100 ms in the Idd row;\n"
      "  base 93; no burst ratio; R clamped to 0..100;\n"
      "  MOS = 1 + 0.033 R + 7e-6 R (R - 60) (100 - R)\n";
  const std::size_t at = result.out.find("Standard rating (ITU-T G.107)");
  ASSERT_NE(at, std::string::npos) << result.out;
  // Only the section's own length is compared, so output after it does not matter.
  EXPECT_EQ(result.out.substr(at, expected.size()), expected);
}

}  // namespace
}  // namespace linkwright::testing
