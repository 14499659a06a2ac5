/*
 * Writes a study manifest as one line of JSON by joining strings in a fixed key order, and reads
 * it back through nlohmann's ordered_json, throwing StudyManifestError at the first member that is
 * missing or of the wrong type. A manifest's axes can be very large, so before parsing, a
 * bracket-level scanner finds the top-level members and a literal matcher reads the axes in place
 * when they are spelled exactly as axesJson writes them. The JSON tree then only sees "[]" in
 * their place. readStudyManifestBeside goes further: when a text matches a known manifest member
 * for member except for commandLine and shard, only those two are parsed. studyManifestDifference
 * renders each field as it is written and reports the first one that differs.
 */
#include "study/study_manifest.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "base/cell_quoting.h"
#include "study/study_axis.h"

namespace linkwright {

namespace {

using Json = nlohmann::ordered_json;

// As jsonString, appended in place: most texts need no escape, and an axis
// can hold 100,000 of them.
void appendJsonString(std::string& out, const std::string& text) {
  // A text with no quote, backslash or control byte can go between quotes as it stands; bytes from
  // 0x80 up are copied unchanged.
  const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
    return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
  });
  if (!plain) {
    // Anything needing an escape is handed to jsonString whole.
    out += jsonString(text);
    return;
  }
  out += '"';
  out += text;
  out += '"';
}

// The ", " separator matters: writtenAxes matches this spelling character for character, so {"a",
// "b"} must become ["a", "b"].
std::string stringArray(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ", ";
    appendJsonString(out, texts[i]);
  }
  out += ']';
  return out;
}

std::string seedJson(const std::optional<std::uint32_t>& seed) {
  return seed ? std::to_string(*seed) : "null";
}

// halfWidth goes through studyNumberText, so 0.5 is written "0.5" and 2.0 as "2".
std::string precisionJson(const std::optional<StudyManifestPrecision>& precision) {
  if (!precision) return "null";
  return "{\"figure\": " + jsonString(precision->figure) +
         ", \"halfWidth\": " + studyNumberText(precision->halfWidth) +
         ", \"maxRuns\": " + std::to_string(precision->maxRuns) + '}';
}

std::string durationJson(const std::optional<double>& seconds) {
  return seconds ? studyNumberText(*seconds) : "null";
}

// Capture is null here only for comparison; studyManifestJson leaves the member out when there is
// no capture.
std::string captureJson(const std::optional<StudyManifestCapture>& capture) {
  if (!capture) return "null";
  return "{\"file\": " + jsonString(capture->file) +
         ", \"bytes\": " + std::to_string(capture->bytes) +
         ", \"digest\": " + jsonString(capture->digest) + '}';
}

// Each axis is written as {"setting": S, "values": [...]}; changing this spacing takes new
// manifests off writtenAxes' fast path, though the full JSON reading still reads them.
std::string axesJson(const std::vector<StudyManifestAxis>& axes) {
  std::string out = "[";
  for (std::size_t i = 0; i < axes.size(); ++i) {
    out += std::string(i ? ", " : "") + "{\"setting\": " + jsonString(axes[i].setting) +
           ", \"values\": " + stringArray(axes[i].values) + '}';
  }
  return out + ']';
}

// Any type not named as string, array or object is reported as "a whole number", which fits the
// number_unsigned callers. A negative or fractional "runs" parses as another number type and fails
// here.
const Json& member(const Json& object, const char* key, nlohmann::json::value_t type,
                   bool nullable = false) {
  const auto found = object.find(key);
  if (found == object.end()) throw StudyManifestError(std::string("it has no \"") + key + '"');
  if (found->type() != type && !(nullable && found->is_null())) {
    throw StudyManifestError(std::string("its \"") + key + "\" is not " +
                             (type == nlohmann::json::value_t::string   ? "a string"
                              : type == nlohmann::json::value_t::array  ? "an array"
                              : type == nlohmann::json::value_t::object ? "an object"
                                                                        : "a whole number"));
  }
  return *found;
}

