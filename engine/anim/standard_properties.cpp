/*
 * Fills the AnimatedProperties registry with accessors for colours and one alpha, once per process
 * however often it is called.
 */
#include "engine/anim/standard_properties.h"

#include "engine/anim/animated_properties.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace engine {

namespace {
// T needs a color() getter and a color(Color) setter; the captureless lambdas adapt that pair to
// the registry, so another such component takes one more line below.
template <class T>
void RegisterColorOf(const char* type) {
  AnimatedProperties::RegisterColor<T>(
      type, [](const T& c) { return c.color(); }, [](T& c, Color col) { c.color(col); });
}
}  // namespace

void RegisterStandardAnimatedProperties() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterColorOf<SpriteRenderer>("SpriteRenderer");
  RegisterColorOf<TextMesh>("TextMesh");
  RegisterColorOf<Image>("Image");
  RegisterColorOf<Text>("Text");
  AnimatedProperties::Register<CanvasGroup>(
      "CanvasGroup", "alpha", [](CanvasGroup& g, float a) { g.alpha(a); },
      [](const CanvasGroup& g) { return g.alpha(); });
}

}  // namespace engine
