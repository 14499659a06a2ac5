#include "checks/fuzzed_run.h"

#include <array>
#include <string_view>

#include "checks/run_invariants.h"
#include "scenario/catalogue.h"

namespace linkwright::fuzz {

namespace {

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint8_t byte() { return next_ < bytes_.size() ? bytes_[next_++] : 0; }
  std::uint32_t word() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | byte();
    return value;
  }
  std::string text(std::size_t maxLength) {
    const std::size_t length = byte() % (maxLength + 1);
    std::string result;
    for (std::size_t i = 0; i < length; ++i) result += static_cast<char>(byte());
    return result;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t next_ = 0;
};

// Texts that reach the interesting corners quickly; other bytes give raw text.
constexpr std::array<std::string_view, 20> kTexts{
    "0", "50", "100", "-1",     "62.5", "1e309", "-1e309", "1e300", "-1e300", "12abc",
    "",  " ",  "nan", "1e-400", "0.5",  "30",    "-5",     "1,5",   "150",    "1.2.3",
};

std::string textSetting(ByteReader& in) {
  const std::uint8_t choice = in.byte();
  if (choice < 2 * kTexts.size()) return std::string(kTexts[choice % kTexts.size()]);
  return in.text(24);
}

ListSetting listSetting(ByteReader& in, Catalogue catalogue) {
  const std::uint8_t choice = in.byte();
  if (choice < 240) return ListSetting::entry(catalogue, choice % catalogue.size());
  return ListSetting::typed(in.text(12));
}

}  // namespace

FuzzedRun decodeFuzzedRun(std::span<const std::uint8_t> bytes) {
  ByteReader in(bytes);
  FuzzedRun run;
  Scenario& s = run.scenario;
  s.localLanType = listSetting(in, kLanTypes);
  s.localLanOccupancyPct = textSetting(in);
  s.localAccessLinkType = listSetting(in, kAccessLinkTypes);
  s.localAccessOccupancyPct = textSetting(in);
  s.coreDelayMs = textSetting(in);
  s.coreJitterMs = textSetting(in);
  s.coreLossPct = textSetting(in);
  s.routeFlapStep = listSetting(in, kRouteFlapSizes);
  s.routeFlapIntervalS = textSetting(in);
  s.linkFailureDuration = listSetting(in, kLinkFailureDurations);
  s.linkFailureIntervalS = textSetting(in);
  s.remoteAccessLinkType = listSetting(in, kAccessLinkTypes);
  s.remoteAccessOccupancyPct = textSetting(in);
  s.remoteLanType = listSetting(in, kLanTypes);
  s.remoteLanOccupancyPct = textSetting(in);
  s.codec = listSetting(in, kCodecs);
  s.jitterBuffer = listSetting(in, kJitterBufferSizes);
  const std::uint8_t checks = in.byte();
  s.localLanDuplexMismatch = (checks & 1) != 0;
  s.localAccessQos = (checks & 2) != 0;
  s.localMtu500 = (checks & 4) != 0;
  s.localMtu1500 = !s.localMtu500;
  s.remoteLanDuplexMismatch = (checks & 8) != 0;
  s.remoteAccessQos = (checks & 16) != 0;
  s.remoteMtu500 = (checks & 32) != 0;
  s.remoteMtu1500 = !s.remoteMtu500;
  s.zoom = 2 + in.byte() % 199;
  // Small widths keep a run short: at most 15,000 packets.
  run.plotWidthTwips = static_cast<float>(in.word() % 3001);
  run.seed = in.word();
  return run;
}

std::string checkFuzzedRun(std::span<const std::uint8_t> bytes) {
  const FuzzedRun run = decodeFuzzedRun(bytes);
  class Source final : public DrawSource {
   public:
    explicit Source(std::uint32_t seed) : random(seed) {}
    float draw() override { return random.draw(); }
    RandomSource random;
  } source(run.seed);
  return checkRunInvariants(run.scenario, run.plotWidthTwips, source);
}

}  // namespace linkwright::fuzz