// Fails on the first element that is not a string, naming the member it came from.
std::vector<std::string> strings(const Json& array, const char* key) {
  std::vector<std::string> texts;
  texts.reserve(array.size());
  for (const Json& item : array) {
    if (!item.is_string())
      throw StudyManifestError(std::string("its \"") + key + "\" holds a non-string");
    texts.push_back(item.get<std::string>());
  }
  return texts;
}

// Reads "K/N". The `used` counts reject trailing text such as "1/4x", and the caught exception
// covers "/4", where stoul gets no digits. "3/4" passes, but "4/4" and "0/0" fail the range test.
std::optional<StudyShard> parseShard(const std::string& text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) return std::nullopt;
  try {
    std::size_t used = 0;
    StudyShard shard;
    shard.index = std::stoul(text.substr(0, slash), &used);
    if (used != slash) return std::nullopt;
    shard.count = std::stoul(text.substr(slash + 1), &used);
    if (used != text.size() - slash - 1 || shard.count < 1 || shard.index >= shard.count)
      return std::nullopt;
    return shard;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool isJsonSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A top-level member of an object's text: its key and its value as written.
struct MemberText {
  // The key keeps its quotes, so callers compare against "\"axes\"" and the like.
  std::string_view key;  // quotes included
  std::string_view value;
};

// The members of the object that `json` is, found by its strings and
// brackets alone: the values are not read, so only their text is known
// good. None when the text is not shaped as one object.
std::optional<std::vector<MemberText>> topLevelMembers(std::string_view json) {
  // One cursor shared by all three lambdas; each leaves it just past what it consumed.
  std::size_t at = 0;
  const auto skipSpace = [&] {
    while (at < json.size() && isJsonSpace(json[at])) ++at;
  };
  // Moves past the string opening at `at`; false when it never closes.
  const auto skipString = [&] {
    // A backslash skips the next character, so an escaped quote does not end the string.
    for (++at; at < json.size(); ++at) {
      if (json[at] == '\\') {
        ++at;
      } else if (json[at] == '"') {
        ++at;
        return true;
      }
    }
    return false;
  };
  // Skips one value without checking it: `tru` passes, and the later JSON parse rejects it. At
  // depth 0 it stops before a comma, whitespace or the enclosing object's closing brace.
  const auto skipValue = [&] {
    std::size_t depth = 0;
    while (at < json.size()) {
      const char c = json[at];
      if (c == '"') {
        if (!skipString()) return false;
      } else if (c == '{' || c == '[') {
        ++depth;
        ++at;
      } else if (c == '}' || c == ']') {
        if (depth == 0) return true;
        --depth;
        ++at;
      } else if (depth == 0 && (c == ',' || isJsonSpace(c))) {
        return true;
      } else {
        ++at;
      }
      // A top-level string, or a bracket that closes the value's own nesting, ends the value right
      // after it; `[1, {"a": 2}]` ends after its final ']'.
      if (depth == 0 && (c == '"' || c == '}' || c == ']')) return true;
    }
    // Reaching the end is acceptable only with no bracket open, and the caller then rejects the
    // missing closing brace anyway.
    return depth == 0;
  };
  std::vector<MemberText> members;
  skipSpace();
  if (at == json.size() || json[at] != '{') return std::nullopt;
  ++at;
  skipSpace();
  // An empty object has no members to scan.
  if (at < json.size() && json[at] == '}') {
    ++at;
  } else {
    for (;;) {
      if (at == json.size() || json[at] != '"') return std::nullopt;
      const std::size_t key = at;
      if (!skipString()) return std::nullopt;
      MemberText member{json.substr(key, at - key), {}};
      skipSpace();
      if (at == json.size() || json[at] != ':') return std::nullopt;
      ++at;
      skipSpace();
      const std::size_t value = at;
      // An empty value, as in `"a": ,`, is rejected.
      if (!skipValue() || at == value) return std::nullopt;
      member.value = json.substr(value, at - value);
      members.push_back(member);
      skipSpace();
      if (at == json.size()) return std::nullopt;
      // After each value only '}' (done) or ',' (next member) may follow; a trailing comma then
      // fails the key test above.
      if (json[at++] == '}') break;
      if (json[at - 1] != ',') return std::nullopt;
      skipSpace();
    }
  }
  skipSpace();
  // Nothing but whitespace may follow the object.
  if (at != json.size()) return std::nullopt;
  return members;
}

// The axes as studyManifestJson spells them, read in place; none for any
// other spelling or a text that needs decoding, which the JSON reading
// takes. A fine sweep's axes hold 100,000 values, which a JSON tree holds
// at many times their size.
std::optional<std::vector<StudyManifestAxis>> writtenAxes(std::string_view text) {
  // Succeeds only on the exact output of axesJson; any other layout gives none so the tree reading
  // takes it.
  std::vector<StudyManifestAxis> axes;
  std::size_t at = 0;
  const auto literal = [&](std::string_view expected) {
    // substr clamps at the end, so a text that runs out simply fails to match.
    if (text.substr(at, expected.size()) != expected) return false;
    at += expected.size();
    return true;
  };
  // Printable ASCII without escapes reads as itself.
  const auto plainString = [&](std::string& out) {
    if (at >= text.size() || text[at] != '"') return false;
    const std::size_t begin = ++at;
    while (at < text.size() && text[at] != '"') {
      const auto byte = static_cast<unsigned char>(text[at]);
      // Non-ASCII or escaped text needs decoding, so it falls back to the tree reading; for
      // example, a value holding "é" does.
      if (byte < 0x20 || byte > 0x7e || byte == '\\') return false;
      ++at;
    }
    // A string still open at the end is rejected.
    if (at == text.size()) return false;
    out.assign(text.substr(begin, at - begin));
    ++at;
    return true;
  };
  if (!literal("[")) return std::nullopt;
  if (!literal("]")) {
    for (;;) {
      StudyManifestAxis axis;
      if (!literal("{\"setting\": ") || !plainString(axis.setting) || !literal(", \"values\": ["))
        return std::nullopt;
      if (!literal("]")) {
        for (;;) {
          // The value is filled in place; on failure the partly built axes are dropped with the
          // none.
          if (!plainString(axis.values.emplace_back())) return std::nullopt;
          if (literal("]")) break;
          if (!literal(", ")) return std::nullopt;
        }
      }
      if (!literal("}")) return std::nullopt;
      axes.push_back(std::move(axis));
      if (literal("]")) break;
      if (!literal(", ")) return std::nullopt;
    }
  }
  // The axes value must be consumed exactly, so spare spaces such as "[ {" rule out the fast path.
  if (at != text.size()) return std::nullopt;
  return axes;
}

// The manifest's text with its axes read aside and left as [], when they
// are written as studyManifestJson writes them and named once.
std::optional<std::vector<StudyManifestAxis>> axesReadAside(std::string_view json,
                                                            std::string& rest) {
  // Requires the whole text to be one object with exactly one "axes" key; a duplicate is left to
  // the JSON reading to resolve.
  const auto members = topLevelMembers(json);
  if (!members) return std::nullopt;
  const MemberText* axes = nullptr;
  for (const MemberText& member : *members) {
    // A key with an escape could spell "axes" too.
    if (member.key.find('\\') != std::string_view::npos) return std::nullopt;
    if (member.key != "\"axes\"") continue;
    if (axes != nullptr) return std::nullopt;
    axes = &member;
  }
  if (axes == nullptr) return std::nullopt;
  auto read = writtenAxes(axes->value);
  if (!read) return std::nullopt;
  // The value is a view into `json`, so its offset is the pointer difference.
  const auto begin = static_cast<std::size_t>(axes->value.data() - json.data());
  rest.reserve(json.size() - axes->value.size() + 2);
  rest.append(json.substr(0, begin));
  rest += "[]";
  // `{"axes": [{...}], "shard": null}` becomes `{"axes": [], "shard": null}`, and the tree reading
  // still sees a well-formed array.
  rest.append(json.substr(begin + axes->value.size()));
  return read;
}

}  // namespace

