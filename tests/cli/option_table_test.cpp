// The option table against the program: every option honoured or refused
// by every command, the parser's errors in the program's words, and the
// texts made from the table (synopsis, man page, completion) in step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cli_process.h"
#include "option_documents.h"
#include "option_table.h"

namespace linkwright::testing {
namespace {

bool isLead(const std::string& argument) {
  const OptionInfo* option = findOption(argument);
  return option != nullptr && option->leads != 0;
}

// The arguments that make each command, before the option under test.
std::vector<std::string> commandBase(Command command) {
  switch (command) {
    case Command::kRun:
      return {};
    case Command::kStudy:
      return {"--sweep", "jitterbuff=40mS,60mS"};
    case Command::kRate:
      return {"--rate", "call.pcap"};
    case Command::kCaptureSweep:
      return {"--rate", "call.pcap", "--sweep", "jitterbuff=40mS,60mS"};
    case Command::kMerge:
      return {"--merge", "shard-0.jsonl", "shard-1.jsonl"};
  }
  return {};
}

bool available(const OptionInfo& option) {
#ifndef LINKWRIGHT_CLI_HAS_PNG
  if (option.name == "--png") return false;
#endif
#ifndef LINKWRIGHT_CLI_HAS_CHART
  for (const std::string& argument : option.example) {
    if (argument == "--plot") return false;
  }
#endif
  (void)option;
  return true;
}

class OptionMatrix : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    directory_ = new TemporaryDirectory;
    const auto& place = directory_->path();
    ASSERT_EQ(runCli({"--pcap", "call.pcap", "--log", "none"}, place).exitStatus, 0);
    writeFile(place / "busy.json", "{\"LocalAccOccup\": \"60\"}\n");
    for (const char* shard : {"0", "1"}) {
      const CliResult result = runCli({"--sweep", "jitterbuff=40mS,60mS", "--runs", "2", "--format",
                                       "jsonl", "--shard", std::string(shard) + "/2"},
                                      place);
      ASSERT_EQ(result.exitStatus, 0) << result.err;
      writeFile(place / ("shard-" + std::string(shard) + ".jsonl"), result.out);
    }
  }
  static void TearDownTestSuite() {
    delete directory_;
    directory_ = nullptr;
  }
  static TemporaryDirectory* directory_;
};

TemporaryDirectory* OptionMatrix::directory_ = nullptr;

// Each option against each command: honoured (status 0) where the table
// says the command takes it, refused (status 2, naming it) everywhere else,
// never run as if it were not given. Options that choose the command (the
// leads) and those that print a text and end are not pairs of this matrix.
TEST_F(OptionMatrix, EveryOptionIsHonouredOrRefusedByEveryCommand) {
  for (const OptionInfo& option : optionTable()) {
    if (option.leads != 0 || option.informational || !available(option)) continue;
    for (const CommandInfo& command : kCommandTable) {
      std::vector<std::string> example = option.example;
      // --figures picks --summary's figures outside a study.
      if (option.name == "--figures" &&
          (command.command == Command::kRun || command.command == Command::kRate)) {
        example.insert(example.begin(), "--summary");
      }
      const bool exampleLeads = std::any_of(example.begin(), example.end(), isLead);
      if (exampleLeads && command.command != Command::kStudy) continue;  // a study of its own
      std::vector<std::string> args =
          exampleLeads ? std::vector<std::string>{} : commandBase(command.command);
      args.insert(args.end(), example.begin(), example.end());
      const CliResult result = runCli(args, directory_->path());
      const std::string pair = option.name + " with " + std::string(command.name);
      if (appliesTo(option.commands, command.command)) {
        EXPECT_EQ(result.exitStatus, 0) << pair << " is refused: " << result.err;
        continue;
      }
      EXPECT_EQ(result.exitStatus, 2) << pair << " is not refused";
      // Refused by name: the option, or a companion of its example that the
      // command refuses first.
      bool named = result.err.find(option.name) != std::string::npos;
      for (const std::string& argument : example) {
        const OptionInfo* companion = findOption(argument);
        if (companion != nullptr && !appliesTo(companion->commands, command.command) &&
            result.err.find(argument) != std::string::npos) {
          named = true;
        }
      }
      EXPECT_TRUE(named) << pair << ": " << result.err;
    }
  }
}

