#pragma once

#include <string>

namespace linkwright {

// Texts made from the option table, the settings registry and the figure
// catalogue, so that none is kept by hand beside them.

// The synopsis as docs/command-line.md shows it, in a fenced block.
std::string synopsisMarkdown();

// linkwright-cli(1) and linkwright(1) in man(7) markup.
std::string commandLineManPage(const std::string& version);
std::string windowManPage(const std::string& version);

// Completion scripts: bash (a function and its `complete`), zsh (#compdef).
std::string bashCompletion();
std::string zshCompletion();

}  // namespace linkwright