// {1, 4} gives "1/4", which parseShard reads back.
std::string studyShardText(const StudyShard& shard) {
  return std::to_string(shard.index) + '/' + std::to_string(shard.count);
}

// Keys follow the struct's order, and axes must keep exactly axesJson's spelling for the fast
// reading. Capture is left out when absent, while the other optional fields are written as null.
std::string studyManifestJson(const StudyManifest& manifest) {
  std::string settings = "{";
  for (std::size_t i = 0; i < manifest.settings.size(); ++i) {
    settings += (i ? ", " : "") + jsonString(manifest.settings[i].first) + ": " +
                jsonString(manifest.settings[i].second);
  }
  settings += '}';
  return "{\"version\": " + jsonString(manifest.version) +
         ", \"commandLine\": " + stringArray(manifest.commandLine) +
         ", \"study\": " + jsonString(manifest.study) +
         (manifest.capture ? ", \"capture\": " + captureJson(manifest.capture) : std::string()) +
         ", \"settings\": " + settings + ", \"seed\": " + seedJson(manifest.seed) +
         ", \"runs\": " + std::to_string(manifest.runs) +
         ", \"plotWidthTwips\": " + studyNumberText(manifest.plotWidthTwips) +
         ", \"durationSeconds\": " + durationJson(manifest.durationSeconds) +
         ", \"precision\": " + precisionJson(manifest.precision) +
         ", \"axes\": " + axesJson(manifest.axes) + ", \"shard\": " +
         (manifest.shard ? jsonString(studyShardText(*manifest.shard)) : std::string("null")) +
         ", \"figures\": " + stringArray(manifest.figures) +
         ", \"format\": " + jsonString(manifest.format) + '}';
}

