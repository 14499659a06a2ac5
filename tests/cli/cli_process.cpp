/*
 * Starts the built command-line program as a child process for the tests and collects what it
 * printed. runCli and RunningCli build argv from LINKWRIGHT_CLI_PATH plus the test's arguments and
 * an environment from childEnvironment. Both then fork, point standard input at /dev/null and
 * standard error at a capture file, change to the run directory and exec. The parent waits and
 * reads the capture files into a CliResult. TemporaryDirectory's destructor runs xmllint over the
 * program's SVGs before deleting the tree, so a test that uses one as its run directory also
 * checks the figures written there.
 */
#include "cli_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace linkwright::testing {

namespace {

// LC_ALL=C comes first, then the sanitizer options and PATH if the test process has them, then
// each override. An override first removes any entry of its name and re-adds itself only when its
// value is non-empty. So {"PATH", ""} drops PATH, and a name given twice ends with the later value
// in one entry.
std::vector<std::string> childEnvironment(
    const std::vector<std::pair<std::string, std::string>>& overrides) {
  std::vector<std::pair<std::string, std::string>> variables{{"LC_ALL", "C"}};
  for (const char* passed : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "PATH"}) {
    if (const char* value = std::getenv(passed)) variables.emplace_back(passed, value);
  }
  for (const auto& [name, value] : overrides) {
    std::erase_if(variables, [&](const auto& variable) { return variable.first == name; });
    if (!value.empty()) variables.emplace_back(name, value);
  }
  std::vector<std::string> environment;
  for (const auto& [name, value] : variables) environment.push_back(name + "=" + value);
  return environment;
}

// The pointers point into `texts`, so `texts` must outlive the result and must not grow while
// execve may still use it; the trailing nullptr ends the array as execve requires.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

}  // namespace

CliResult runCli(const std::vector<std::string>& args, const std::filesystem::path& directory,
                 const std::vector<std::pair<std::string, std::string>>& environment,
                 StdoutTarget stdoutTarget, const std::filesystem::path& stdoutDevice) {
  // The captures live beside the run directory, so that it holds only what
  // the program writes.
  TemporaryDirectory captures;
  const std::filesystem::path outPath = captures.path() / "stdout";
  const std::filesystem::path errPath = captures.path() / "stderr";

  // argv[0] is the program path, which execve also runs.
  std::vector<std::string> argvTexts{LINKWRIGHT_CLI_PATH};
  argvTexts.insert(argvTexts.end(), args.begin(), args.end());
  std::vector<std::string> envTexts = childEnvironment(environment);
  std::vector<char*> argv = pointers(argvTexts);
  std::vector<char*> envp = pointers(envTexts);

  // A pipe is made only for kBrokenPipe; otherwise pipeFds stays {-1, -1}, which the parent's
  // later `pipeFds[0] >= 0` check relies on.
  int pipeFds[2] = {-1, -1};
  if (stdoutTarget == StdoutTarget::kBrokenPipe && pipe(pipeFds) != 0) {
    throw std::runtime_error("pipe failed");
  }

  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // The capture files are opened before chdir, so their paths resolve from the test's working
    // directory, not the run directory.
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int out = -1;
    switch (stdoutTarget) {
      case StdoutTarget::kCaptured:
        out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        break;
      case StdoutTarget::kDevice:
        out = open(stdoutDevice.c_str(), O_WRONLY);
        break;
      case StdoutTarget::kAppend:
        out = open(stdoutDevice.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        break;
      case StdoutTarget::kBrokenPipe:
        close(pipeFds[0]);  // no reader: every write fails
        // The parent also closes both ends, so nothing can read this pipe and a write to fd 1
        // raises SIGPIPE, or fails with EPIPE if SIGPIPE is ignored.
        out = pipeFds[1];
        break;
      // out stays -1, so the child closes fd 1 and the program starts with no standard output.
      case StdoutTarget::kClosed:
        break;
    }
    // A failure here ends the child with 127 before exec, which the test sees as exitStatus 127.
    if (err < 0 || chdir(directory.c_str()) != 0) _exit(127);
    const int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, 0);
    dup2(err, 2);
    // For kDevice and kAppend a failed open also leaves out at -1, so the program then runs with
    // fd 1 closed.
    if (out >= 0) {
      dup2(out, 1);
    } else {
      close(1);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // The parent keeps neither pipe end open, so it never acts as the reader.
  if (pipeFds[0] >= 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
  }
  int status = 0;
  // Retrying on EINTR keeps a signal delivered to the test process from aborting the wait.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  CliResult result;
  // exitStatus stays -1 and signal 0 unless the matching macro holds; a program ended by SIGPIPE
  // gives exitStatus -1 and signal SIGPIPE.
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  // Only kCaptured creates this file, so other targets leave out empty. readFile throws if the
  // child ended before creating the stderr file.
  if (std::filesystem::exists(outPath)) result.out = readFile(outPath);
  result.err = readFile(errPath);
  return result;
}

// The child setup matches runCli's captured mode with no overrides, but the constructor returns
// right after fork so the test can act while the program runs.
RunningCli::RunningCli(const std::vector<std::string>& args,
                       const std::filesystem::path& directory) {
  std::vector<std::string> argvTexts{LINKWRIGHT_CLI_PATH};
  argvTexts.insert(argvTexts.end(), args.begin(), args.end());
  std::vector<std::string> envTexts = childEnvironment({});
  std::vector<char*> argv = pointers(argvTexts);
  std::vector<char*> envp = pointers(envTexts);
  const std::string outPath = (captures_.path() / "stdout").string();
  const std::string errPath = (captures_.path() / "stderr").string();
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int devNull = open("/dev/null", O_RDONLY);
    // Any of the three opens or the chdir failing ends the child with 127.
    if (out < 0 || err < 0 || devNull < 0 || chdir(directory.c_str()) != 0) _exit(127);
    dup2(devNull, 0);
    dup2(out, 1);
    dup2(err, 2);
    // The test's own signal mask and dispositions are not the program's.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Ignored dispositions and the blocked mask survive execve, so both are reset for the signals
    // tests send.
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) signal(signalNumber, SIG_DFL);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  child_ = child;
}

