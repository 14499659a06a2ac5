/*
 * Computes the G.107 E-model rating of a call from its mean delay, loss and codec figures: each
 * impairment is worked out on its own and subtracted from kStandardRo minus kStandardIs, and the
 * unclamped R is then mapped to MOS.
 */
#include "metrics/standard_rating.h"

#include <cmath>

namespace linkwright {

namespace {

// G.107's default values.
constexpr double kRoe = kStandardRo;
constexpr double kTelrDb = 65;
constexpr double kWeplDb = 110;

double talkerEcho(double tMs) {
  const double terv =
      kTelrDb - 40 * std::log10((1 + tMs / 10) / (1 + tMs / 150)) + 6 * std::exp(-0.3 * tMs * tMs);
  const double re = 80 + 2.5 * (terv - 14);
  const double half = (kRoe - re) / 2;
  // + 0.0 turns the -0 of T = 0 into 0.
  return (half + std::sqrt(half * half + 100) - 1) * (1 - std::exp(-tMs)) + 0.0;
}

double listenerEcho(double trMs) {
  const double rle = 10.5 * (kWeplDb + 7) * std::pow(trMs + 1, -0.25);
  const double half = (kStandardRo - rle) / 2;
  return half + std::sqrt(half * half + 169);
}

double absoluteDelay(double taMs) {
  // There is no delay impairment up to 100 ms, and none for NaN; at 200 ms x is 1 and Idd comes to
  // about 3.04.
  if (!(taMs > 100)) return 0;
  const double x = std::log10(taMs / 100) / std::log10(2.0);
  return 25 * (std::pow(1 + std::pow(x, 6), 1.0 / 6) -
               3 * std::pow(1 + std::pow(x / 3, 6), 1.0 / 6) + 2);
}

}  // namespace

double standardMosFromR(double r) {
  if (r < 0) return 1;
  if (r > 100) return 4.5;
  // The cubic meets the clamps: R 0 gives 1 and R 100 gives 4.5, while R 60 gives 3.1.
  return 1 + 0.035 * r + r * (r - 60) * (100 - r) * 7e-6;
}

StandardRating standardRating(const StandardRatingInputs& inputs) {
  StandardRating rating;
  rating.taMs = inputs.taMs;
  rating.ppl = inputs.pplPct;
  rating.burstR = inputs.burstR;
  rating.codecIe = inputs.codecIe;
  rating.codecBpl = inputs.codecBpl;
  rating.idte = talkerEcho(inputs.taMs);
  // Listener echo takes the round trip, twice the one-way mean delay.
  rating.idle = listenerEcho(2 * inputs.taMs);
  rating.idd = absoluteDelay(inputs.taMs);
  const double ppl = inputs.pplPct;
  // With Ie 0, Bpl 10, ppl 10 % and burst ratio 1, this is 95 × 10 / 20 = 47.5.
  rating.ieEff =
      inputs.codecIe + (95 - inputs.codecIe) * ppl / (ppl / inputs.burstR + inputs.codecBpl);
  rating.r = kStandardRo - kStandardIs - rating.idte - rating.idle - rating.idd - rating.ieEff;
  rating.mos = standardMosFromR(rating.r);
  return rating;
}

}  // namespace linkwright
