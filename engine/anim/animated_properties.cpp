/*
 * Keeps one process-wide table of setter and getter pairs, filled through RegisterRaw and read
 * through FindSetter and FindGetter, both of which return pointers into its entries.
 */
#include "engine/anim/animated_properties.h"

#include <map>
#include <utility>

namespace engine {
namespace {

struct Entry {
  AnimatedProperties::Setter set;
  AnimatedProperties::Getter get;
};

// Built on the first call, so registrations made during static initialisation find it ready.
std::map<std::string, Entry, std::less<>>& Table() {
  static std::map<std::string, Entry, std::less<>> table;
  return table;
}

std::string Key(std::string_view type, std::string_view property) {
  std::string k(type);
  // Without a separator, "ab" with "c" and "a" with "bc" would share one key.
  k += '\x1f';
  k += property;
  return k;
}

}  // namespace

void AnimatedProperties::RegisterRaw(std::string type, std::string property, Setter set, Getter get) {
  // Registering a pair again replaces the functions in place, so pointers handed out earlier see
  // the new ones.
  Table()[Key(type, property)] = Entry{std::move(set), std::move(get)};
}

const AnimatedProperties::Setter* AnimatedProperties::FindSetter(std::string_view type,
                                                                 std::string_view property) {
  auto it = Table().find(Key(type, property));
  return it == Table().end() ? nullptr : &it->second.set;
}

const AnimatedProperties::Getter* AnimatedProperties::FindGetter(std::string_view type,
                                                                 std::string_view property) {
  auto it = Table().find(Key(type, property));
  return it == Table().end() ? nullptr : &it->second.get;
}

}  // namespace engine
