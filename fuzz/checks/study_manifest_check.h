#pragma once

#include <string>
#include <string_view>

namespace linkwright::fuzz {

// Reads a text as a manifest the way --merge reads its shards': on its own,
// and beside a known first manifest (a small sweep's, and the text's own
// when it reads). Returns the first broken property, or "" when all hold:
// every reading gives what the text's JSON tree gives, the same manifest or
// the same StudyManifestError, and nothing else is thrown.
std::string checkStudyManifest(std::string_view text);

}  // namespace linkwright::fuzz
