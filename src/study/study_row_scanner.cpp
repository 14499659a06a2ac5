#include "study/study_row_scanner.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>

#include "base/cell_quoting.h"

namespace linkwright {

namespace {

// Past this many characters a number without an exponent may leave a
// double's range, so only conversion can tell.
constexpr std::size_t kSurelyFiniteNumberChars = 300;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The end of the run of digits at `at`, eight bytes a step: the numbers
// are most of a row.
const char* digitsEnd(const char* at, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    while (end - at >= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, at, sizeof word);
      // A byte is a digit when, less '0', it is below 10: the top bit of
      // each byte marks those that are not; a carry only runs on from a
      // byte that is marked itself, so the lowest mark is right.
      const std::uint64_t offset = word ^ 0x3030303030303030u;
      const std::uint64_t marks = ((offset + 0x7676767676767676u) | offset) & 0x8080808080808080u;
      if (marks != 0) return at + std::countr_zero(marks) / 8;
      at += 8;
    }
  }
  while (at < end && isDigit(*at)) ++at;
  return at;
}

// Compared a word at a time in line: the texts are short (a member's
// opening, a point's number) and a row holds a hundred of them, so a call
// to memcmp a text costs more than the comparison.
bool startsWith(const char* at, const char* end, std::string_view text) {
  std::size_t left = text.size();
  if (static_cast<std::size_t>(end - at) < left) return false;
  const char* wanted = text.data();
  for (; left >= sizeof(std::uint64_t); left -= sizeof(std::uint64_t)) {
    std::uint64_t got = 0;
    std::uint64_t want = 0;
    std::memcpy(&got, at, sizeof got);
    std::memcpy(&want, wanted, sizeof want);
    if (got != want) return false;
    at += sizeof got;
    wanted += sizeof want;
  }
  for (; left > 0; --left) {
    if (*at++ != *wanted++) return false;
  }
  return true;
}

// A number as std::from_chars reads it whole, as the full check asks.
bool convertsWhole(const char* begin, const char* end) {
  double value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value);
  return begin != end && error == std::errc() && stop == end;
}

// The end of a tsv or csv number of the plain shape (-12.5) that surely
// converts, else nullptr.
const char* plainNumberEnd(const char* at, const char* end) {
  const char* begin = at;
  if (at < end && *at == '-') ++at;
  const char* digits = at;
  at = digitsEnd(at, end);
  if (at == digits) return nullptr;
  if (at < end && *at == '.') {
    const char* fraction = at + 1;
    at = digitsEnd(fraction, end);
    if (at == fraction) return nullptr;
  }
  return static_cast<std::size_t>(at - begin) <= kSurelyFiniteNumberChars ? at : nullptr;
}

// The end of a JSON number at `at` that a JSON reader takes as a finite
// number, else nullptr.
const char* jsonNumberEnd(const char* at, const char* end) {
  const char* begin = at;
  if (at < end && *at == '-') ++at;
  const char* digits = at;
  at = digitsEnd(at, end);
  if (at == digits || (*digits == '0' && at - digits > 1)) return nullptr;
  if (at < end && *at == '.') {
    const char* fraction = at + 1;
    at = digitsEnd(fraction, end);
    if (at == fraction) return nullptr;
  }
  bool exponent = false;
  if (at < end && (*at == 'e' || *at == 'E')) {
    ++at;
    if (at < end && (*at == '+' || *at == '-')) ++at;
    const char* power = at;
    at = digitsEnd(power, end);
    if (at == power) return nullptr;
    exponent = true;
  }
  if (!exponent && static_cast<std::size_t>(at - begin) <= kSurelyFiniteNumberChars) return at;
  double value = 0;
  const auto [stop, error] = std::from_chars(begin, at, value);
  return error == std::errc() && stop == at && std::isfinite(value) ? at : nullptr;
}

// The end of a JSON string at `at` that holds only printable ASCII and no
// escape, so its bytes are its text; else nullptr.
const char* plainJsonStringEnd(const char* at, const char* end) {
  if (at == end || *at != '"') return nullptr;
  for (++at; at < end; ++at) {
    const auto byte = static_cast<unsigned char>(*at);
    if (byte == '"') return at + 1;
    if (byte == '\\' || byte < 0x20 || byte >= 0x80) return nullptr;
  }
  return nullptr;
}

bool isPlainJsonText(const std::string& text) {
  const std::string quoted = '"' + text + '"';
  return plainJsonStringEnd(quoted.data(), quoted.data() + quoted.size()) ==
         quoted.data() + quoted.size();
}

}  // namespace

StudyRowScanner::StudyRowScanner(StudyRowSyntax syntax, const std::vector<StudyColumn>& columns,
                                 const std::vector<StudyManifestAxis>& axes)
    : syntax_(syntax), columns_(columns), axes_(axes), axisIndex_(axes.size(), 0) {
  std::set<std::string_view> names;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const std::string& name = columns[c].name;
    jsonOpenings_.push_back((c == 0 ? "{" : ", ") + jsonString(name) + ": ");
    // A name written with escapes, or twice, is left to the full check.
    if (!isPlainJsonText(name) || !names.insert(name).second) jsonScannable_ = false;
  }
}

bool StudyRowScanner::accepts(std::string_view line, std::size_t point) {
  moveTo(point);
  return syntax_ == StudyRowSyntax::kJsonl ? acceptsJson(line) : acceptsCells(line);
}