std::string studyManifestRecord(const StudyManifest& manifest) {
  return "{\"manifest\": " + studyManifestJson(manifest) + '}';
}

// Members are checked in the struct's order, so the error names the first bad one in that order.
StudyManifest readStudyManifest(std::string_view json) {
  using Type = nlohmann::json::value_t;
  std::string rest;
  std::optional<std::vector<StudyManifestAxis>> axes = axesReadAside(json, rest);
  Json root;
  try {
    // `rest` holds the text with axes replaced by [] when they were read aside; it outlives the
    // parse.
    root = Json::parse(axes ? std::string_view(rest) : json);
  } catch (const nlohmann::json::exception&) {
    throw StudyManifestError("it is not JSON");
  }
  if (!root.is_object()) throw StudyManifestError("it is not a JSON object");
  StudyManifest manifest;
  manifest.version = member(root, "version", Type::string).get<std::string>();
  manifest.commandLine = strings(member(root, "commandLine", Type::array), "commandLine");
  manifest.study = member(root, "study", Type::string).get<std::string>();
  // A missing capture is allowed, but a present one must be an object; null is rejected.
  if (root.contains("capture")) {
    const Json& capture = member(root, "capture", Type::object);
    manifest.capture =
        StudyManifestCapture{member(capture, "file", Type::string).get<std::string>(),
                             member(capture, "bytes", Type::number_unsigned).get<std::uint64_t>(),
                             member(capture, "digest", Type::string).get<std::string>()};
  }
  for (const auto& [name, value] : member(root, "settings", Type::object).items()) {
    if (!value.is_string())
      throw StudyManifestError("its setting \"" + name + "\" is not a string");
    manifest.settings.emplace_back(name, value.get<std::string>());
  }
  const Json& seed = member(root, "seed", Type::number_unsigned, true);
  if (!seed.is_null()) {
    // A seed must fit 32 bits: 4294967295 is read, 4294967296 is "too big".
    if (seed.get<std::uint64_t>() > 4294967295u)
      throw StudyManifestError("its \"seed\" is too big");
    manifest.seed = seed.get<std::uint32_t>();
  }
  const Json& runs = member(root, "runs", Type::number_unsigned);
  manifest.runs = runs.get<std::int64_t>();
  // Any number type is accepted because studyNumberText writes 3.0 as "3", which parses as an
  // integer that member's strict type test would reject. A missing key yields a null Json and the
  // same error.
  const Json& width = root.contains("plotWidthTwips") ? root.at("plotWidthTwips") : Json();
  if (!width.is_number()) throw StudyManifestError("its \"plotWidthTwips\" is not a number");
  manifest.plotWidthTwips = width.get<double>();
  // A missing or null duration leaves durationSeconds unset.
  const Json& duration = root.contains("durationSeconds") ? root.at("durationSeconds") : Json();
  if (!duration.is_number() && !duration.is_null())
    throw StudyManifestError("its \"durationSeconds\" is not a number");
  if (duration.is_number()) manifest.durationSeconds = duration.get<double>();
  const Json& precision = member(root, "precision", Type::object, true);
  if (!precision.is_null()) {
    // halfWidth is tested as any number for the same reason as plotWidthTwips; absent or
    // non-numeric, both are reported as missing.
    const Json& halfWidth = precision.contains("halfWidth") ? precision.at("halfWidth") : Json();
    if (!halfWidth.is_number()) throw StudyManifestError("its precision has no \"halfWidth\"");
    manifest.precision = StudyManifestPrecision{
        member(precision, "figure", Type::string).get<std::string>(), halfWidth.get<double>(),
        member(precision, "maxRuns", Type::number_unsigned).get<std::int64_t>()};
  }
  // Fetched even when the axes were read aside, so its type is still checked; it is then [] and
  // the loop adds nothing.
  const Json& axesMember = member(root, "axes", Type::array);
  if (axes) manifest.axes = std::move(*axes);
  for (const Json& axis : axesMember) {
    if (!axis.is_object()) throw StudyManifestError("its \"axes\" holds a non-object");
    manifest.axes.push_back(
        StudyManifestAxis{member(axis, "setting", Type::string).get<std::string>(),
                          strings(member(axis, "values", Type::array), "values")});
  }
  const Json& shard = member(root, "shard", Type::string, true);
  if (!shard.is_null()) {
    manifest.shard = parseShard(shard.get<std::string>());
    if (!manifest.shard) throw StudyManifestError("its \"shard\" is not K/N");
  }
  manifest.figures = strings(member(root, "figures", Type::array), "figures");
  manifest.format = member(root, "format", Type::string).get<std::string>();
  return manifest;
}

