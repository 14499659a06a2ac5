/*
 * Builds the text --list-settings prints by walking the setting registry in order, one block per
 * setting: name and label, kind, unit, range, quoted opening value, and the entries of list
 * settings. For the codec, access link and voice header lists it also writes the table constants
 * behind each entry. The line on how a value is read comes from wholeNumber first and otherwise
 * from the setting's NumberRule.
 */
#include "scenario/settings_listing.h"

#include <cstdio>

#include "base/message_text.h"
#include "base/shortest_number_text.h"
#include "scenario/catalogue.h"
#include "scenario/codec_table.h"
#include "scenario/link_framing_table.h"
#include "scenario/setting_registry.h"
#include "scenario/voice_header_table.h"

namespace linkwright {

namespace {

// A closed range reads like "1 to 100 ms". An open range reads "0 ms or more" or "above 0 ms",
// depending on lowestIncluded, so the unit's place differs between the two forms.
std::string rangeText(const SettingInfo& info) {
  if (!info.range) return "-";
  const SettingRange& range = *info.range;
  const std::string unit = info.unit.empty() ? "" : " " + std::string(info.unit);
  if (range.highest) {
    return shortestNumberText(range.lowest) + " to " + shortestNumberText(*range.highest) + unit;
  }
  if (range.lowestIncluded) return shortestNumberText(range.lowest) + unit + " or more";
  return "above " + shortestNumberText(range.lowest) + unit;
}

// kNone gives ""; settingsListing never prints it, because it checks for kNone first. The final
// return covers values outside the enumerators.
std::string_view ruleWords(NumberRule rule) {
  switch (rule) {
    case NumberRule::kNone:
      return "";
    case NumberRule::kStrict:
      return "the whole text as a number; any other text stops the run";
    case NumberRule::kLeading:
      return "its leading number; the rest is ignored, no number reads as 0";
    case NumberRule::kStrictAndLeading:
      return "the whole text as a number for the fixed delay, its leading number for the "
             "nominal delay";
  }
  return "";
}

// Every codec carries the same packet, so one serialization delay a link.
constexpr double kVoicePacketBytes = kCodecTable.front().payloadBytes;
static_assert(
    [] {
      for (const CodecRow& row : kCodecTable) {
        if (row.payloadBytes != kVoicePacketBytes) return false;
      }
      return true;
    }(),
    "the access links' listing gives one voice packet size for every codec");

// Catalogues are compared by identity, the same data pointer and size, not by contents; a copy
// with equal entries would not match.
bool sameCatalogue(Catalogue a, Catalogue b) {
  return a.data() == b.data() && a.size() == b.size();
}

// What each entry of the codec and access link lists stands for.
std::string entryConstants(const SettingInfo& info) {
  std::string text;
  if (sameCatalogue(info.catalogue, kCodecs)) {
    text += "  constants: the model's Ie and Bpl; the standard rating's (ITU-T G.113\n";
    text += "  Appendix I); the codec's delay at 20 ms packets, the voice in the classic\n";
    text += "  packet and its payload; the coder's frame and its bytes a ms (ITU-T G.711,\n";
    text += "  G.729), which make the payload of the codec's own packet\n";
    for (const CodecRow& row : kCodecTable) {
      text += "    " + std::string(row.text) + ": Ie " + shortestNumberText(row.ie) + ", Bpl " +
              shortestNumberText(row.bpl) + "; standard Ie " + shortestNumberText(row.g113Ie) +
              ", Bpl " + shortestNumberText(row.g113Bpl) + "; delay " +
              shortestNumberText(row.delayMs) + " ms, frame " + shortestNumberText(row.frameMs) +
              " ms, payload " + shortestNumberText(row.payloadBytes) + " bytes; coder frame " +
              shortestNumberText(row.codecFrameMs) + " ms, " +
              shortestNumberText(row.payloadBytesPerMs) +
              (row.payloadBytesPerMs == 1 ? " byte a ms\n" : " bytes a ms\n");
    }
  } else if (sameCatalogue(info.catalogue, kAccessLinkTypes)) {
    text += "  rates, the serialization delay of a " + shortestNumberText(kVoicePacketBytes) +
            "-byte voice packet, and the framing of the codec's own packet:\n";
    // Index i pairs catalogue entry i with kAccessLinkFramings[i], so both must list the link
    // types in the same order.
    for (std::size_t i = 0; i < info.catalogue.size(); ++i) {
      const CatalogueEntry& entry = info.catalogue[i];
      const double rateKbps = entry.value;
      // Bytes times 8 gives bits, and bits over kbit/s gives ms: a 160-byte packet on a 64 kbit/s
      // link takes 8 * 160 / 64 = 20 ms, printed as "20.000".
      const double delayMs = 8 * kVoicePacketBytes / rateKbps;
      char delay[32];
      std::snprintf(delay, sizeof delay, "%.3f", delayMs);
      text += "    " + std::string(entry.text) + ": " + shortestNumberText(rateKbps) + " kbit/s, " +
              delay + " ms, " + std::string(framingRow(kAccessLinkFramings[i].framing).name) + "\n";
    }
  } else if (sameCatalogue(info.catalogue, kVoiceHeaders)) {
    text += "  header and trailer bytes (RFC 3550, RFC 2508, RFC 3711):\n";
    for (const VoiceHeaderRow& row : kVoiceHeaderTable) {
      text += "    " + std::string(row.text) + ": " + shortestNumberText(row.bytes) + " bytes\n";
    }
  }
  return text;
}

}  // namespace

std::string settingsListing() {
  std::string text;
  for (const SettingInfo& info : allSettings()) {
    text += std::string(info.name) + "  " + std::string(info.label) + '\n';
    text += "  kind: " + std::string(settingKindWord(info.kind));
    if (!info.unit.empty()) text += "  unit: " + std::string(info.unit);
    if (info.range) text += "  range: " + rangeText(info);
    text += "  opening value: " + quotedForMessage(openingValueText(info)) + '\n';
    if (info.kind == SettingKind::kList) {
      text += "  entries:";
      for (std::size_t i = 0; i < info.catalogue.size(); ++i) {
        // The first entry is preceded by a space and each later entry by " | ".
        text += std::string(i == 0 ? " " : " | ") + std::string(info.catalogue[i].text);
      }
      text += '\n';
      text += entryConstants(info);
    }
    // A whole-number setting is described by that line alone, whatever its rule.
    if (info.wholeNumber) {
      text += "  read as: a whole number; --set and files refuse any other text\n";
    } else if (info.rule != NumberRule::kNone) {
      text += "  read as: " + std::string(ruleWords(info.rule)) + '\n';
    }
    text += "  " + std::string(info.help) + '\n';
  }
  return text;
}

}  // namespace linkwright
