#pragma once
// The diamond shop as the play scene opens it. The shop belongs to the world map, which
// builds on the play scene, so whoever composes the game hands in the map's shop builder.
// Without one (the play scene's own tests) the scene builds a plain notice instead.

#include <functional>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

using ShopDialogBuilder = std::function<engine::GameObject*(engine::Transform* canvas)>;

// Replaces the builder; an empty function restores the plain notice.
void SetShopDialogBuilder(ShopDialogBuilder builder);
const ShopDialogBuilder& ShopDialogBuilderInUse();
