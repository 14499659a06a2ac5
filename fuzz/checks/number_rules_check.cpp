#include "checks/number_rules_check.h"

#include <cmath>
#include <cstring>

#include "scenario/number_parsing.h"

namespace linkwright::fuzz {

std::string checkNumberRules(std::string_view text) {
  using Status = ParsedNumber::Status;
  const ParsedNumber strict = parseStrictNumber(text, '.');
  const ParsedNumber strictComma = parseStrictNumber(text, ',');
  const ParsedNumber leading = parseLeadingNumber(text);

  for (const ParsedNumber& parsed : {strict, strictComma, leading}) {
    if (parsed.status == Status::kOk && !std::isfinite(parsed.value)) {
      return "a rule accepted a number that is not finite";
    }
  }
  if (leading.status == Status::kNotANumber) return "the leading rule failed";
  if (strict.status == Status::kOk) {
    if (leading.status != Status::kOk) return "the leading rule rejected a strict number";
    // Compare bit patterns: 0 and -0 must agree too.
    if (std::memcmp(&strict.value, &leading.value, sizeof(double)) != 0) {
      return "the rules read different numbers";
    }
  }
  if (strict.status == Status::kOutOfRange && leading.status == Status::kOk) {
    // A whole text out of range is out of range when read from its start.
    return "the leading rule accepted what the strict rule found out of range";
  }
  return {};
}

}  // namespace linkwright::fuzz