// Both texts are split into top-level members; they must agree in count, key order and key
// spelling, with unique, escape-free keys. Every other member must match text for text.
std::optional<StudyManifestShardPart> readStudyManifestShardPart(std::string_view json,
                                                                 std::string_view knownJson) {
  using Type = nlohmann::json::value_t;
  const auto members = topLevelMembers(json);
  const auto knownMembers = topLevelMembers(knownJson);
  if (!members || !knownMembers || members->size() != knownMembers->size()) return std::nullopt;
  std::string_view commandLine;
  std::string_view shard;
  std::set<std::string_view> keys;
  for (std::size_t i = 0; i < members->size(); ++i) {
    const MemberText& member = (*members)[i];
    const MemberText& knownMember = (*knownMembers)[i];
    // A key with an escape could be another's twice; the whole reading
    // decides what that means.
    if (member.key != knownMember.key || member.key.find('\\') != std::string_view::npos ||
        !keys.insert(member.key).second)
      return std::nullopt;
    if (member.key == "\"commandLine\"") {
      commandLine = member.value;
    } else if (member.key == "\"shard\"") {
      shard = member.value;
    } else if (member.value != knownMember.value) {
      return std::nullopt;
    }
  }
  // Values are never empty, so an empty view means the member was absent.
  if (commandLine.empty() || shard.empty()) return std::nullopt;
  // The rest is the known manifest's text, so the two members read here
  // are the first that can be wrong, as readStudyManifest would find them.
  Json commandLineJson;
  Json shardJson;
  try {
    commandLineJson = Json::parse(commandLine);
    shardJson = Json::parse(shard);
  } catch (const nlohmann::json::exception&) {
    throw StudyManifestError("it is not JSON");
  }
  StudyManifestShardPart part;
  // The two values are placed in an object so member and strings give the same messages a full
  // reading would.
  const Json object = {{"commandLine", std::move(commandLineJson)},
                       {"shard", std::move(shardJson)}};
  part.commandLine = strings(member(object, "commandLine", Type::array), "commandLine");
  const Json& shardValue = member(object, "shard", Type::string, true);
  if (!shardValue.is_null()) {
    part.shard = parseShard(shardValue.get<std::string>());
    if (!part.shard) throw StudyManifestError("its \"shard\" is not K/N");
  }
  return part;
}

