// Every relative link between README.md and docs/*.md names a file that
// exists and, with a #fragment, a heading of that file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = LINKWRIGHT_SOURCE_DIR;

// Keeps the lines that lie outside fenced code blocks. A line starting with three backticks flips
// the in-code flag and is itself dropped, so an unclosed fence hides the rest of the file, and an
// indented fence is not seen as one. A file that fails to open yields no lines.
std::vector<std::string> proseLines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  bool inCode = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("```", 0) == 0) {
      inCode = !inCode;
      continue;
    }
    if (!inCode) lines.push_back(line);
  }
  return lines;
}

// The fragment a heading gets on the project's forge: lower case, spaces to
// dashes, punctuation but '-' and '_' dropped.
std::string headingFragment(std::string heading) {
  std::string fragment;
  for (const char c : heading) {
    // The cast keeps bytes at or above 0x80 out of the negative range, which std::isalnum and
    // std::tolower do not accept.
    const auto u = static_cast<unsigned char>(c);
    // Traced on "The window program: `linkwright`": the colon and backticks are dropped and the
    // space after the colon becomes a dash, giving "the-window-program-linkwright".
    if (std::isalnum(u) != 0 || c == '-' || c == '_') {
      fragment += static_cast<char>(std::tolower(u));
    } else if (c == ' ') {
      fragment += '-';
    } else if (u >= 0x80) {
      fragment += c;  // letters outside ASCII stay
    }
  }
  return fragment;
}

std::set<std::string> fragmentsOf(const fs::path& file) {
  std::set<std::string> fragments;
  // Needs one to six hashes and at least one space; the lazy capture with " *$" trims trailing
  // spaces. Two headings with the same text give one set entry.
  static const std::regex heading(R"(^#{1,6} +(.*?) *$)");
  std::smatch match;
  for (const std::string& line : proseLines(file)) {
    if (std::regex_match(line, match, heading)) fragments.insert(headingFragment(match[1]));
  }
  return fragments;
}

std::vector<fs::path> documents() {
  // Only .md files directly inside docs are taken. Sorting gives a fixed order, since
  // directory_iterator's order is unspecified.
  std::vector<fs::path> files{kRoot / "README.md"};
  for (const auto& entry : fs::directory_iterator(kRoot / "docs")) {
    if (entry.path().extension() == ".md") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(DocLinks, HeadingFragmentsFollowTheForgeRule) {
  EXPECT_EQ(headingFragment("Where the delay comes from"), "where-the-delay-comes-from");
  EXPECT_EQ(headingFragment("G.711 or G.729A on this path, and how sure?"),
            "g711-or-g729a-on-this-path-and-how-sure");
  EXPECT_EQ(headingFragment("The window program: `linkwright`"), "the-window-program-linkwright");
}

TEST(DocLinks, EveryRelativeLinkResolves) {
  // Captures a target with no ')' or whitespace, so a link with a title or a space is not checked.
  static const std::regex link(R"(\]\(([^)\s]+)\))");
  int checked = 0;
  for (const fs::path& file : documents()) {
    int lineNumber = 0;
    for (const std::string& line : proseLines(file)) {
      ++lineNumber;
      for (auto it = std::sregex_iterator(line.begin(), line.end(), link);
           it != std::sregex_iterator(); ++it) {
        const std::string target = (*it)[1];
        if (target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0) continue;
        const auto hash = target.find('#');
        const std::string pathPart = target.substr(0, hash);
        // An empty path part, as in "#section", points back into the file being read.
        const fs::path linked = pathPart.empty() ? file : file.parent_path() / pathPart;
        SCOPED_TRACE(file.filename().string() + ": " + target);
        // ASSERT ends the whole test at the first missing file.
        ASSERT_TRUE(fs::exists(linked)) << linked;
        if (hash != std::string::npos && linked.extension() == ".md") {
          EXPECT_EQ(fragmentsOf(linked).count(target.substr(hash + 1)), 1U)
              << "no heading for #" << target.substr(hash + 1) << " in " << linked.filename();
        }
        ++checked;
      }
    }
  }
  // None found would mean the pattern no longer matches the links.
  EXPECT_GT(checked, 0);
}

TEST(DocLinks, TheReadmeLinksEveryPageOfDocs) {
  std::ifstream in(kRoot / "README.md");
  std::stringstream text;
  text << in.rdbuf();
  for (const fs::path& file : documents()) {
    if (file.filename() == "README.md") continue;
    // Searches the raw README, fenced blocks included, for "](docs/<name>".
    EXPECT_NE(text.str().find("](docs/" + file.filename().string()), std::string::npos)
        << file.filename();
  }
}

}  // namespace
