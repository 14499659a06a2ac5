#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace linkwright {

// The texts the command line gave each option, by the option's long name;
// a flag has one empty text each time it is given.
class OptionTexts {
 public:
  void add(const std::string& name, std::vector<std::string> texts) {
    texts_[name] = std::move(texts);
  }
  bool given(std::string_view name) const { return texts_.find(name) != texts_.end(); }
  // Every text of the option, in order; empty when it was not given.
  const std::vector<std::string>& all(std::string_view name) const {
    static const std::vector<std::string> none;
    const auto found = texts_.find(name);
    return found == texts_.end() ? none : found->second;
  }
  // The option's one text; empty when it was not given.
  const std::string& text(std::string_view name) const {
    static const std::string none;
    const std::vector<std::string>& texts = all(name);
    return texts.empty() ? none : texts.back();
  }

 private:
  std::map<std::string, std::vector<std::string>, std::less<>> texts_;
};

}  // namespace linkwright
