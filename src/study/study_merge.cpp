#include "study/study_merge.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>

#include "base/cell_quoting.h"
#include "base/file_writing.h"
#include "study/shard_file_window.h"
#include "study/study_axis.h"
#include "study/study_columns.h"
#include "study/study_manifest.h"
#include "study/study_row_scanner.h"

namespace linkwright {

namespace {

constexpr std::string_view kRecordOpening = "{\"manifest\": ";
// What a merge reads of its shards at a time, shared among them; a shard
// reads at least the least and grows its block for a line that needs it.
constexpr std::size_t kReadBytesInAll = 512 * 1024;
constexpr std::size_t kLeastReadBlockBytes = 64 * 1024;
constexpr std::size_t kWriteBlockBytes = 512 * 1024;
// What the writer maps of the shards at a time, shared among them (the
// mapped pages count in the process's resident size); below the least a
// shard, a map would take few rows, and the writer reads the rows instead.
constexpr std::uint64_t kMappedBytesInAll = 12 * 1024 * 1024;
constexpr std::uint64_t kLeastWindowBytes = 1024 * 1024;
constexpr std::uint64_t kMostWindowBytes = 4 * 1024 * 1024;

// The lines of one shard, from memory or from a file read in large blocks,
// one at a time; each is a view that lasts until the next is read. The
// writer takes the lines' bytes again by their place, from a window mapped
// on the file or a block read.
class ShardLines {
 public:
  ShardLines(std::string name, std::string_view text)
      : name_(std::move(name)), text_(text), data_(text.data()), end_(text.size()) {}
  // The writer maps a regular file windowBytes at a time, or reads it when
  // that is 0.
  ShardLines(std::string name, int fd, std::size_t blockBytes, std::uint64_t windowBytes)
      : name_(std::move(name)),
        fd_(fd),
        capacity_(blockBytes),
        leastCapacity_(blockBytes),
        windowBytes_(windowBytes) {
    struct stat status {};
    if (::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode)) {
      regular_ = true;
      mapped_ = windowBytes > 0;
      sizeBytes_ = status.st_size;
      modified_ = status.st_mtim;
    }
  }
  ~ShardLines() {
    writeWindow_.release();
    if (fd_ >= 0) ::close(fd_);
  }
  ShardLines(const ShardLines&) = delete;
  ShardLines& operator=(const ShardLines&) = delete;

  const std::string& name() const { return name_; }
  // The number of the line last read, the first 1.
  std::size_t lineNumber() const { return lineNumber_; }
  // Where the line last read begins in the shard, in bytes.
  std::uint64_t lineOffset() const { return lineOffset_; }

  // The next line, without its newline; false at the end. Throws
  // StudyMergeError for a line longer than any study writes, a last line
  // cut short, or a file that cannot be read.
  bool next(std::string_view& line) {
    for (;;) {
      const std::string_view available(data_ + begin_, end_ - begin_);
      const std::size_t newline = available.find('\n');
      if (std::min(newline, available.size()) > kLongestShardLineBytes) {
        throw StudyMergeError(name_ + " line " + std::to_string(lineNumber_ + 1) +
                              " is longer than 1 MiB: no study writes such a line");
      }
      if (newline != std::string_view::npos) {
        line = available.substr(0, newline);
        lineOffset_ = blockOffset_ + begin_;
        begin_ += newline + 1;
        ++lineNumber_;
        return true;
      }
      if (!readMore()) {
        if (available.empty()) return false;
        throw StudyMergeError(name_ + " ends in the middle of a line: its study was cut short");
      }
    }
  }

  // Back to the first line.
  void rewind() {
    lineNumber_ = 0;
    begin_ = 0;
    if (fd_ < 0) return;
    end_ = 0;
    blockOffset_ = 0;
    if (::lseek(fd_, 0, SEEK_SET) < 0) fail(errno);
  }

  // Throws StudyMergeError when the file is no longer the one first read:
  // the passes over it must see the same lines.
  void checkUnchanged() const {
    // A pipe cannot be read twice; rewinding it says so.
    if (!regular_) return;
    struct stat status {};
    if (::fstat(fd_, &status) != 0) fail(errno);
    if (status.st_size != sizeBytes_ || status.st_mtim.tv_sec != modified_.tv_sec ||
        status.st_mtim.tv_nsec != modified_.tv_nsec) {
      throw changed();
    }
  }

