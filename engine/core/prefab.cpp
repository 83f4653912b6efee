#include "engine/core/prefab.h"

#include <map>

#include "engine/core/app.h"
#include "engine/core/log.h"

namespace engine {
namespace {
std::map<std::string, Prefabs::Builder, std::less<>>& Registry() {
  static std::map<std::string, Prefabs::Builder, std::less<>> r;
  return r;
}
}  // namespace

void Prefabs::Register(std::string name, Builder builder) { Registry()[std::move(name)] = std::move(builder); }

bool Prefabs::Exists(std::string_view name) { return Registry().find(name) != Registry().end(); }

GameObject* Prefabs::Instantiate(std::string_view name, Transform* parent) {
  auto it = Registry().find(name);
  if (it == Registry().end() || !it->second) {
    LogError("prefab not found: " + std::string(name));
    return nullptr;
  }
  App::AwakeBatch batch;
  return it->second(parent);
}

}  // namespace engine
