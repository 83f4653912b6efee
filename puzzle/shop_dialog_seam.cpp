#include "puzzle/shop_dialog_seam.h"

#include <utility>

namespace {
ShopDialogBuilder& Builder() {
  static ShopDialogBuilder builder;
  return builder;
}
}  // namespace

void SetShopDialogBuilder(ShopDialogBuilder builder) { Builder() = std::move(builder); }
const ShopDialogBuilder& ShopDialogBuilderInUse() { return Builder(); }
