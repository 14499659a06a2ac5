/*
 * Builds the ten rows that set a G.107 standard rating beside the model's R-CQ terms, in one fixed
 * order for every report.
 */
#include "report/standard_rating_rows.h"

namespace linkwright {

std::array<StandardRatingRow, kStandardRatingRowCount> standardRatingRows(
    const StandardRating& standard, const RatingTerms& model, double modelMosCq) {
  using enum StandardRowUnit;
  // The standard's base is Ro minus Is, and impairments are negated so that each row shows what it
  // takes from R; the model's Ie,eff row is its codec plus loss impairment.
  return {{
      {"Delay rated (ms)", kMs, standard.taMs, model.rDelayMs},
      {"Loss rated Ppl (%)", kPercent, standard.ppl, model.packetLossPct},
      {"Burst ratio BurstR", kRatio, standard.burstR, std::nullopt},
      {"Base", kRTerm, kStandardRo - kStandardIs, model.baseR},
      {"Talker echo Idte", kRTerm, -standard.idte, std::nullopt},
      {"Listener echo Idle", kRTerm, -standard.idle, std::nullopt},
      {"Absolute delay Idd", kRTerm, -standard.idd, -model.delayImpairment},
      {"Equipment and loss Ie,eff", kRTerm, -standard.ieEff,
       -(model.codecIe + model.lossImpairment)},
      {"R", kRTerm, standard.r, model.rCq},
      {"MOS", kMos, standard.mos, modelMosCq},
  }};
}

}  // namespace linkwright
