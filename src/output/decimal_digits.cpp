#include "output/decimal_digits.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace linkwright {

namespace {

// GCC and clang both have it; __extension__ keeps -Wpedantic quiet.
__extension__ typedef unsigned __int128 Uint128;

constexpr std::array<std::uint64_t, 20> kPowersOfTen{
    1ULL,
    10ULL,
    100ULL,
    1000ULL,
    10000ULL,
    100000ULL,
    1000000ULL,
    10000000ULL,
    100000000ULL,
    1000000000ULL,
    10000000000ULL,
    100000000000ULL,
    1000000000000ULL,
    10000000000000ULL,
    100000000000000ULL,
    1000000000000000ULL,
    10000000000000000ULL,
    100000000000000000ULL,
    1000000000000000000ULL,
    10000000000000000000ULL,
};
constexpr std::uint64_t kSmallest15Digits = 100000000000000ULL;
constexpr std::uint64_t kBeyond15Digits = 1000000000000000ULL;

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes `count` digits of `value` ending just before `end`, two at a time.
void writeDigits(char* end, std::uint32_t value, int count) {
  for (; count >= 2; count -= 2) {
    const std::uint32_t pair = 2 * (value % 100);
    value /= 100;
    *--end = kDigitPairs[pair + 1];
    *--end = kDigitPairs[pair];
  }
  if (count == 1) *--end = static_cast<char>('0' + value);
}

void setDigits(DecimalDigits& out, std::uint64_t fifteenDigits, int exponent) {
  // Two 32-bit halves: their divisions are cheaper than 64-bit ones.
  constexpr std::uint64_t kLowHalf = 100000000;
  char* digits = out.digits.data();
  writeDigits(digits + 15, static_cast<std::uint32_t>(fifteenDigits % kLowHalf), 8);
  writeDigits(digits + 7, static_cast<std::uint32_t>(fifteenDigits / kLowHalf), 7);
  std::size_t count = DecimalDigits::kSignificantDigits;
  while (count > 1 && digits[count - 1] == '0') --count;
  out.count = count;
  out.exponent = exponent;
}

// x = m × 2^e2 exactly; x × 10^k = m × 10^k × 2^e2 fits in 128 bits for the
// range taken here, so the rounding below sees the exact value.
bool fastDecimalDigits(double magnitude, DecimalDigits& out) {
  if (!(magnitude >= 1e-5 && magnitude < 1e15)) return false;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const auto biasedExponent = static_cast<int>(bits >> 52);
  const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int shift = 1075 - biasedExponent;  // x = mantissa / 2^shift

  // x lies in [2^(52-shift), 2^(53-shift)), so this is the decimal exponent
  // of x or one below it (78913 / 2^18 is log10(2) to within 1e-6).
  int exponent = ((52 - shift) * 78913) >> 18;
  const int k = DecimalDigits::kSignificantDigits - 1 - exponent;
  if (k < 0 || k >= static_cast<int>(kPowersOfTen.size()) || shift <= 0 || shift >= 124) {
    return false;
  }
  const Uint128 scaled = Uint128{mantissa} * kPowersOfTen[static_cast<std::size_t>(k)];
  const Uint128 unit = Uint128{1} << shift;
  Uint128 quotient = scaled >> shift;
  Uint128 remainder = scaled & (unit - 1);
  Uint128 half = unit >> 1;
  if (quotient >= kBeyond15Digits) {
    // One decade up: the digit dropped joins the remainder.
    const auto wide = static_cast<std::uint64_t>(quotient);  // below 10^16
    remainder += Uint128{wide % 10} << shift;
    quotient = wide / 10;
    half = Uint128{5} << shift;
    ++exponent;
  }
  if (quotient < kSmallest15Digits) return false;
  if (remainder > half || (remainder == half && (quotient & 1) != 0)) ++quotient;
  if (quotient == kBeyond15Digits) {
    quotient = kSmallest15Digits;
    ++exponent;
  }
  setDigits(out, static_cast<std::uint64_t>(quotient), exponent);
  return true;
}

}  // namespace

DecimalDigits decimalDigitsByToChars(double magnitude) {
  // "d.ddddddddddddddde+XXX" at most; to_chars rounds correctly and never
  // looks at the C locale.
  std::array<char, 32> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                    std::chars_format::scientific, DecimalDigits::kSignificantDigits - 1);
  const char* e = std::find(buffer.data(), result.ptr, 'e');

  DecimalDigits out;
  for (const char* p = buffer.data(); p != e; ++p) {
    if (*p != '.') out.digits[out.count++] = *p;
  }
  while (out.count > 1 && out.digits[out.count - 1] == '0') --out.count;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), result.ptr, out.exponent);
  return out;
}

DecimalDigits decimalDigits(double magnitude) {
  DecimalDigits out;
  if (fastDecimalDigits(magnitude, out)) return out;
  return decimalDigitsByToChars(magnitude);
}

}  // namespace linkwright