void StudyRowScanner::moveTo(std::size_t point) {
  if (point == point_) return;
  if (point == point_ + 1) {
    // The next point: the axes turn over like an odometer's wheels.
    for (std::size_t i = axes_.size(); i-- > 0;) {
      if (++axisIndex_[i] < axes_[i].values.size()) break;
      axisIndex_[i] = 0;
    }
    std::size_t digit = pointTextSize_;
    while (digit > 0 && pointText_[digit - 1] == '9') pointText_[--digit] = '0';
    if (digit > 0) {
      ++pointText_[digit - 1];
    } else {
      std::memmove(pointText_ + 1, pointText_, pointTextSize_++);
      pointText_[0] = '1';
    }
  } else {
    std::size_t rest = point;
    for (std::size_t i = axes_.size(); i-- > 0;) {
      const std::size_t size = axes_[i].values.size();
      axisIndex_[i] = size == 0 ? 0 : rest % size;
      rest = size == 0 ? 0 : rest / size;
    }
    pointTextSize_ = static_cast<std::size_t>(
        std::to_chars(pointText_, pointText_ + sizeof pointText_, point).ptr - pointText_);
  }
  point_ = point;
}

const std::string& StudyRowScanner::axisValue(std::size_t axis) const {
  return axes_[axis].values[axisIndex_[axis]];
}

bool StudyRowScanner::acceptsJson(std::string_view line) const {
  if (!jsonScannable_) return false;
  const char* at = line.data();
  const char* const end = at + line.size();
  const std::string_view pointText(pointText_, pointTextSize_);
  std::size_t axis = 0;
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    const std::string& opening = jsonOpenings_[c];
    if (!startsWith(at, end, opening)) return false;
    at += opening.size();
    switch (columns_[c].kind) {
      case StudyColumnKind::kPoint:
        if (!startsWith(at, end, pointText)) return false;
        at += pointText.size();
        break;
      case StudyColumnKind::kAxis: {
        const std::string& value = axisValue(axis++);
        const char* stop = plainJsonStringEnd(at, end);
        if (stop == nullptr ||
            std::string_view(at + 1, static_cast<std::size_t>(stop - at - 2)) != value)
          return false;
        at = stop;
        break;
      }
      case StudyColumnKind::kRuns: {
        // A count a JSON reader takes as unsigned: no sign, no leading
        // zero, within 64 bits.
        const char* stop = digitsEnd(at, end);
        if (stop == at || stop - at > 19 || (*at == '0' && stop - at > 1)) return false;
        at = stop;
        break;
      }
      case StudyColumnKind::kText:
        at = startsWith(at, end, "null") ? at + 4 : plainJsonStringEnd(at, end);
        if (at == nullptr) return false;
        break;
      case StudyColumnKind::kStatistic:
        at = startsWith(at, end, "null") ? at + 4 : jsonNumberEnd(at, end);
        if (at == nullptr) return false;
        break;
    }
  }
  return end - at == 1 && *at == '}';
}

// The cell at `at`, csv quotes undone as the full check undoes them, with
// `at` moved to the separator after it or the end.
std::string_view StudyRowScanner::nextCell(const char*& at, const char* end) {
  const char* begin = at;
  if (syntax_ == StudyRowSyntax::kTsv) {
    // Cells are short: a search call would cost more than it saves.
    while (at < end && *at != '\t') ++at;
    return {begin, static_cast<std::size_t>(at - begin)};
  }
  while (at < end && *at != ',' && *at != '"') ++at;
  if (at == end || *at == ',') return {begin, static_cast<std::size_t>(at - begin)};
  unquoted_.assign(begin, at);
  bool quoted = false;
  for (; at < end && (quoted || *at != ','); ++at) {
    if (*at != '"') {
      unquoted_ += *at;
    } else if (quoted && end - at > 1 && at[1] == '"') {
      unquoted_ += '"';
      ++at;
    } else {
      quoted = !quoted;
    }
  }
  return unquoted_;
}

bool StudyRowScanner::cellIsGood(const StudyColumn& column, std::size_t axis,
                                 std::string_view cell) const {
  switch (column.kind) {
    case StudyColumnKind::kPoint:
      return cell == std::string_view(pointText_, pointTextSize_);
    case StudyColumnKind::kAxis:
      return cell == axisValue(axis);
    case StudyColumnKind::kRuns:
      return !cell.empty() && cell.size() <= 18 &&
             digitsEnd(cell.data(), cell.data() + cell.size()) == cell.data() + cell.size();
    case StudyColumnKind::kStatistic:
      return cell.empty() || convertsWhole(cell.data(), cell.data() + cell.size());
    case StudyColumnKind::kText:
      return true;
  }
  return false;
}

bool StudyRowScanner::acceptsCells(std::string_view line) {
  const char separator = syntax_ == StudyRowSyntax::kCsv ? ',' : '\t';
  const char* at = line.data();
  const char* const end = at + line.size();
  std::size_t axis = 0;
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    if (c > 0) {
      if (at == end) return false;
      ++at;  // the separator
    }
    const StudyColumn& column = columns_[c];
    if (column.kind == StudyColumnKind::kStatistic) {
      if (at == end || *at == separator) continue;  // no value
      const char* stop = plainNumberEnd(at, end);
      if (stop != nullptr && (stop == end || *stop == separator)) {
        at = stop;
        continue;
      }
    }
    if (!cellIsGood(column, axis, nextCell(at, end))) return false;
    if (column.kind == StudyColumnKind::kAxis) ++axis;
  }
  return at == end;
}

}  // namespace linkwright
