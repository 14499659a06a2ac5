/*
 * Reads and writes scenario files, which are JSON objects mapping setting names to values. Reading
 * checks the path's type and size, opens it, checks the open descriptor again, reads at most
 * kMostScenarioFileBytes, and streams the text through SettingsReader. The reader turns each
 * top-level key and value into a SettingsLayer entry, checks the value's JSON kind against the
 * setting's kind, and stops at the first fault. That fault is thrown as a SettingError naming the
 * source, while unknown keys only add warnings. Writing builds an object in allSettings() order,
 * refuses text that is not UTF-8, and hands the dump to replaceFileContents.
 */
#include "scenario/scenario_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <type_traits>
#include <variant>

#include "base/file_writing.h"
#include "base/message_text.h"
#include "scenario/entry_suggestion.h"
#include "scenario/setting_error.h"

namespace linkwright {

namespace {

using Json = nlohmann::json;

// Line and column (both from 1) after `position` characters of `text`, as the
// JSON reader counts them.
std::string lineAndColumn(std::string_view text, std::size_t position) {
  const std::string_view read = text.substr(0, std::min(position, text.size()));
  const auto newlines = std::count(read.begin(), read.end(), '\n');
  const auto lastNewline = read.rfind('\n');
  const std::size_t lineStart = lastNewline == std::string_view::npos ? 0 : lastNewline + 1;
  return "line " + std::to_string(newlines + 1) + ", column " +
         std::to_string(position - lineStart);
}

// The reader's own description without its error code and position.
std::string describeParseError(const std::string& message) {
  // Keeps what follows the first ": " after "column "; a message without both is returned whole.
  const auto column = message.find("column ");
  if (column != std::string::npos) {
    const auto colon = message.find(": ", column);
    if (colon != std::string::npos) return message.substr(colon + 2);
  }
  return message;
}

// A number as written, cut as a message shows a typed text.
std::string shownNumber(const std::string& asWritten) {
  // A longer number keeps its first kShownTextCharacters characters and states its full length.
  if (asWritten.size() <= kShownTextCharacters) return asWritten;
  return asWritten.substr(0, kShownTextCharacters) + "... (" + std::to_string(asWritten.size()) +
         " characters)";
}

// Reads a flat object of settings, checking each value against its
// setting's kind as it comes; stops at the first fault.
class SettingsReader : public nlohmann::json_sax<Json> {
 public:
  // json_ and source_ are views, so the text and the source name must outlive the reader.
  SettingsReader(std::string_view json, std::string_view source, UnknownKeys unknownKeys)
      : json_(json), source_(source), unknownKeys_(unknownKeys) {}

  // Null and binary values are kOther, which every kind of setting refuses in take.
  bool null() override { return scalar(Value{Value::kOther, "null"}); }
  bool boolean(bool value) override {
    Value v{Value::kBool, value ? "true" : "false"};
    v.boolValue = value;
    return scalar(v);
  }
  // A whole number keeps its decimal text for text settings and its value for check and zoom
  // settings.
  bool number_integer(number_integer_t value) override {
    Value v{Value::kWhole, std::to_string(value)};
    v.text = v.asWritten;
    v.wholeValue = value;
    return scalar(v);
  }
  bool number_unsigned(number_unsigned_t value) override {
    // Values beyond INT64_MAX become kNumber, so check and zoom settings refuse them while text
    // settings still get their digits.
    if (value > static_cast<number_unsigned_t>(INT64_MAX)) {
      Value v{Value::kNumber, std::to_string(value)};
      v.text = v.asWritten;
      return scalar(v);
    }
    return number_integer(static_cast<number_integer_t>(value));
  }
  // The number's own spelling is kept, so "1.50" reaches a text setting as written rather than
  // reformatted.
  bool number_float(number_float_t, const string_t& asWritten) override {
    Value v{Value::kNumber, shownNumber(asWritten)};
    v.text = asWritten;
    return scalar(v);
  }
  bool string(string_t& value) override {
    Value v{Value::kString, quotedForMessage(value)};
    v.text = value;
    return scalar(v);
  }
  bool binary(binary_t&) override { return scalar(Value{Value::kOther, "binary data"}); }

  bool start_object(std::size_t) override { return open("an object"); }
  bool start_array(std::size_t) override { return open("an array"); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  // Only keys of the top-level object name settings; keys inside nested values are ignored.
  // Setting current_ to null for an unknown key makes take skip its value.
  bool key(string_t& name) override {
    if (depth_ > 1) return true;
    const SettingInfo* info = findSetting(name);
    current_ = info;
    if (info == nullptr) {
      // A setting of a later version, or a typo: its value is skipped.
      warnings_.push_back(
          std::string(source_) + ": unknown setting " + quotedForMessage(name) +
          (unknownKeys_ == UnknownKeys::kStopRun ? " stops the run" : " is ignored") +
          "; the nearest setting is \"" + std::string(nearestSettingName(name)) + "\"");
      return true;
    }
    // A setting given twice is a fault rather than the later value replacing the earlier one.
    if (layer_.mentions(name)) return fail("setting " + quotedForMessage(name) + " is given twice");
    return true;
  }

  // Returning false from fail makes sax_parse stop.
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& error) override {
    return fail("malformed JSON at " + lineAndColumn(json_, position) + ": " +
                describeParseError(error.what()));
  }