  // The bytes [offset, offset + size) of the shard as the writer sees them,
  // which last until the next call; `beforeMove` is called first when they
  // lie outside the bytes held. Throws StudyMergeError when the file no
  // longer holds them.
  std::string_view bytesAt(std::uint64_t offset, std::size_t size,
                           const std::function<void()>& beforeMove) {
    if (fd_ < 0) return text_.substr(offset, size);
    if (offset >= writeOffset_ && offset + size <= writeOffset_ + writeBytes_.size())
      return writeBytes_.substr(offset - writeOffset_, size);
    beforeMove();
    // A pipe cannot be read again, as rewinding it for the check said.
    if (!regular_) fail(ESPIPE);
    if (offset + size > static_cast<std::uint64_t>(sizeBytes_)) throw changed();
    const std::size_t length = static_cast<std::size_t>(
        std::min<std::uint64_t>(std::max<std::uint64_t>(windowBytes_, size),
                                static_cast<std::uint64_t>(sizeBytes_) - offset));
    if (mapped_ && writeWindow_.map(fd_, offset, length) == 0) {
      writeOffset_ = writeWindow_.offset();
      writeBytes_ = writeWindow_.bytes();
    } else {
      readWriteBlock(offset, std::min(length, std::max(size, kLeastReadBlockBytes)));
    }
    return writeBytes_.substr(offset - writeOffset_, size);
  }

 private:
  StudyMergeError changed() const {
    return StudyMergeError(name_ + " changed while it was merged");
  }

  void readWriteBlock(std::uint64_t offset, std::size_t length) {
    if (writeBlockBytes_ < length) {
      writeBlock_ = std::make_unique_for_overwrite<char[]>(length);
      writeBlockBytes_ = length;
    }
    readFully(writeBlock_.get(), offset, length);
    writeOffset_ = offset;
    writeBytes_ = {writeBlock_.get(), length};
  }
  void readFully(char* into, std::uint64_t offset, std::size_t length) const {
    std::size_t got = 0;
    while (got < length) {
      const ::ssize_t read =
          ::pread(fd_, into + got, length - got, static_cast<::off_t>(offset + got));
      if (read < 0 && errno == EINTR) continue;
      if (read < 0) fail(errno);
      if (read == 0) throw changed();
      got += static_cast<std::size_t>(read);
    }
  }

  // Keeps the line begun and reads after it, the block grown when that
  // line fills it.
  bool readMore() {
    if (fd_ < 0) return false;
    const std::size_t kept = end_ - begin_;
    // A block grown for one long line (a manifest) goes back to its first
    // size after it: a small block stays in the cache between the read and
    // the scan.
    const bool shrink = capacity_ > leastCapacity_ && kept < leastCapacity_ / 2;
    if (!block_ || kept == capacity_ || shrink) {
      if (shrink) {
        capacity_ = leastCapacity_;
      } else if (block_) {
        capacity_ = std::min(2 * capacity_, kLongestShardLineBytes + 1);
      }
      auto grown = std::make_unique_for_overwrite<char[]>(capacity_);
      if (kept > 0) std::memcpy(grown.get(), data_ + begin_, kept);
      block_ = std::move(grown);
    } else if (kept > 0) {
      std::memmove(block_.get(), data_ + begin_, kept);
    }
    data_ = block_.get();
    blockOffset_ += begin_;
    begin_ = 0;
    end_ = kept;
    for (;;) {
      const ::ssize_t got = ::read(fd_, block_.get() + end_, capacity_ - end_);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) fail(errno);
      end_ += static_cast<std::size_t>(got);
      return got > 0;
    }
  }
  [[noreturn]] void fail(int error) const {
    throw StudyMergeError(name_ + " cannot be read: " + fileErrorReason(error));
  }

  std::string name_;
  std::string_view text_;  // from memory
  int fd_ = -1;            // from a file
  std::unique_ptr<char[]> block_;
  std::size_t capacity_ = 0;
  std::size_t leastCapacity_ = 0;
  std::uint64_t windowBytes_ = 0;
  bool regular_ = false;   // a file that can be read again
  bool mapped_ = false;    // the writer's bytes are mapped
  ::off_t sizeBytes_ = 0;  // as first read
  ::timespec modified_{};
  // What is yet to be read: data_'s bytes [begin_, end_), which are the
  // file's from blockOffset_ on.
  const char* data_ = nullptr;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::uint64_t blockOffset_ = 0;
  std::uint64_t lineOffset_ = 0;
  std::size_t lineNumber_ = 0;
  // What the writer holds: a window, or a block read.
  ShardFileWindow writeWindow_;
  std::unique_ptr<char[]> writeBlock_;
  std::size_t writeBlockBytes_ = 0;
  std::uint64_t writeOffset_ = 0;
  std::string_view writeBytes_;
};

