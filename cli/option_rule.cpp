/*
 * Builds parser validators that refuse text with a "takes …, not …" message. It also rewrites the
 * parser's validation errors so that the option's name runs straight into that message.
 */
#include "option_rule.h"

#include "base/message_text.h"

namespace linkwright {

namespace {

// Between the option's name and the rule's message the parser puts this.
constexpr std::string_view kRuleSeparator = ": takes ";

}  // namespace

CLI::Validator optionRule(std::string takes, std::function<bool(std::string_view)> accepts) {
  return CLI::Validator(
      [takes, accepts = std::move(accepts)](const std::string& text) {
        return accepts(text) ? std::string() : "takes " + takes + ", not " + quotedForMessage(text);
      },
      "");
}

std::string usageMessage(const CLI::ParseError& error) {
  std::string message = error.what();
  if (dynamic_cast<const CLI::ValidationError*>(&error) != nullptr) {
    const std::size_t at = message.find(kRuleSeparator);
    // Replacing the two characters ": " with a space turns "--runs: takes …" into "--runs takes
    // …"; only the first occurrence changes.
    if (at != std::string::npos) message.replace(at, 2, " ");
  }
  return message;
}

}  // namespace linkwright
