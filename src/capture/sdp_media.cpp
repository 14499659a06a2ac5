/*
 * Recognises SIP messages by their first word and reads the SDP body of one into a list of media
 * entries. Each m= line opens an entry, and the c=, a=rtpmap and a=ptime lines after it fill that
 * entry. A c= line before any m= sets the session address, which each later m= line copies until a
 * c= of its own replaces it. Addresses are normalised through inet_pton and inet_ntop, so an IPv6
 * address compares equal however it was spelled.
 */
#include "capture/sdp_media.h"

#include <arpa/inet.h>

#include <array>
#include <charconv>

namespace linkwright {

namespace {

// Each method keeps its trailing space, so a longer word such as "INVITEX" does not match;
// "SIP/2.0 " matches a response's status line.
constexpr std::array<std::string_view, 14> kSipMethods{
    "INVITE ", "ACK ",    "BYE ",    "CANCEL ", "OPTIONS ", "REGISTER ", "PRACK ",
    "UPDATE ", "INFO ",   "NOTIFY ", "SUBSCRIBE ", "REFER ", "MESSAGE ", "SIP/2.0 "};

// A carriage return is removed only from the end, which handles a CRLF line once it has been split
// at '\n'.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// Only a leading number has to parse: "96x" gives 96, and a sign is accepted, so callers check the
// ranges themselves.
std::optional<int> integerOf(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

// The next space-separated word of `rest`, which moves past it.
std::string_view nextWord(std::string_view& rest) {
  rest = trimmed(rest);
  const std::size_t end = rest.find(' ');
  const std::string_view word = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return word;
}

// "IN IP4 192.0.2.1" to the address as inet_ntop writes it (so that IPv6
// compares whatever its spelling), or empty.
std::string connectionAddress(std::string_view line) {
  nextWord(line);
  const std::string_view type = nextWord(line);
  std::string address(nextWord(line));
  address = address.substr(0, address.find('/'));  // multicast TTL
  // Any type other than "IP6", including a missing one, is read as IPv4.
  const int family = type == "IP6" ? AF_INET6 : AF_INET;
  std::array<unsigned char, 16> bytes{};
  // An address that does not parse gives an empty string, not an error.
  if (inet_pton(family, address.c_str(), bytes.data()) != 1) return {};
  char text[INET6_ADDRSTRLEN] = {};
  inet_ntop(family, bytes.data(), text, sizeof text);
  return text;
}

}  // namespace

bool looksLikeSip(std::string_view payload) {
  // The uppercase first byte rejects most binary payloads, such as RTP, before any string is
  // compared.
  if (payload.empty() || payload[0] < 'A' || payload[0] > 'Z') return false;
  for (const std::string_view method : kSipMethods) {
    if (payload.substr(0, method.size()) == method) return true;
  }
  return false;
}

std::vector<SdpMedia> sdpMediaOfSip(std::string_view message) {
  std::vector<SdpMedia> media;
  // The blank line before the body is searched first as CRLF and then as bare LF; with neither,
  // the whole text is read as a bare description.
  std::size_t body = message.find("\r\n\r\n");
  std::size_t skip = 4;
  if (body == std::string_view::npos) {
    body = message.find("\n\n");
    skip = 2;
  }
  std::string_view rest = body == std::string_view::npos ? message : message.substr(body + skip);
  // A body that does not start with "v=" gives no media, as with a SIP message that carries no
  // SDP.
  if (rest.substr(0, 2) != "v=") return media;
  std::string sessionAddress;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = trimmed(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.size() < 2 || line[1] != '=') continue;
    const std::string_view value = line.substr(2);
    switch (line[0]) {
      case 'c':
        if (media.empty()) {
          sessionAddress = connectionAddress(value);
        } else {
          media.back().address = connectionAddress(value);
        }
        break;
      case 'm': {
        std::string_view words = value;
        SdpMedia one;
        one.kind = std::string(nextWord(words));
        const std::string_view port = nextWord(words);
        const auto portNumber = integerOf(port.substr(0, port.find('/')));
        // "49170/2" reads as port 49170; a port that is not a number, or is outside 0-65535, skips
        // the m= line.
        if (!portNumber || *portNumber < 0 || *portNumber > 65535) break;
        one.port = static_cast<std::uint16_t>(*portNumber);
        nextWord(words);  // the transport: RTP/AVP, RTP/SAVP, ...
        while (!words.empty()) {
          // Format words that are not numbers in 0-127 are not kept.
          if (const auto type = integerOf(nextWord(words)); type && *type >= 0 && *type < 128) {
            one.payloadTypes.push_back(*type);
          }
        }
        one.address = sessionAddress;
        media.push_back(std::move(one));
        break;
      }
      case 'a': {
        // Attributes before the first m= belong to the session and are ignored.
        if (media.empty()) break;
        // "rtpmap:0 PCMU/8000" gives type 0, "PCMU" and 8000; "opus/48000/2" drops the channel
        // count.
        if (value.substr(0, 7) == "rtpmap:") {
          std::string_view words = value.substr(7);
          const auto type = integerOf(nextWord(words));
          std::string_view mapping = trimmed(words);
          const std::size_t slash = mapping.find('/');
          if (!type || slash == std::string_view::npos) break;
          std::string_view clock = mapping.substr(slash + 1);
          clock = clock.substr(0, clock.find('/'));  // channels
          const auto clockHz = integerOf(clock);
          if (!clockHz || *clockHz <= 0) break;
          media.back().rtpmaps.push_back(
              SdpPayloadMap{*type, std::string(mapping.substr(0, slash)), *clockHz});
        } else if (value.substr(0, 6) == "ptime:") {
          const auto ms = integerOf(trimmed(value.substr(6)));
          // "ptime:20" gives 20; a non-positive value leaves ptimeMs unset.
          if (ms && *ms > 0) media.back().ptimeMs = *ms;
        }
        break;
      }
      default:
        break;
    }
  }
  return media;
}

}  // namespace linkwright