// Honoured means shown: each option a capture's sweep takes changes what it
// prints or writes the file the option names, as in a sweep of runs.
TEST_F(OptionMatrix, ACaptureSweepShowsEveryOptionItHonours) {
  // Honoured with nothing to show in these examples: a capture's rating
  // reads no path setting, so --set, --scenario and --strict change nothing
  // here; the capture's streams are on port 5004 and payload type 0 already;
  // any number of jobs gives the same bytes (the captures test compares them).
  const std::set<std::string> unseen{"--set",      "--scenario",     "--strict",
                                     "--rtp-port", "--payload-type", "--jobs"};
  const std::set<std::string> written{".svg", ".png", ".json"};
  const std::vector<std::string> base = commandBase(Command::kCaptureSweep);
  const CliResult plain = runCli(base, directory_->path());
  ASSERT_EQ(plain.exitStatus, 0) << plain.err;
  std::set<std::string> shown;
  for (const OptionInfo& option : optionTable()) {
    if (option.leads != 0 || option.informational || !available(option)) continue;
    if (!appliesTo(option.commands, Command::kCaptureSweep) || unseen.count(option.name)) continue;
    std::vector<std::filesystem::path> files;
    for (const std::string& argument : option.example) {
      if (written.count(std::filesystem::path(argument).extension().string()))
        files.push_back(directory_->path() / argument);
    }
    for (const auto& file : files) std::filesystem::remove(file);
    std::vector<std::string> args = base;
    args.insert(args.end(), option.example.begin(), option.example.end());
    const CliResult result = runCli(args, directory_->path());
    ASSERT_EQ(result.exitStatus, 0) << option.name << ": " << result.err;
    if (files.empty()) {
      EXPECT_NE(result.out, plain.out) << option.name << " leaves the output as it was";
    }
    for (const auto& file : files) {
      EXPECT_TRUE(std::filesystem::exists(file)) << option.name << " writes no " << file;
      std::filesystem::remove(file);
    }
    shown.insert(option.name);
  }
  for (const char* name :
       {"--format", "--figures", "--best", "--manifest", "--no-header", "--base-delay"}) {
    EXPECT_TRUE(shown.count(name)) << name << " is not a capture sweep's";
  }
}

struct ParserCase {
  std::vector<std::string> args;
  std::string message;
};

TEST(ParserMessages, SayWhatIsWrongInTheProgramsWords) {
  TemporaryDirectory directory;
  for (const ParserCase& test : std::vector<ParserCase>{
           {{"--rate", "a.pcap", "--rate", "b.pcap"}, "--rate is given twice"},
           {{"--seed", "1", "--seed", "2"}, "--seed is given twice"},
           {{"--rate"}, "--rate needs a file name"},
           {{"--runs"}, "--runs needs a whole number of 1 or more"},
           {{"--rate", "a.pcap", "--plot-width", "500"}, "--rate excludes --plot-width"},
           {{"--sweep", "codectype=*", "--log", "x.dat"},
            "--log goes with plain runs, not a study"},
           {{"--rate", "a.pcap", "--sweep", "jitterbuff=*", "--runs", "2"},
            "--sweep over a capture excludes --runs: its points rate the capture's streams "
            "and run nothing"},
           {{"--rate", "a.pcap", "--sweep", "jitterbuff=*", "--json"},
            "--json and --summary print single runs; a study prints its rows with --format"},
       }) {
    const CliResult result = runCli(test.args, directory.path());
    EXPECT_EQ(result.exitStatus, 2) << test.message;
    EXPECT_EQ(splitLines(result.err).at(0), "linkwright-cli: " + test.message);
  }
}

TEST(Version, NamesTheProgramAndItsVersion) {
  TemporaryDirectory directory;
  const CliResult result = runCli({"--version"}, directory.path());
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, "linkwright-cli " LINKWRIGHT_TEST_VERSION "\n");
}

// The manual's synopsis is the table's: docs/command-line.md holds it
// between its markers as the build makes it.
TEST(Synopsis, InTheManualIsTheOneTheTableMakes) {
  const std::string page =
      readFile(std::filesystem::path(LINKWRIGHT_SOURCE_DIR) / "docs" / "command-line.md");
  const std::string begin = "<!-- synopsis: made from the option table -->\n";
  const std::string end = "<!-- end of synopsis -->";
  const std::size_t from = page.find(begin);
  const std::size_t to = page.find(end);
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  EXPECT_EQ(page.substr(from + begin.size(), to - from - begin.size()), synopsisMarkdown())
      << "run build/cli/linkwright-cli-documents and copy its command-line-synopsis.md";
}

