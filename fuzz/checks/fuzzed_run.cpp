#include "checks/fuzzed_run.h"

#include <array>
#include <string_view>
#include <variant>

#include "checks/run_invariants.h"
#include "scenario/catalogue.h"
#include "scenario/setting_registry.h"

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
  // Lists and texts first, one after another; then one byte whose bits are
  // the checks; then the zoom. An MTU box that does not decide its pair is
  // the opposite of its partner, as the window keeps it.
  for (const SettingInfo& setting : allSettings()) {
    if (const auto* list = std::get_if<ListSetting Scenario::*>(&setting.member)) {
      s.** list = listSetting(in, setting.catalogue);
    } else if (const auto* text = std::get_if<std::string Scenario::*>(&setting.member)) {
      s.** text = textSetting(in);
    }
  }
  const std::uint8_t checks = in.byte();
  int bit = 0;
  for (const SettingInfo& setting : allSettings()) {
    const auto* check = std::get_if<bool Scenario::*>(&setting.member);
    if (check == nullptr || (!setting.partner.empty() && !setting.decidesPair)) continue;
    s.** check = ((checks >> bit++) & 1) != 0;
    if (setting.decidesPair) {
      s.*std::get<bool Scenario::*>(findSetting(setting.partner)->member) = !(s.**check);
    }
  }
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
