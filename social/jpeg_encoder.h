#pragma once
// Screen pictures as JPEG files for the picture post.

#include <optional>

#include "engine/net/encoding.h"

struct SDL_Surface;

namespace Ovrix::Twitter {

class JpegEncoder final {
 public:
  JpegEncoder() = delete;
  // The surface as a JPEG file, scaled to at most `maxWidth` wide (the upload must stay
  // well under the server's body limit); nothing (logged) when it cannot be encoded.
  static std::optional<engine::Bytes> Encode(SDL_Surface* surface, int quality = 85, int maxWidth = 360);
  // The current frame of the running app, as a JPEG file; nothing without a drawing backend.
  static std::optional<engine::Bytes> Screenshot(int quality = 85, int maxWidth = 360);
};

}  // namespace Ovrix::Twitter