// An unended child is killed and reaped through wait, which reads the captures before captures_ is
// destroyed after this body.
RunningCli::~RunningCli() {
  if (!ended_) {
    kill(child_, SIGKILL);
    wait();
  }
}

// With WNOHANG, waitpid returns 0 while the child runs. The reaped status is kept in status_, so
// wait() decodes it without calling waitpid again.
bool RunningCli::running() {
  if (ended_) return false;
  const pid_t ended = waitpid(child_, &status_, WNOHANG);
  if (ended == child_) ended_ = true;
  return !ended_;
}

// Once ended_ is set the pid has been reaped and may belong to another process, so no signal is
// sent.
void RunningCli::sendSignal(int signalNumber) {
  if (!ended_) kill(child_, signalNumber);
}

// Blocks until the child is reaped, retrying EINTR and throwing on any other error, then decodes
// status_ as runCli does.
CliResult RunningCli::wait() {
  while (!ended_) {
    if (waitpid(child_, &status_, 0) == child_) {
      ended_ = true;
    } else if (errno != EINTR) {
      throw std::runtime_error("waitpid failed");
    }
  }
  CliResult result;
  if (WIFEXITED(status_)) result.exitStatus = WEXITSTATUS(status_);
  if (WIFSIGNALED(status_)) result.signal = WTERMSIG(status_);
  result.out = readFile(captures_.path() / "stdout");
  result.err = readFile(captures_.path() / "stderr");
  return result;
}

// mkdtemp fills in the XXXXXX in place and creates the directory; the filled-in pattern becomes
// path_.
TemporaryDirectory::TemporaryDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "linkwright-cli-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

namespace {

// Every SVG the program wrote in `directory` must parse as XML, whatever the
// test that made it checks: xmllint reads each (its complaint goes to the
// test's output).
void expectWellFormedSvgs(const std::filesystem::path& directory) {
  // The error_code overloads end the scan quietly on a filesystem error instead of throwing out of
  // the destructor that calls this.
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator entry(directory, error), end;
       !error && entry != end; entry.increment(error)) {
    // is_regular_file follows links, so the symlink test is what excludes links to files.
    if (entry->path().extension() != ".svg" || !entry->is_regular_file(error) ||
        entry->is_symlink(error)) {
      continue;
    }
    // Only what the program wrote: a test's own stand-in text is no figure.
    std::ifstream file(entry->path(), std::ios::binary);
    if (file.peek() != '<') continue;
    const std::string path = entry->path().string();
    const pid_t child = fork();
    // xmllint's stdout goes to /dev/null, leaving only its complaints on the test's stderr; execlp
    // finds it through PATH.
    if (child == 0) {
      const int devNull = open("/dev/null", O_WRONLY);
      dup2(devNull, 1);
      execlp("xmllint", "xmllint", "--noout", "--nonet", path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // 127 is the child's exit when xmllint could not be started, which sets it apart from a parse
    // failure (any other non-zero or abnormal end).
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
      ADD_FAILURE() << "xmllint is missing (scripts/install-deps.sh installs libxml2-utils)";
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      ADD_FAILURE() << path << " is not well-formed XML";
    }
  }
}

}  // namespace

// The SVGs are checked before removal while they still exist; removal errors are swallowed so the
// destructor never throws.
TemporaryDirectory::~TemporaryDirectory() {
  expectWellFormedSvgs(path_);
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// Binary mode keeps bytes such as \r\n as written; the whole file is returned in one string.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

void writeFile(const std::filesystem::path& path, const std::string& contents) {
  std::ofstream file(path, std::ios::binary);
  file << contents;
  // Checked after writing, so a failed open and a failed write both throw.
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

// A trailing newline gives no empty last line: "a\nb\n" gives {"a", "b"}, "a\n\nb" gives {"a", "",
// "b"}, and "" gives {}.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Unlike splitLines, this always yields at least one cell and keeps empty ones: "" gives {""} and
// "a\t" gives {"a", ""}.
std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = line.find('\t', start);
    cells.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return cells;
}

}  // namespace linkwright::testing