  const std::optional<std::string>& error() const { return error_; }
  const std::vector<std::string>& warnings() const { return warnings_; }
  const SettingsLayer& layer() const { return layer_; }

 private:
  struct Value {
    enum Kind { kString, kBool, kWhole, kNumber, kOther };
    Value(Kind k, std::string written) : kind(k), asWritten(std::move(written)) {}
    Kind kind;
    std::string asWritten;  // for messages: quoted and cut as they show a text
    std::string text;       // a string's contents, or a number as written
    bool boolValue = false;
    number_integer_t wholeValue = 0;
  };

  // depth_ counts open containers. The outermost must be an object. A container at depth 2 is a
  // setting's value and is taken as kOther, so it is refused. Deeper containers pass unchecked.
  bool open(const char* what) {
    ++depth_;
    if (depth_ == 1 && std::string_view(what) != "an object") {
      return fail(std::string("expected an object of settings, found ") + what);
    }
    if (depth_ == 2) return take(Value{Value::kOther, what});
    return true;
  }

  bool close() {
    --depth_;
    return true;
  }

  // A scalar at depth 0 means the document itself is not an object, as with the text 42.
  bool scalar(const Value& value) {
    if (depth_ == 0) return fail("expected an object of settings, found " + value.asWritten);
    if (depth_ > 1) return true;
    return take(value);
  }

  // The value of the current key, if it is of the setting's kind.
  bool take(const Value& value) {
    if (current_ == nullptr) return true;  // an unknown setting's, already warned about
    const SettingInfo& info = *current_;
    // Messages name a setting as "label (name)".
    const std::string key = std::string(info.label) + " (" + std::string(info.name) + ")";
    try {
      switch (info.kind) {
        case SettingKind::kList:
        case SettingKind::kText:
          // A count is refused here as --set refuses it, string or number.
          if (info.wholeNumber && value.kind != Value::kOther && value.kind != Value::kBool) {
            layer_.set(parseSettingText(info, value.text));
            return true;
          }
          if (value.kind == Value::kString) {
            layer_.set(textValue(info, value.text));
          } else if (value.kind == Value::kWhole || value.kind == Value::kNumber) {
            layer_.set(textValue(info, value.text));
          } else {
            return fail(key + " takes a string, not " + value.asWritten);
          }
          return true;
        case SettingKind::kCheck:
          // true, false, 0 and 1 are accepted; 2 fails, and so does 1.0, which arrives as kNumber.
          if (value.kind == Value::kBool) {
            layer_.set(checkValue(info, value.boolValue));
          } else if (value.kind == Value::kWhole &&
                     (value.wholeValue == 0 || value.wholeValue == 1)) {
            layer_.set(checkValue(info, value.wholeValue == 1));
          } else {
            return fail(key + " takes true, false, 0 or 1, not " + value.asWritten);
          }
          return true;
        case SettingKind::kZoom:
          // A fraction such as 50.0 or a string such as "50" is refused here, before zoomValue
          // sees it.
          if (value.kind != Value::kWhole) {
            return fail(key + " takes a whole number from 2 to 200, not " + value.asWritten);
          }
          layer_.set(zoomValue(info, value.wholeValue, value.asWritten));
          return true;
      }
    } catch (const SettingError& error) {
      // A SettingError from the value conversions becomes the reader's error, prefixed with the
      // source.
      return fail(error.what());
    }
    // Reached only for a kind outside those handled by the switch.
    return fail("unknown setting " + key);
  }

  bool fail(std::string message) {
    // Only the first message is kept; the return value of false is what stops the parse.
    if (!error_) error_ = std::string(source_) + ": " + std::move(message);
    return false;
  }

  std::string_view json_;
  std::string_view source_;
  UnknownKeys unknownKeys_;
  int depth_ = 0;
  const SettingInfo* current_ = nullptr;
  SettingsLayer layer_;
  std::optional<std::string> error_;
  std::vector<std::string> warnings_;
};

// A setting's value as JSON: the kind a scenario file takes for it.
nlohmann::ordered_json jsonValue(const Scenario& scenario, const SettingInfo& setting) {
  // member holds a pointer to the Scenario field. A list setting is written as the text its field
  // shows, so a typed entry survives a round trip. Other fields keep their own JSON type.
  return std::visit(
      [&](auto member) -> nlohmann::ordered_json {
        const auto& value = scenario.*member;
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, ListSetting>) {
          return value.text;
        } else {
          return value;
        }
      },
      setting.member);
}

}  // namespace

