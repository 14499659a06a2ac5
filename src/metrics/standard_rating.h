#pragma once

namespace linkwright {

// G.107's basic signal-to-noise ratio and simultaneous impairment at its
// default values.
inline constexpr double kStandardRo = 94.77;
inline constexpr double kStandardIs = 1.41;

// What the standard rating of a call is computed from.
struct StandardRatingInputs {
  double taMs = 0;      // mean mouth-to-ear delay of the played packets; T = Ta, Tr = 2 Ta
  double pplPct = 0;    // lost and discarded packets, % of the call's packets
  double burstR = 1;    // burst ratio of the impaired packets
  double codecIe = 0;   // the codec's equipment impairment (ITU-T G.113 Appendix I)
  double codecBpl = 0;  // the codec's packet-loss robustness (ITU-T G.113 Appendix I)
};

// The ITU-T G.107 rating with its default values (narrowband, A = 0) and its
// terms; R = 94.77 - 1.41 - idte - idle - idd - ieEff, unclamped.
struct StandardRating {
  double taMs = 0;
  double ppl = 0;  // %
  double burstR = 1;
  double codecIe = 0;
  double codecBpl = 0;
  double idte = 0;   // talker echo
  double idle = 0;   // listener echo
  double idd = 0;    // absolute delay
  double ieEff = 0;  // effective equipment impairment at ppl and burstR
  double r = 0;
  double mos = 0;  // from r, 1 below R 0 and 4.5 above R 100
};

StandardRating standardRating(const StandardRatingInputs& inputs);

// G.107's mapping of R to MOS.
double standardMosFromR(double r);

}  // namespace linkwright