std::set<std::string> optionsNamedIn(const std::string& text, const std::string& dash) {
  std::set<std::string> names;
  const std::regex option(dash + dash + "([a-z][a-z-]*[a-z])");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
       it != std::sregex_iterator(); ++it) {
    names.insert("--" + (*it)[1].str());
  }
  return names;
}

TEST(ManPage, DescribesEveryOptionOfTheHelp) {
  TemporaryDirectory directory;
  const CliResult help = runCli({"--help"}, directory.path());
  const std::string page =
      readFile(std::filesystem::path(LINKWRIGHT_DOCUMENTS_DIR) / "linkwright-cli.1");
  std::string unescaped = page;
  // man(7) writes a minus as \-.
  unescaped = std::regex_replace(unescaped, std::regex(R"(\\-)"), "-");
  const std::set<std::string> inHelp = optionsNamedIn(help.out, "-");
  ASSERT_GT(inHelp.size(), 30u);
  for (const OptionInfo& option : optionTable())
    EXPECT_TRUE(inHelp.count(option.name)) << option.name;
  for (const std::string& name : inHelp) {
    EXPECT_NE(unescaped.find(name), std::string::npos) << name;
  }
  for (const char* section : {".SH SYNOPSIS", ".SH OPTIONS", ".SH EXAMPLES", ".SH EXIT STATUS",
                              ".SH FILES", ".SH ENVIRONMENT"}) {
    EXPECT_NE(page.find(section), std::string::npos) << section;
  }
  // No line may start as a request the page did not mean.
  for (const std::string& line : splitLines(page)) {
    if (!line.empty() && line[0] == '.') {
      EXPECT_TRUE(std::regex_match(line, std::regex(R"(\.(TH|SH|SS|TP|B|BR|RI|I|PP|nf|fi)( .*)?)")))
          << line;
    }
  }
}

struct CompletionCase {
  std::string line;
  std::vector<std::string> expected;  // every one must be offered
  std::vector<std::string> absent;    // none may be
};

// The bash completion function, run as bash runs it, on a few prefixes.
TEST(BashCompletion, OffersOptionsSettingsEntriesFiguresAndFiles) {
  if (std::system("bash -c true") != 0) GTEST_SKIP() << "bash is not installed";
  TemporaryDirectory directory;
  writeFile(directory.path() / "busy.json", "{}");
  const std::string script = std::string(LINKWRIGHT_DOCUMENTS_DIR) + "/linkwright-cli.bash";
  for (const CompletionCase& test : std::vector<CompletionCase>{
           {"linkwright-cli --plot-",
            {"--plot-figure", "--plot-size", "--plot-title", "--plot-width"},
            {"--plot", "--runs"}},
           {"linkwright-cli --set LocalL",
            {"LocalLan=", "LocalLanOccup=", "LocalLink="},
            {"RemoteLAN="}},
           {"linkwright-cli --set LocalLan=100BaseT", {"100BaseT\\ Hub"}, {"10BaseT\\ Hub"}},
           {"linkwright-cli --sweep codectype=G.7", {"G.711PLC", "G.729A"}, {}},
           {"linkwright-cli --figures MOSCQvalue,Jit", {"MOSCQvalue,JitterLevel"}, {}},
           {"linkwright-cli --best MOS", {"MOSCQvalue", "MOSLQvalue"}, {"RCQvalue"}},
           {"linkwright-cli --format j", {"jsonl"}, {"csv"}},
           {"linkwright-cli --scenario bu", {"busy.json"}, {}},
       }) {
    const std::string command = "cd '" + directory.path().string() + "' && bash -c 'source \"" +
                                script +
                                "\"; COMP_LINE=\"$0\"; COMP_POINT=${#COMP_LINE}; _linkwright_cli; "
                                "printf \"%s\\n\" \"${COMPREPLY[@]}\"' '" +
                                test.line + "' > replies.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << test.line;
    const std::vector<std::string> replies = splitLines(readFile(directory.path() / "replies.txt"));
    for (const std::string& reply : test.expected) {
      EXPECT_NE(std::find(replies.begin(), replies.end(), reply), replies.end())
          << test.line << " lacks " << reply;
    }
    for (const std::string& reply : test.absent) {
      EXPECT_EQ(std::find(replies.begin(), replies.end(), reply), replies.end())
          << test.line << " offers " << reply;
    }
  }
}

}  // namespace
}  // namespace linkwright::testing
