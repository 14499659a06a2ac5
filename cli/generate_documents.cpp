// Writes the texts made from the option table into a folder at build time:
// the man pages, the shell completions and the synopsis of the manual.
#include <fstream>
#include <iostream>
#include <string>

#include "option_documents.h"

namespace {

bool writeText(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (!file) {
    std::cerr << "linkwright-cli-documents: " << path << " could not be written\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: linkwright-cli-documents FOLDER VERSION\n";
    return 2;
  }
  const std::string folder = argv[1];
  const std::string version = argv[2];
  const bool written =
      writeText(folder + "/linkwright-cli.1", linkwright::commandLineManPage(version)) &&
      writeText(folder + "/linkwright.1", linkwright::windowManPage(version)) &&
      writeText(folder + "/linkwright-cli.bash", linkwright::bashCompletion()) &&
      writeText(folder + "/_linkwright-cli", linkwright::zshCompletion()) &&
      writeText(folder + "/command-line-synopsis.md", linkwright::synopsisMarkdown());
  return written ? 0 : 1;
}
