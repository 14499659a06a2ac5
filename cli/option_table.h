#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace linkwright {

// What a command line does, by the options that lead it: plain runs, a
// study of runs, a capture rated, a capture's buffer or codec sweep, or
// shards joined.
enum class Command : unsigned {
  kRun = 1,
  kStudy = 2,
  kRate = 4,
  kCaptureSweep = 8,
  kMerge = 16,
};

using CommandSet = unsigned;

constexpr CommandSet operator|(Command a, Command b) {
  return static_cast<CommandSet>(a) | static_cast<CommandSet>(b);
}
constexpr CommandSet operator|(CommandSet a, Command b) {
  return a | static_cast<CommandSet>(b);
}
constexpr bool appliesTo(CommandSet set, Command command) {
  return (set & static_cast<CommandSet>(command)) != 0;
}

inline constexpr CommandSet kAnyCommand = 31;

struct CommandInfo {
  Command command;
  std::string_view name;  // as tests and docs call it
};

inline constexpr CommandInfo kCommandTable[] = {
    {Command::kRun, "run"},     {Command::kStudy, "study"},
    {Command::kRate, "rate"},   {Command::kCaptureSweep, "capture sweep"},
    {Command::kMerge, "merge"},
};

// Where --help describes an option.
enum class OptionGroup { kOptions, kStudies, kCallLength };

// How many texts an option takes.
enum class ValueCount {
  kFlag,       // none
  kOnce,       // one, and the option given once
  kEachTime,   // one each time the option is given
  kManyAfter,  // one or more after one mention (--merge FILE...)
};

// What a shell completes after the option.
enum class Completion { kNone, kFile, kDirectory, kSetting, kFigure, kFigureList, kWords };

struct HelpEntry {
  OptionGroup group;
  std::string form;  // as the help shows it, e.g. "--runs N"
  std::string text;  // lines without their indent
};

// One option of linkwright-cli: everything the parser, the help, the
// synopsis, the man page, the completions and the refusals know of it.
struct OptionInfo {
  std::string name{};       // the long name, as messages say it
  std::string shortName{};  // "-h" or empty
  std::string valueName{};  // "N", "FILE"; empty for a flag
  ValueCount count = ValueCount::kOnce;
  std::string takes{};                   // what the text is, for messages: "a file name"
  std::optional<CLI::Validator> rule{};  // checked while the parser reads the text
  CommandSet commands = 0;               // the commands that honour it
  CommandSet leads = 0;                  // the commands it starts
  std::vector<std::string> needs{};      // options it goes with only (the parser says so)
  std::vector<std::string> excludes{};   // options it cannot go with (the parser says so)
  std::vector<HelpEntry> help{};         // none: another option's entry describes it
  std::string synopsis{};                // its item in the synopsis; empty: none of its own
  std::vector<std::string> example{};    // arguments that show it at work in a real command
  Completion completion = Completion::kNone;
  std::vector<std::string> words{};  // for Completion::kWords
  bool informational = false;        // prints a text and ends, whatever else is given
};

// Every option, in the order the help lists them within each group.
const std::vector<OptionInfo>& optionTable();

// The option called `name` (its long or short name), or nullptr.
const OptionInfo* findOption(std::string_view name);

const CommandInfo& commandInfo(Command command);

// The help lines of one group: each entry's form, then its text in a column.
std::string optionHelpBlock(OptionGroup group);

// The synopsis: a line, wrapped, for each command.
std::string synopsisText(std::string_view program, std::string_view firstIndent);

}  // namespace linkwright
