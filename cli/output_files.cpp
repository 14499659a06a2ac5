/*
 * Refuses, before anything runs, a command line in which two of the files it names are one file:
 * two outputs, or an output and a file it reads. namedFiles pairs each path with the option that
 * named it, and identify gives each path an identity. checkOutputFiles then compares every pair
 * and throws UsageError on the first clash.
 */
#include "output_files.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/file_writing.h"
#include "usage_error.h"

namespace linkwright {

namespace {

struct NamedFile {
  std::string option;  // "--packets", "--png", ...
  std::string path;
  bool read = false;  // the --scenario file
};

struct FileIdentity {
  // Links followed as writing follows them, to a file that may not exist yet,
  // then the folders' links.
  std::string canonicalPath;
  // This is set only when the file exists. stat follows links, so two paths that reach one file
  // through different links compare equal here.
  std::optional<std::pair<dev_t, ino_t>> node;
  bool device = false;  // many outputs may share a character device
};

FileIdentity identify(const std::string& path) {
  FileIdentity identity;
  std::error_code error;
  const std::filesystem::path absolute =
      std::filesystem::absolute(finalLinkTarget(path).value_or(path), error);
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
  // If canonicalising fails, the lexically normalised absolute path is used, so "a/../b" still
  // matches "b".
  identity.canonicalPath = (error ? absolute.lexically_normal() : canonical).string();
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    identity.node = std::pair{status.st_dev, status.st_ino};
    identity.device = S_ISCHR(status.st_mode);
  }
  return identity;
}

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  // Device and inode are compared only when both files exist; when either is not yet written, the
  // canonical paths decide.
  if (a.node && b.node) return *a.node == *b.node;
  return a.canonicalPath == b.canonicalPath;
}

std::vector<NamedFile> namedFiles(const CommandLineOptions& options) {
  std::vector<NamedFile> files;
  if (options.scenarioFile) files.push_back({"--scenario", *options.scenarioFile, true});
  // A study writes no --log file; it logs into --log-dir, if anywhere.
  if (options.logFile && !options.study) files.push_back({"--log", *options.logFile});
  if (options.packetsFile) files.push_back({"--packets", *options.packetsFile});
  if (options.pcapFile) files.push_back({"--pcap", *options.pcapFile});
  // --rate is read as well, so it may share a file with --scenario but not with any output.
  if (options.rateFile) files.push_back({"--rate", *options.rateFile, true});
  // Each prefix stands for two files, one per plot, and each is checked on its own.
  for (const char* suffix : {"-delay.png", "-quality.png"}) {
    if (options.pngPrefix) files.push_back({"--png", *options.pngPrefix + suffix});
  }
  for (const char* suffix : {"-delay.svg", "-quality.svg"}) {
    if (options.svgPrefix) files.push_back({"--svg", *options.svgPrefix + suffix});
  }
  if (options.study) {
    for (const std::string& file : options.study->plotFiles) files.push_back({"--plot", file});
  }
  if (options.study && options.study->manifestFile) {
    files.push_back({"--manifest", *options.study->manifestFile});
  }
  return files;
}

}  // namespace

void checkOutputFiles(const CommandLineOptions& options) {
  const std::vector<NamedFile> files = namedFiles(options);
  std::vector<FileIdentity> identities;
  for (const NamedFile& file : files) identities.push_back(identify(file.path));
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (std::size_t j = i + 1; j < files.size(); ++j) {
      // The device flag lets /dev/null and similar devices take any number of outputs.
      if (identities[i].device || !sameFile(identities[i], identities[j])) continue;
      const NamedFile& first = files[i];
      const NamedFile& second = files[j];
      if (first.read && second.read) continue;  // reading one file twice harms nothing
      // When the read file comes first, the message says which output would overwrite it.
      // Otherwise both files are named as outputs, which includes an output listed before --rate.
      if (first.read) {
        throw UsageError(second.option + " " + second.path + " would replace the " + first.option +
                         " file " + first.path + ": give it another name");
      }
      throw UsageError(first.option + " " + first.path + " and " + second.option + " " +
                       second.path + " name one file: give each output its own");
    }
  }
}

}  // namespace linkwright
