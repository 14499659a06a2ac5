/*
 * Checks that the settings listing prints each codec's, access link's and voice header's constants
 * under the heading of the setting they belong to. blockOf cuts the listing from a heading up to
 * the first following line that does not start with a space. Each expected line is searched for
 * only inside that block, so a line printed under another heading fails.
 */
#include "scenario/settings_listing.h"

#include <gtest/gtest.h>

#include <string>

namespace linkwright {
namespace {

// From a setting's heading to the next heading: the lines that follow it
// are indented.
std::string blockOf(const std::string& listing, const std::string& heading) {
  const std::size_t at = listing.find(heading);
  // A missing heading gives an empty block, so the search at the end fails cleanly instead of
  // slicing from npos.
  if (at == std::string::npos) return {};
  std::size_t end = at + heading.size();
  while (end < listing.size() && listing[end] == ' ') end = listing.find('\n', end) + 1;
  return listing.substr(at, end - at);
}

// The constants behind the codec and access link entries, each in its
// setting's block.
TEST(SettingsListingTest, GivesTheConstantsBehindCodecsAndLinks) {
  const std::string listing = settingsListing();
  struct Line {
    const char* setting;
    const char* text;
  };
  constexpr Line kLines[] = {
      {"codectype  Codec\n",
       "    G.711noPLC: Ie 0, Bpl 10; standard Ie 0, Bpl 4.3; delay 20 ms, frame 20 ms, payload "
       "256 bytes; coder frame 0.125 ms, 8 bytes a ms\n"},
      {"codectype  Codec\n",
       "    G.729A: Ie 11, Bpl 17; standard Ie 11, Bpl 19; delay 20 ms, frame 20 ms, payload 256 "
       "bytes; coder frame 10 ms, 1 byte a ms\n"},
      {"LocalLink  Local access link type\n", "    ADSL: 1500 kbit/s, 1.365 ms, PPPoA/AAL5\n"},
      {"LocalLink  Local access link type\n", "    T1: 1536 kbit/s, 1.333 ms, PPP/HDLC\n"},
      {"RemoteLink  Remote access link type\n",
       "    Cable Modem: 3000 kbit/s, 0.683 ms, Ethernet\n"},
      {"RemoteLink  Remote access link type\n", "    128k: 128 kbit/s, 16.000 ms, PPP/HDLC\n"},
      {"voiceheader  Voice headers\n", "    IP/UDP/RTP: 40 bytes\n"},
      {"voiceheader  Voice headers\n", "    SRTP: 50 bytes\n"},
  };
  for (const Line& line : kLines) {
    SCOPED_TRACE(line.text);
    // Each expected line has its own trace, so a failure names the line that is missing.
    EXPECT_NE(blockOf(listing, line.setting).find(line.text), std::string::npos);
  }
}

}  // namespace
}  // namespace linkwright
