#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <string_view>

namespace linkwright {

// A rule for one option's text, stated to the option parser: `takes` says
// what the option takes, and a text that `accepts` refuses is a usage error
// "--option takes <takes>, not "<text>"".
CLI::Validator optionRule(std::string takes, std::function<bool(std::string_view)> accepts);

// The parser's error as the command line says it: a broken rule reads as
// the option's own sentence, other errors as the parser words them.
std::string usageMessage(const CLI::ParseError& error);

}  // namespace linkwright