// A shard to merge: its lines and its place in the study.
struct Shard {
  std::unique_ptr<ShardLines> lines;
  StudyShard place;
  bool record = false;  // its manifest is its first line
  // The line read ahead, while `has`.
  std::string_view line;
  bool has = false;

  void advance() { has = lines->next(line); }
};

StudyManifest manifestOf(const std::string& name, std::string_view text) {
  try {
    return readStudyManifest(text);
  } catch (const StudyManifestError& error) {
    throw StudyMergeError("the manifest " + name + " cannot be read: " + error.what());
  }
}

// The command line and shard of a manifest that repeats the first shard's
// in all else; none when it does not.
std::optional<StudyManifestShardPart> shardPartOf(const std::string& name, std::string_view text,
                                                  std::string_view firstText) {
  try {
    return readStudyManifestShardPart(text, firstText);
  } catch (const StudyManifestError& error) {
    throw StudyMergeError("the manifest " + name + " cannot be read: " + error.what());
  }
}

// The manifest text of a shard whose first line is `first`: that line when
// it is a manifest record, else the side manifest; `manifestName` is how
// messages name it.
std::string_view shardManifestText(const std::string& name, std::string_view first, bool& record,
                                   const std::optional<std::string>& sideName,
                                   const std::optional<std::string>& sideText,
                                   std::string& manifestName) {
  record = first.starts_with(kRecordOpening) && first.ends_with('}');
  if (record) {
    std::string_view text = first;
    text.remove_prefix(kRecordOpening.size());
    text.remove_suffix(1);
    manifestName = "in " + name;
    return text;
  }
  if (sideText) {
    manifestName = sideName.value_or("");
    return *sideText;
  }
  throw StudyMergeError(name + " has no manifest: neither a {\"manifest\": ...} first line nor " +
                        sideName.value_or("a --manifest file") + " beside it");
}

std::size_t gridSize(const StudyManifest& manifest) {
  std::size_t points = 1;
  for (const StudyManifestAxis& axis : manifest.axes) {
    // Past the most a study has is as good as infinite.
    points = std::min(points * axis.values.size(), kMaximumStudyPoints + 1);
  }
  return points;
}

// What a merge checks its shards against, from the first shard's manifest.
struct MergedStudy {
  StudyManifest manifest;
  std::size_t points = 0;
  std::size_t shardCount = 1;
  std::vector<StudyColumn> columns;
  std::string header;  // tsv and csv
  char separator = '\t';
  StudyRowSyntax syntax = StudyRowSyntax::kTsv;
};

const std::string& pointValue(const MergedStudy& study, std::size_t point, std::size_t axis) {
  for (std::size_t i = study.manifest.axes.size(); i-- > axis + 1;)
    point /= study.manifest.axes[i].values.size();
  const std::vector<std::string>& values = study.manifest.axes[axis].values;
  return values[point % values.size()];
}

