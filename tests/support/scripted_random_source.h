#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "engine/random_source.h"

namespace linkwright::testing {

// Hands out a given list of draws in order and fails the test when asked for
// more than it holds.
class ScriptedRandomSource : public DrawSource {
 public:
  explicit ScriptedRandomSource(std::vector<float> draws) : draws_(std::move(draws)) {}

  float draw() override {
    if (next_ >= draws_.size()) {
      ADD_FAILURE() << "asked for draw " << next_ + 1 << " of a script of " << draws_.size();
      ++next_;
      return 0.5f;
    }
    return draws_[next_++];
  }

  std::size_t drawsTaken() const { return next_; }
  std::size_t drawsLeft() const { return next_ < draws_.size() ? draws_.size() - next_ : 0; }

 private:
  std::vector<float> draws_;
  std::size_t next_ = 0;
};

}  // namespace linkwright::testing
