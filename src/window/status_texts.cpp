/*
 * Formats status texts: numbers with thousands separators, call lengths in seconds, and the packet
 * count a run at a given zoom simulates. That count is obtained through wholePackets and
 * classicCallLength, so it matches the run's own figure.
 */
#include "window/status_texts.h"

#include <cmath>

#include "output/plot_call_length.h"

namespace linkwright {

QString groupedNumber(std::int64_t value) {
  QString digits = QString::number(value < 0 ? -value : value);
  // Worked example: 51375 gives the digits "51375", and a comma is inserted at position 2, giving
  // "51,375". A negative value is grouped by its magnitude and gets its sign back afterwards.
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char(','));
  return value < 0 ? QLatin1Char('-') + digits : digits;
}

QString callLengthText(std::int64_t packets, Milliseconds interval) {
  // Whole milliseconds, so the seconds are exact and carry no trailing zeros.
  const std::int64_t ms = std::llround(static_cast<double>(packets) * interval.count());
  QString text = groupedNumber(ms / 1000);
  if (const std::int64_t rest = ms % 1000; rest != 0) {
    // Padding keeps the leading zeros: a rest of 50 becomes "050" and then "05", giving "41.05 s".
    QString fraction = QString::number(rest).rightJustified(3, QLatin1Char('0'));
    while (fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
    text += QLatin1Char('.') + fraction;
  }
  return text + QStringLiteral(" s");
}

std::int64_t packetsAtZoom(int hscale, Milliseconds interval) {
  return wholePackets(classicCallLength(hscale), interval);
}

QString zoomReadoutText(int hscale, Milliseconds interval) {
  const std::int64_t packets = packetsAtZoom(hscale, interval);
  return groupedNumber(packets) + QStringLiteral(" packets, ") + callLengthText(packets, interval);
}

}  // namespace linkwright