// Warnings are appended only when the parse succeeds, because a fault throws first.
SettingsLayer parseScenarioJson(std::string_view json, std::string_view source,
                                std::vector<std::string>* warnings, UnknownKeys unknownKeys) {
  SettingsReader reader(json, source, unknownKeys);
  Json::sax_parse(json.begin(), json.end(), &reader);
  if (reader.error()) throw SettingError(*reader.error());
  if (warnings != nullptr) {
    warnings->insert(warnings->end(), reader.warnings().begin(), reader.warnings().end());
  }
  return reader.layer();
}

namespace {

[[noreturn]] void refuseFile(const std::string& path, const std::string& reason) {
  throw SettingError("cannot read scenario file " + path + ": " + reason);
}

// What a path that is not a regular file names, in a message.
std::string fileKind(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a named pipe (FIFO)";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// This runs twice: on the path before opening, and again on the opened descriptor.
void checkScenarioFileStatus(const std::string& path, const struct stat& status) {
  if (!S_ISREG(status.st_mode)) {
    refuseFile(path, "it is " + fileKind(status.st_mode) + ", not a file");
  }
  // The cast compares the signed st_size against the unsigned limit without a sign mismatch.
  if (static_cast<std::uintmax_t>(status.st_size) > kMostScenarioFileBytes) {
    refuseFile(path, "it holds " + std::to_string(status.st_size) +
                         " bytes; a scenario file holds at most 1 MiB (1048576 bytes)");
  }
}

// Closes the descriptor however reading ends.
struct OpenFile {
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
  int fd = -1;
};

}  // namespace

SettingsLayer readScenarioFile(const std::string& path, std::vector<std::string>* warnings,
                               UnknownKeys unknownKeys) {
  // Checked before opening, so that a pipe or a device is never read.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) refuseFile(path, std::strerror(errno));
  checkScenarioFileStatus(path, status);
  OpenFile file;
  do {
    // O_NONBLOCK keeps the open from blocking if a FIFO has replaced the file since the stat;
    // EINTR is retried.
    file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (file.fd < 0 && errno == EINTR);
  if (file.fd < 0) refuseFile(path, std::strerror(errno));
  // The file opened may not be the one looked at.
  if (::fstat(file.fd, &status) != 0) refuseFile(path, std::strerror(errno));
  checkScenarioFileStatus(path, status);
  // One byte over the limit tells a file that grew since.
  std::string contents(kMostScenarioFileBytes + 1, '\0');
  std::size_t got = 0;
  // Reads until the buffer is full or end of file; an interrupted read is retried.
  while (got < contents.size()) {
    const ::ssize_t read = ::read(file.fd, contents.data() + got, contents.size() - got);
    if (read < 0) {
      if (errno == EINTR) continue;
      refuseFile(path, std::strerror(errno));
    }
    if (read == 0) break;
    got += static_cast<std::size_t>(read);
  }
  // A file that grew after the fstat fills all kMostScenarioFileBytes + 1 bytes and lands here.
  if (got > kMostScenarioFileBytes) {
    refuseFile(path, "it holds more than 1 MiB (1048576 bytes), the most a scenario file holds");
  }
  // The resize drops the unread zero bytes, so only the file's contents are parsed.
  contents.resize(got);
  return parseScenarioJson(contents, path, warnings, unknownKeys);
}

// ordered_json keeps insertion order, so keys appear in allSettings() order.
std::string scenarioJson(const Scenario& scenario) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const SettingInfo& setting : allSettings()) {
    nlohmann::ordered_json value = jsonValue(scenario, setting);
    // dump throws type_error on text that is not valid UTF-8. Dumping each string alone lets the
    // message name the setting and show its text.
    if (value.is_string()) {
      try {
        (void)value.dump();
      } catch (const nlohmann::json::type_error&) {
        throw SettingError(std::string(setting.name) +
                           " holds text that is not UTF-8, which a scenario file cannot hold: " +
                           quotedForMessage(value.get_ref<const std::string&>()));
      }
    }
    object[std::string(setting.name)] = std::move(value);
  }
  // The file is written with two-space indentation and a final newline.
  return object.dump(2) + '\n';
}

void writeScenarioFile(const std::string& path, const Scenario& scenario) {
  // replaceFileContents reports failure as a nonzero error code, which fileErrorReason turns into
  // the message's reason.
  if (const int error = replaceFileContents(path, scenarioJson(scenario)); error != 0) {
    throw SettingError("cannot write scenario file " + path + ": " + fileErrorReason(error));
  }
}

}  // namespace linkwright