// On a match the known manifest is copied and only its command line and shard replaced, sparing a
// second parse of its axes; otherwise the whole text is read.
StudyManifest readStudyManifestBeside(std::string_view json, std::string_view knownJson,
                                      const StudyManifest& known) {
  std::optional<StudyManifestShardPart> part = readStudyManifestShardPart(json, knownJson);
  if (!part) return readStudyManifest(json);
  StudyManifest manifest = known;
  manifest.commandLine = std::move(part->commandLine);
  manifest.shard = part->shard;
  return manifest;
}

// Fields are compared in the written order, each rendered as written, so one side with a seed of 1
// and the other with none gives "seed: 1 and null".
std::optional<std::string> studyManifestDifference(const StudyManifest& a, const StudyManifest& b) {
  const auto differ = [](const std::string& field, const std::string& first,
                         const std::string& second) -> std::optional<std::string> {
    if (first == second) return std::nullopt;
    return field + ": " + first + " and " + second;
  };
  std::optional<std::string> difference;
  if ((difference = differ("version", jsonString(a.version), jsonString(b.version))) ||
      (difference = differ("study", jsonString(a.study), jsonString(b.study))) ||
      (difference = differ("capture", captureJson(a.capture), captureJson(b.capture)))) {
    return difference;
  }
  // Settings are compared index by index up to the longer list. Different names at one index are
  // reported as names, and a setting only one side has shows "none": with three settings against
  // two, the third reads "settings.X: "v" and none".
  for (std::size_t i = 0; i < std::max(a.settings.size(), b.settings.size()); ++i) {
    const auto text = [i](const StudyManifest& m) {
      return i < m.settings.size() ? jsonString(m.settings[i].second) : std::string("none");
    };
    const std::string& name = i < a.settings.size() ? a.settings[i].first : b.settings[i].first;
    if (i < a.settings.size() && i < b.settings.size() &&
        a.settings[i].first != b.settings[i].first) {
      return "settings: " + jsonString(a.settings[i].first) + " and " +
             jsonString(b.settings[i].first);
    }
    if ((difference = differ("settings." + name, text(a), text(b)))) return difference;
  }
  // Only the shard count is compared, not its index, and no shard counts as 1, so "0/1" and no
  // shard agree.
  if ((difference = differ("seed", seedJson(a.seed), seedJson(b.seed))) ||
      (difference = differ("runs", std::to_string(a.runs), std::to_string(b.runs))) ||
      // The duration first: it sets the width too.
      (difference = differ("durationSeconds", durationJson(a.durationSeconds),
                           durationJson(b.durationSeconds))) ||
      (difference = differ("plotWidthTwips", studyNumberText(a.plotWidthTwips),
                           studyNumberText(b.plotWidthTwips))) ||
      (difference = differ("precision", precisionJson(a.precision), precisionJson(b.precision))) ||
      // Written out only when they differ: a fine sweep's axes run to a megabyte.
      (a.axes != b.axes && (difference = differ("axes", axesJson(a.axes), axesJson(b.axes)))) ||
      (difference = differ("figures", stringArray(a.figures), stringArray(b.figures))) ||
      (difference = differ("format", jsonString(a.format), jsonString(b.format))) ||
      (difference = differ("shard count", std::to_string(a.shard ? a.shard->count : 1),
                           std::to_string(b.shard ? b.shard->count : 1)))) {
    return difference;
  }
  return std::nullopt;
}

}  // namespace linkwright
