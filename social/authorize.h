#pragma once
// One sign-in through the game server's proxy and the system browser: fetch the
// authorisation page's address, open it, and a second later ask for the credentials.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "social/twitter_json.h"

namespace Ovrix::Twitter {

// Owned by a std::shared_ptr: the delayed continuation keeps it alive.
class Authorize : public std::enable_shared_from_this<Authorize> {
 public:
  using Record = std::function<void(std::optional<TwitterJson>)>;
  using Callback = std::function<void(Authorize&)>;

  virtual ~Authorize() = default;

  std::string _requestToken;

  virtual void LoadAuthorizeUri(Record result);
  virtual void OpenRequestUrl(const std::string& url, Callback success, Callback failure);
  virtual void OpenRequestUrl(Callback success, Callback failure);
  virtual void LoadAccessToken(Record result);

  // The address as the log shows it: every query value is masked, since the page's
  // address carries the request token.
  static std::string MaskedUrl(const std::string& url);
};

}  // namespace Ovrix::Twitter