// Splits a tsv or csv row into its cells, csv quotes undone.
std::vector<std::string> cellsOf(std::string_view line, char separator) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (separator == ',' && c == '"') {
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        cells.back() += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (c == separator && !quoted) {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

bool isNumber(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

bool isWholeNumber(std::string_view text) {
  return !text.empty() && text.size() <= 18 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The full check of a row, which names its fault; a merge asks it only of
// rows that StudyRowScanner does not accept.
class RowChecker {
 public:
  RowChecker(const MergedStudy& study, const Shard& shard, std::size_t point)
      : study_(study), shard_(shard), point_(point) {}

  void check() const {
    if (study_.manifest.format == "jsonl") {
      checkJson();
    } else {
      checkCells();
    }
  }

 private:
  std::string where() const {
    return shard_.lines->name() + " line " + std::to_string(shard_.lines->lineNumber());
  }
  [[noreturn]] void notThePoint() const {
    throw StudyMergeError(where() + " is not the row of point " + std::to_string(point_) +
                          " that shard " + studyShardText(shard_.place) + " of " +
                          std::to_string(study_.points) + " points writes there");
  }
  [[noreturn]] void badCell(const StudyColumn& column, const std::string& text,
                            const std::string& wanted) const {
    throw StudyMergeError(where() + ": column \"" + column.name + "\" holds " +
                          quotedForMessage(text) + ", not " + wanted);
  }
  [[noreturn]] void columnCount(std::size_t found) const {
    throw StudyMergeError(where() + " has " + std::to_string(found) +
                          " columns; the study's rows have " +
                          std::to_string(study_.columns.size()));
  }
  static std::string quotedForMessage(const std::string& text) {
    return text.size() > 60 ? jsonString(text.substr(0, 60)) + "..." : jsonString(text);
  }

  void checkCell(std::size_t c, const std::string& text) const {
    const StudyColumn& column = study_.columns[c];
    switch (column.kind) {
      case StudyColumnKind::kPoint:
        if (text != std::to_string(point_)) notThePoint();
        break;
      case StudyColumnKind::kAxis: {
        const std::string& wanted = pointValue(study_, point_, c - 1);
        if (text != wanted)
          badCell(column, text, "point " + std::to_string(point_) + "'s " + jsonString(wanted));
        break;
      }
      case StudyColumnKind::kRuns:
        if (!isWholeNumber(text)) badCell(column, text, "a whole number");
        break;
      case StudyColumnKind::kStatistic:
        if (!text.empty() && !isNumber(text)) badCell(column, text, "a number");
        break;
      case StudyColumnKind::kText:
        break;
    }
  }

  void checkCells() const {
    const std::vector<std::string> cells = cellsOf(shard_.line, study_.separator);
    // The point first, so a row out of place is named as such.
    if (cells.front() != std::to_string(point_)) notThePoint();
    if (cells.size() != study_.columns.size()) columnCount(cells.size());
    for (std::size_t c = 0; c < cells.size(); ++c) checkCell(c, cells[c]);
  }

  void checkJson() const {
    using Json = nlohmann::ordered_json;
    Json row;
    try {
      row = Json::parse(shard_.line);
    } catch (const nlohmann::json::exception&) {
      notThePoint();
    }
    if (!row.is_object() || !row.contains("point") || !row.at("point").is_number_unsigned() ||
        row.at("point").get<std::uint64_t>() != point_) {
      notThePoint();
    }
    if (row.size() != study_.columns.size()) columnCount(row.size());
    std::size_t c = 0;
    for (const auto& [key, value] : row.items()) {
      const StudyColumn& column = study_.columns[c];
      if (key != column.name) {
        throw StudyMergeError(where() + " has \"" + key + "\" where the study has \"" +
                              column.name + "\"");
      }
      const bool text =
          column.kind == StudyColumnKind::kAxis || column.kind == StudyColumnKind::kText;
      if (text && !value.is_string() && !(column.kind == StudyColumnKind::kText && value.is_null()))
        badCell(column, value.dump(), "a text");
      if (column.kind == StudyColumnKind::kAxis) checkCell(c, value.get<std::string>());
      if (column.kind == StudyColumnKind::kRuns && !value.is_number_unsigned())
        badCell(column, value.dump(), "a whole number");
      if (column.kind == StudyColumnKind::kStatistic && !value.is_number() && !value.is_null())
        badCell(column, value.dump(), "a number");
      ++c;
    }
  }

  const MergedStudy& study_;
  const Shard& shard_;
  std::size_t point_;
};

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

// A side manifest, read whole: it is one short line.
std::optional<std::string> readSideManifest(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    throw StudyMergeError(path + " cannot be read: " + fileErrorReason(errno));
  }
  // A block the size of the file, and the text as long, so that a manifest
  // of a megabyte is read at once rather than grown into.
  struct stat status {};
  const std::size_t sizeBytes = ::fstat(fd, &status) == 0 && status.st_size > 0
                                    ? static_cast<std::size_t>(status.st_size)
                                    : 0;
  ShardLines lines(path, fd,
                   std::clamp(sizeBytes + 1, kLeastReadBlockBytes, kLongestShardLineBytes + 1), 0);
  std::string text;
  text.reserve(std::min(sizeBytes, kLongestShardLineBytes) + 1);
  std::string_view line;
  while (lines.next(line)) {
    if (text.size() + line.size() > kLongestShardLineBytes)
      throw StudyMergeError(path + " is longer than 1 MiB: no manifest is");
    text += line;
    text += '\n';
  }
  return text;
}

// The shards in their order in the study, each placed and checked against
// the first's manifest; nothing is allocated by what a manifest claims.
std::vector<Shard*> placed(std::vector<Shard>& shards, const MergedStudy& study) {
  std::map<std::size_t, Shard*> byIndex;
  for (Shard& shard : shards) {
    const auto [at, added] = byIndex.emplace(shard.place.index, &shard);
    if (!added) {
      throw StudyMergeError(at->second->lines->name() + " and " + shard.lines->name() +
                            " are both shard " + studyShardText(shard.place));
    }
  }
  std::size_t index = 0;
  for (const auto& [given, shard] : byIndex) {
    if (given != index) break;
    ++index;
  }
  if (index < study.shardCount) {
    throw StudyMergeError("shard " + studyShardText({index, study.shardCount}) + " is missing");
  }
  std::vector<Shard*> ordered;
  for (const auto& [given, shard] : byIndex) ordered.push_back(shard);
  return ordered;
}

[[noreturn]] void headerDiffers(const MergedStudy& study, const Shard& shard) {
  const std::string where = "the header of " + shard.lines->name();
  const std::vector<std::string> names = cellsOf(shard.line, study.separator);
  if (names.size() != study.columns.size()) {
    throw StudyMergeError(where + " has " + std::to_string(names.size()) +
                          " columns; the study's rows have " +
                          std::to_string(study.columns.size()));
  }
  std::size_t c = 0;
  while (c + 1 < names.size() && names[c] == study.columns[c].name) ++c;
  throw StudyMergeError(where + " has " + jsonString(names[c].substr(0, 60)) +
                        " where the study has " + jsonString(study.columns[c].name));
}

// Where the check found the rows, so that the writer takes them from the
// shards without finding their ends again: memory of four bytes a point,
// whatever the rows' length.
struct RowPlaces {
  std::vector<std::uint64_t> firstRowOffset;  // by shard index
  std::vector<std::uint32_t> rowBytes;        // by point, the newline counted
  bool header = false;                        // shard 0 has the header line
};

// How far the check has gone, for a writer that follows it on another
// thread; published every so many points so that waking is rare.
class CheckProgress {
 public:
  static constexpr std::size_t kStopped = SIZE_MAX;

  void publish(std::size_t points) {
    points_.store(points, std::memory_order_release);
    points_.notify_all();
  }
  // Waits until `point` is checked: false when the check stopped first.
  bool waitFor(std::size_t point) const {
    for (;;) {
      const std::size_t checked = points_.load(std::memory_order_acquire);
      if (checked == kStopped) return false;
      if (checked > point) return true;
      points_.wait(checked, std::memory_order_acquire);
    }
  }

 private:
  std::atomic<std::size_t> points_{0};
};

constexpr std::size_t kPublishedPoints = 256;

// Reads each shard up to its first row, checking its header, and notes
// where that row begins.
void startRows(const MergedStudy& study, const std::vector<Shard*>& shards, RowPlaces& places) {
  for (Shard* shard : shards) {
    shard->lines->rewind();
    if (shard->record) shard->advance();  // the manifest
    shard->advance();
    if (shard->has && isHeader(shard->line, study.manifest.format)) {
      if (shard->line != study.header) headerDiffers(study, *shard);
      if (shard->place.index == 0) places.header = true;
      shard->advance();
    }
    places.firstRowOffset[shard->place.index] = shard->lines->lineOffset();
  }
}

// The first fault a check met, and where in the order of one check of every
// row it falls, so that checks of shards apart name the fault one would.
struct CheckFault {
  std::size_t order = SIZE_MAX;
  std::exception_ptr fault;
};

// Checks the rows of the shards in `lane` of `lanes` (those whose index
// leaves that remainder) in point order and notes where each lies.
CheckFault checkRows(const MergedStudy& study, const std::vector<Shard*>& shards, RowPlaces& places,
                     CheckProgress* progress, std::size_t lane, std::size_t lanes) {
  const std::size_t count = study.shardCount;
  // A row's check comes before the read of its shard's next line, and both
  // before the next point's.
  std::size_t order = 0;
  try {
    StudyRowScanner scanner(study.syntax, study.columns, study.manifest.axes);
    for (std::size_t point = 0; point < study.points; ++point) {
      const std::size_t index = point % count;
      if (index % lanes != lane) continue;
      Shard& shard = *shards[index];
      order = 2 * point;
      if (!shard.has) {
        throw StudyMergeError(
            shard.lines->name() + " holds " + std::to_string(point / count) + " of the " +
            std::to_string((study.points - index + count - 1) / count) + " rows of shard " +
            studyShardText(shard.place) + ": its study was cut short");
      }
      if (!scanner.accepts(shard.line, point)) RowChecker(study, shard, point).check();
      places.rowBytes[point] = static_cast<std::uint32_t>(shard.line.size() + 1);
      if (progress != nullptr && point % kPublishedPoints == 0) progress->publish(point + 1);
      order = 2 * point + 1;
      shard.advance();
    }
    for (const Shard* shard : shards) {
      const std::size_t index = shard->place.index;
      if (index % lanes != lane || !shard->has) continue;
      order = 2 * study.points + index;
      const std::size_t point = index + ((study.points - index + count - 1) / count) * count;
      throw StudyMergeError(shard->lines->name() + " line " +
                            std::to_string(shard->lines->lineNumber()) +
                            " is not the row of point " + std::to_string(point) + " that shard " +
                            studyShardText(shard->place) + " of " + std::to_string(study.points) +
                            " points writes there");
    }
  } catch (...) {
    return {order, std::current_exception()};
  }
  if (progress != nullptr) progress->publish(study.points);
  return {};
}

// Sets a thread off with interrupts blocked, so that the handler which cuts
// the output back runs on the calling thread, the writer, and finds it stopped.
template <typename Work>
std::thread uninterruptedThread(Work work) {
  sigset_t interrupts;
  sigset_t saved;
  sigemptyset(&interrupts);
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&interrupts, signalNumber);
  ::pthread_sigmask(SIG_BLOCK, &interrupts, &saved);
  struct Restore {
    const sigset_t& saved;
    ~Restore() { ::pthread_sigmask(SIG_SETMASK, &saved, nullptr); }
  } restore{saved};
  return std::thread(std::move(work));
}

// Checks every shard's rows, two shards' lanes at once when there are
// shards enough, and throws the fault a check in point order meets first.
void checkShards(const MergedStudy& study, const std::vector<Shard*>& shards, RowPlaces& places) {
  startRows(study, shards, places);
  std::thread lane;
  CheckFault other;
  if (study.shardCount > 1 && std::thread::hardware_concurrency() > 1) {
    try {
      lane = uninterruptedThread([&] { other = checkRows(study, shards, places, nullptr, 1, 2); });
    } catch (const std::system_error&) {
      // No second thread: one checks all.
    }
  }
  CheckFault first = checkRows(study, shards, places, nullptr, 0, lane.joinable() ? 2 : 1);
  if (lane.joinable()) lane.join();
  if (other.order < first.order) first = other;
  if (first.fault) std::rethrow_exception(first.fault);
}

// Writes the merged text from the places the check found, following it
// through `progress` while it runs; false when it stopped first. The pieces
// lie in the shards' mappings when `mapped`.
bool writeShards(const MergedStudy& study, const std::vector<Shard*>& shards,
                 const RowPlaces& places, const CheckProgress* progress,
                 const StudyMergeBatchWriter& write) {
  std::vector<std::string_view> pending;
  std::size_t pendingBytes = 0;
  const std::function<void()> flush = [&] {
    if (pending.empty()) return;
    write(pending);
    pending.clear();
    pendingBytes = 0;
  };
  std::string record;
  if (study.manifest.format == "jsonl") {
    StudyManifest whole = study.manifest;
    whole.shard.reset();
    whole.commandLine = withoutShard(whole.commandLine);
    record = studyManifestRecord(whole) + '\n';
    pending.emplace_back(record);
  }
  // Shard 0's header is the study's: the check compared them.
  const std::string header = study.header + '\n';
  if (places.header) pending.emplace_back(header);
  std::vector<std::uint64_t> offsets = places.firstRowOffset;
  const std::size_t count = study.shardCount;
  for (std::size_t point = 0; point < study.points; ++point) {
    if (progress != nullptr && !progress->waitFor(point)) return false;
    const std::size_t index = point % count;
    const std::uint32_t size = places.rowBytes[point];
    pending.push_back(shards[index]->lines->bytesAt(offsets[index], size, flush));
    offsets[index] += size;
    pendingBytes += size;
    if (pendingBytes >= kWriteBlockBytes) flush();
  }
  flush();
  return true;
}

// Runs the check on a thread of its own while the writer follows on this
// one: the two share the process's work on two cores.
void checkWhileWriting(const MergedStudy& study, const std::vector<Shard*>& shards,
                       RowPlaces& places, const StudyMergeBatchWriter& write) {
  startRows(study, shards, places);
  CheckProgress progress;
  CheckFault checkFault;
  const auto check = [&] {
    checkFault = checkRows(study, shards, places, &progress, 0, 1);
    if (checkFault.fault) progress.publish(CheckProgress::kStopped);
  };
  std::thread checker;
  try {
    checker = uninterruptedThread(check);
  } catch (const std::system_error&) {
    // No second thread: the check runs whole first.
    check();
  }
  std::exception_ptr writeFault;
  try {
    writeShards(study, shards, places, &progress, write);
  } catch (...) {
    writeFault = std::current_exception();
  }
  // A shard that changed is named first, then a fault of the shards, then
  // one of the output, whichever thread met its own first, so that the
  // message does not hang on timing.
  if (checker.joinable()) checker.join();
  for (const Shard* shard : shards) shard->lines->checkUnchanged();
  if (checkFault.fault) std::rethrow_exception(checkFault.fault);
  if (writeFault) std::rethrow_exception(writeFault);
}

struct ShardSource {
  std::unique_ptr<ShardLines> lines;
  std::optional<std::string> sideName;
  std::function<std::optional<std::string>()> sideText;  // read only when needed
};

void mergeSources(std::vector<ShardSource> sources, const StudyMergeBatchWriter& write,
                  StudyMergePasses passes) {
  if (sources.empty()) throw StudyMergeError("no shard to merge");
  std::vector<Shard> shards;
  MergedStudy study;
  // The first shard's manifest, which the others most likely repeat.
  std::string firstText;
  for (ShardSource& source : sources) {
    Shard shard;
    shard.lines = std::move(source.lines);
    const std::string& name = shard.lines->name();
    std::string_view first;
    shard.lines->next(first);
    const bool maybeRecord = first.starts_with(kRecordOpening);
    const std::optional<std::string> side = maybeRecord ? std::nullopt : source.sideText();
    std::string manifestName;
    const std::string_view text =
        shardManifestText(name, first, shard.record, source.sideName, side, manifestName);
    if (!shards.empty()) {
      if (const auto part = shardPartOf(manifestName, text, firstText)) {
        // All else reads as the first shard's, which passed what follows.
        if ((study.manifest.format == "jsonl") != shard.record) {
          throw StudyMergeError(name + " is not the " + study.manifest.format +
                                " its manifest says");
        }
        shard.place = part->shard.value_or(StudyShard{});
        const std::size_t firstCount = study.manifest.shard ? study.manifest.shard->count : 1;
        const std::size_t count = part->shard ? part->shard->count : 1;
        if (count != firstCount) {
          throw StudyMergeError("the manifests of " + shards.front().lines->name() + " and " +
                                name + " differ in shard count: " + std::to_string(firstCount) +
                                " and " + std::to_string(count));
        }
        shards.push_back(std::move(shard));
        continue;
      }
    }
    StudyManifest manifest = manifestOf(manifestName, text);
    if (shards.empty()) firstText = text;
    if (manifest.study != "sweep") {
      throw StudyMergeError("--merge joins the shards of a --sweep; " + name + " is a --" +
                            manifest.study);
    }
    if ((manifest.format == "jsonl") != shard.record) {
      throw StudyMergeError(name + " is not the " + manifest.format + " its manifest says");
    }
    if (manifest.format != "tsv" && manifest.format != "csv" && manifest.format != "jsonl") {
      throw StudyMergeError("--merge joins tsv, csv and jsonl shards; " + name + " is " +
                            jsonString(manifest.format));
    }
    shard.place = manifest.shard.value_or(StudyShard{});
    if (shards.empty()) {
      study.manifest = std::move(manifest);
    } else if (const auto difference = studyManifestDifference(study.manifest, manifest)) {
      throw StudyMergeError("the manifests of " + shards.front().lines->name() + " and " + name +
                            " differ in " + *difference);
    }
    shards.push_back(std::move(shard));
  }
  const std::string& firstName = shards.front().lines->name();
  study.points = gridSize(study.manifest);
  if (study.points > kMaximumStudyPoints) {
    throw StudyMergeError("the manifest of " + firstName + " describes more than " +
                          std::to_string(kMaximumStudyPoints) + " points, more than a study has");
  }
  study.shardCount = study.manifest.shard ? study.manifest.shard->count : 1;
  if (study.shardCount > study.points) {
    throw StudyMergeError("the manifest of " + firstName + " claims " +
                          std::to_string(study.shardCount) + " shards of a study of " +
                          std::to_string(study.points) + " points");
  }
  std::vector<std::string> axisNames;
  for (const StudyManifestAxis& axis : study.manifest.axes) axisNames.push_back(axis.setting);
  // Under --precision each row says whether its point met the target.
  study.columns = studyColumns(
      axisNames, study.manifest.figures,
      study.manifest.precision ? std::vector<std::string>{"reached"} : std::vector<std::string>{});
  study.separator = study.manifest.format == "csv" ? ',' : '\t';
  study.syntax = study.manifest.format == "jsonl" ? StudyRowSyntax::kJsonl
                 : study.manifest.format == "csv" ? StudyRowSyntax::kCsv
                                                  : StudyRowSyntax::kTsv;
  for (std::size_t c = 0; c < study.columns.size(); ++c) {
    if (c > 0) study.header += study.separator;
    study.header += study.separator == ',' ? csvCell(study.columns[c].name) : study.columns[c].name;
  }
  const std::vector<Shard*> ordered = placed(shards, study);
  RowPlaces places;
  places.firstRowOffset.resize(study.shardCount);
  places.rowBytes.resize(study.points);
  if (passes == StudyMergePasses::kWriteWhileChecking) {
    checkWhileWriting(study, ordered, places, write);
    return;
  }
  // Checked whole before the first byte is written, so a refused merge
  // writes nothing; the writer copies what the check passed, so a shard
  // must not change meanwhile.
  try {
    checkShards(study, ordered, places);
  } catch (const StudyMergeError&) {
    // A shard cut short or rewritten meanwhile is named as changed, as the
    // writer names it.
    for (const Shard* shard : ordered) shard->lines->checkUnchanged();
    throw;
  }
  for (const Shard* shard : ordered) shard->lines->checkUnchanged();
  try {
    writeShards(study, ordered, places, nullptr, write);
  } catch (...) {
    // A write can only fail on the shards' side when one changed since (a
    // mapped shard cut short fails the write with EFAULT).
    for (const Shard* shard : ordered) shard->lines->checkUnchanged();
    throw;
  }
  for (const Shard* shard : ordered) shard->lines->checkUnchanged();
}

// A writer of one text a batch, for a caller that takes the text whole.
StudyMergeBatchWriter joined(const StudyMergeWriter& write) {
  return [&write, text = std::string()](std::span<const std::string_view> pieces) mutable {
    text.clear();
    for (const std::string_view piece : pieces) text += piece;
    write(text);
  };
}

}  // namespace

void mergeStudyShards(const std::vector<StudyShardOutput>& outputs, const StudyMergeWriter& write) {
  std::vector<ShardSource> sources;
  for (const StudyShardOutput& output : outputs) {
    sources.push_back({std::make_unique<ShardLines>(output.name, output.text), output.manifestName,
                       [&output] { return output.manifestText; }});
  }
  mergeSources(std::move(sources), joined(write), StudyMergePasses::kCheckFirst);
}

std::string mergeStudyShards(const std::vector<StudyShardOutput>& outputs) {
  std::string merged;
  mergeStudyShards(outputs, [&](std::string_view text) { merged += text; });
  return merged;
}

namespace {

void mergeFiles(const std::vector<std::string>& paths, const StudyMergeBatchWriter& write,
                StudyMergePasses passes, bool mapped) {
  std::vector<ShardSource> sources;
  const std::size_t blockBytes =
      std::clamp(kReadBytesInAll / std::max<std::size_t>(paths.size(), 1), kLeastReadBlockBytes,
                 kLongestShardLineBytes);
  std::uint64_t windowBytes =
      std::min(kMappedBytesInAll / std::max<std::size_t>(paths.size(), 1), kMostWindowBytes);
  if (!mapped || windowBytes < kLeastWindowBytes) windowBytes = 0;
  for (const std::string& path : paths) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw StudyMergeError(path + " cannot be read: " + fileErrorReason(errno));
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
      ::close(fd);
      throw StudyMergeError(path + " cannot be read: " + fileErrorReason(EISDIR));
    }
    std::string side = studyManifestPathBeside(path);
    if (side == path) {
      ::close(fd);
      throw StudyMergeError(path + " is a manifest, not a shard's output");
    }
    sources.push_back({std::make_unique<ShardLines>(path, fd, blockBytes, windowBytes), side,
                       [side] { return readSideManifest(side); }});
  }
  mergeSources(std::move(sources), write, passes);
}

}  // namespace

void mergeStudyShardFiles(const std::vector<std::string>& paths, const StudyMergeWriter& write,
                          StudyMergePasses passes) {
  // This writer reads the pieces itself, which it may not do from a map (a
  // file cut short under one raises SIGBUS): it is given copies.
  mergeFiles(paths, joined(write), passes, false);
}

void mergeStudyShardFiles(const std::vector<std::string>& paths, const StudyMergeBatchWriter& write,
                          StudyMergePasses passes) {
  mergeFiles(paths, write, passes, true);
}

std::string studyManifestPathBeside(const std::string& path) {
  return std::filesystem::path(path).replace_extension(".json").string();
}

}  // namespace linkwright
