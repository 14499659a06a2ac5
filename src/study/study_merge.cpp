#include "study/study_merge.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string_view>

#include "study/study_manifest.h"
#include "base/file_writing.h"

namespace linkwright {

namespace {

constexpr std::string_view kRecordOpening = "{\"manifest\": ";

struct Shard {
  const StudyShardOutput* output = nullptr;
  StudyManifest manifest;
  std::string manifestLine;  // JSON lines: the record as written
  std::vector<std::string_view> lines;
};

std::vector<std::string_view> linesOf(const StudyShardOutput& output) {
  std::vector<std::string_view> lines;
  std::string_view text = output.text;
  if (!text.empty() && text.back() != '\n') {
    throw StudyMergeError(output.name + " ends in the middle of a line: its study was cut short");
  }
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return lines;
}

StudyManifest manifestOf(const std::string& name, std::string_view text) {
  try {
    return readStudyManifest(text);
  } catch (const StudyManifestError& error) {
    throw StudyMergeError("the manifest " + name + " cannot be read: " + error.what());
  }
}

Shard readShard(const StudyShardOutput& output) {
  Shard shard;
  shard.output = &output;
  shard.lines = linesOf(output);
  const bool record = !shard.lines.empty() && shard.lines.front().starts_with(kRecordOpening) &&
                      shard.lines.front().ends_with('}');
  if (record) {
    shard.manifestLine = std::string(shard.lines.front());
    std::string_view inner = shard.lines.front();
    inner.remove_prefix(kRecordOpening.size());
    inner.remove_suffix(1);
    shard.manifest = manifestOf("in " + output.name, inner);
    shard.lines.erase(shard.lines.begin());
  } else if (output.manifestText) {
    shard.manifest = manifestOf(output.manifestName.value_or(""), *output.manifestText);
  } else {
    throw StudyMergeError(output.name +
                          " has no manifest: neither a {\"manifest\": ...} first line nor " +
                          output.manifestName.value_or("a --manifest file") + " beside it");
  }
  if (shard.manifest.study != "sweep") {
    throw StudyMergeError("--merge joins the shards of a --sweep; " + output.name + " is a --" +
                          shard.manifest.study);
  }
  if ((shard.manifest.format == "jsonl") != record) {
    throw StudyMergeError(output.name + " is not the " + shard.manifest.format +
                          " its manifest says");
  }
  return shard;
}

std::size_t gridSize(const StudyManifest& manifest) {
  std::size_t points = 1;
  for (const StudyManifestAxis& axis : manifest.axes) points *= axis.values.size();
  return points;
}

// The point index a row starts with, or none when the line is not a row.
std::optional<std::size_t> rowPoint(std::string_view line, const std::string& format) {
  std::string_view rest = line;
  if (format == "jsonl") {
    constexpr std::string_view kOpening = "{\"point\": ";
    if (!rest.starts_with(kOpening)) return std::nullopt;
    rest.remove_prefix(kOpening.size());
  }
  std::size_t point = 0;
  std::size_t digits = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9' && digits < 12) {
    point = point * 10 + static_cast<std::size_t>(rest[digits] - '0');
    ++digits;
  }
  const char after = format == "jsonl" ? ',' : format == "csv" ? ',' : '\t';
  if (digits == 0 || digits >= rest.size() || rest[digits] != after) return std::nullopt;
  return point;
}

bool isHeader(std::string_view line, const std::string& format) {
  if (format == "jsonl") return false;
  return line == "point" || line.starts_with(format == "csv" ? "point," : "point\t");
}

std::vector<std::string> withoutShard(std::vector<std::string> commandLine) {
  for (std::size_t i = 1; i < commandLine.size(); ++i) {
    if (commandLine[i] == "--shard" && i + 1 < commandLine.size()) {
      commandLine.erase(commandLine.begin() + static_cast<std::ptrdiff_t>(i),
                        commandLine.begin() + static_cast<std::ptrdiff_t>(i) + 2);
      break;
    }
    if (commandLine[i].starts_with("--shard=")) {
      commandLine.erase(commandLine.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  return commandLine;
}

}  // namespace

std::string mergeStudyShards(const std::vector<StudyShardOutput>& outputs) {
  if (outputs.empty()) throw StudyMergeError("no shard to merge");
  std::vector<Shard> shards;
  for (const StudyShardOutput& output : outputs) shards.push_back(readShard(output));
  const Shard& first = shards.front();
  for (const Shard& shard : shards) {
    if (const auto difference = studyManifestDifference(first.manifest, shard.manifest)) {
      throw StudyMergeError("the manifests of " + first.output->name + " and " +
                            shard.output->name + " differ in " + *difference);
    }
  }
  const std::size_t count = first.manifest.shard ? first.manifest.shard->count : 1;
  std::vector<const Shard*> byIndex(count, nullptr);
  for (const Shard& shard : shards) {
    const std::size_t index = shard.manifest.shard ? shard.manifest.shard->index : 0;
    if (byIndex[index] != nullptr) {
      throw StudyMergeError(byIndex[index]->output->name + " and " + shard.output->name +
                            " are both shard " + studyShardText({index, count}));
    }
    byIndex[index] = &shard;
  }
  for (std::size_t index = 0; index < count; ++index) {
    if (byIndex[index] == nullptr) {
      throw StudyMergeError("shard " + studyShardText({index, count}) + " is missing");
    }
  }

  const std::string& format = first.manifest.format;
  const std::size_t grid = gridSize(first.manifest);
  std::optional<std::string_view> header;  // shard 0's, which the whole study has too
  std::optional<std::pair<std::string, std::string_view>> seenHeader;
  std::map<std::size_t, std::string_view> rows;
  for (std::size_t index = 0; index < count; ++index) {
    const Shard& shard = *byIndex[index];
    std::size_t line = 0;
    if (!shard.lines.empty() && isHeader(shard.lines.front(), format)) {
      if (seenHeader && shard.lines.front() != seenHeader->second) {
        throw StudyMergeError("the header of " + shard.output->name + " differs from " +
                              seenHeader->first + "'s");
      }
      seenHeader.emplace(shard.output->name, shard.lines.front());
      if (index == 0) header = shard.lines.front();
      line = 1;
    }
    const std::size_t expected = index < grid ? (grid - index + count - 1) / count : 0;
    const std::size_t found = shard.lines.size() - line;
    for (std::size_t k = 0; line < shard.lines.size(); ++line, ++k) {
      const auto point = rowPoint(shard.lines[line], format);
      const std::size_t wanted = index + k * count;
      if (!point || *point != wanted || k >= expected) {
        throw StudyMergeError(shard.output->name + " line " +
                              std::to_string(line + 1 + (format == "jsonl")) +
                              " is not the row of point " + std::to_string(wanted) +
                              " that shard " + studyShardText({index, count}) + " of " +
                              std::to_string(grid) + " points writes there");
      }
      rows.emplace(*point, shard.lines[line]);
    }
    if (found < expected) {
      throw StudyMergeError(shard.output->name + " holds " + std::to_string(found) + " of the " +
                            std::to_string(expected) + " rows of shard " +
                            studyShardText({index, count}) + ": its study was cut short");
    }
  }

  std::string merged;
  if (format == "jsonl") {
    StudyManifest whole = byIndex[0]->manifest;
    whole.shard.reset();
    whole.commandLine = withoutShard(whole.commandLine);
    merged += studyManifestRecord(whole) + '\n';
  }
  if (header) merged += std::string(*header) + '\n';
  for (const auto& [point, row] : rows) merged += std::string(row) + '\n';
  return merged;
}

std::string studyManifestPathBeside(const std::string& path) {
  return std::filesystem::path(path).replace_extension(".json").string();
}

namespace {

// The whole file, or none when it does not exist; throws for any other failure.
std::optional<std::string> readWhole(const std::string& path, bool mayBeAbsent) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (mayBeAbsent && errno == ENOENT) return std::nullopt;
    throw StudyMergeError(path + " cannot be read: " + fileErrorReason(errno));
  }
  std::string text;
  char buffer[65536];
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      ::close(fd);
      throw StudyMergeError(path + " cannot be read: " + fileErrorReason(error));
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

}  // namespace

std::vector<StudyShardOutput> readStudyShardFiles(const std::vector<std::string>& paths) {
  std::vector<StudyShardOutput> shards;
  for (const std::string& path : paths) {
    StudyShardOutput shard;
    shard.name = path;
    shard.text = *readWhole(path, false);
    if (!shard.text.starts_with(kRecordOpening)) {
      shard.manifestName = studyManifestPathBeside(path);
      if (*shard.manifestName == path) {
        throw StudyMergeError(path + " is a manifest, not a shard's output");
      }
      shard.manifestText = readWhole(*shard.manifestName, true);
    }
    shards.push_back(std::move(shard));
  }
  return shards;
}

}  // namespace linkwright
