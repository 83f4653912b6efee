#pragma once
// A request's parameters: names with their values, kept in insertion order (the upload's
// body follows it). A name is there at most once.

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Ovrix::Twitter {

class DuplicateParameterError : public std::invalid_argument {
 public:
  explicit DuplicateParameterError(const std::string& name)
      : std::invalid_argument("An item with the same key has already been added. Key: " + name) {}
};

class ParameterMap final {
 public:
  using Entry = std::pair<std::string, std::string>;

  ParameterMap() = default;
  ParameterMap(std::initializer_list<Entry> entries) {
    for (const auto& e : entries) Add(e.first, e.second);
  }

  // Throws DuplicateParameterError when the name is there already.
  void Add(std::string name, std::string value) {
    if (Contains(name)) throw DuplicateParameterError(name);
    entries_.emplace_back(std::move(name), std::move(value));
  }
  bool Contains(std::string_view name) const { return Find(name) != nullptr; }
  const std::string* Find(std::string_view name) const {
    for (const auto& e : entries_) {
      if (e.first == name) return &e.second;
    }
    return nullptr;
  }
  const std::vector<Entry>& Entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
};

}  // namespace Ovrix::Twitter
