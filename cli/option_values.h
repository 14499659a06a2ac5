#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace linkwright {

// The readers of option texts: each gives the value, or nothing when the
// text breaks the option's rule.

// A whole number written with digits only that fits.
std::optional<std::uint64_t> wholeNumber(std::string_view text);
std::optional<std::int64_t> readRuns(std::string_view text);
// A plain decimal number: digits first, so no sign, "inf" or "nan".
std::optional<double> readPlainNumber(std::string_view text);
std::optional<std::uint16_t> readRtpPort(std::string_view text);
std::optional<double> readBaseDelay(std::string_view text);
// A finite number above 0.
std::optional<double> positiveNumber(std::string_view text);
std::optional<std::int64_t> readMaxRuns(std::string_view text);
// --voice-share: a per cent above 0 and at most 100.
std::optional<double> readVoiceShare(std::string_view text);
// --erlangs: traffic from 0 to 100000 erlangs.
std::optional<double> readErlangs(std::string_view text);
// --blocking: a per cent above 0 and below 100.
std::optional<double> readBlocking(std::string_view text);

// A file can be written there without first writing it: an existing file
// that is writable, or a new name in a writable directory.
bool writablePlace(const std::string& file);

// The catalogue indices a --figures text names, or why it names none.
std::vector<std::size_t> figureList(const std::string& text, std::string& error);

}  // namespace linkwright
