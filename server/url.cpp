#include "server/url.h"

#include <memory>

#include "engine/assets/text_assets.h"
#include "engine/core/log.h"
#include "engine/net/json.h"

namespace Ovrix {
namespace {

using engine::json::Json;
using engine::json::Read;

std::unique_ptr<Url>& Kept() {
  static std::unique_ptr<Url> table;
  return table;
}
int loads = 0;

void ReadPlatform(const Json& j, std::string_view name, Url::Environment::Platform& out) {
  auto it = j.find(name);
  if (it == j.end() || !it->is_object()) return;
  Read(*it, "_testMode", out._testMode);
  Read(*it, "_production", out._production);
  Read(*it, "_testing", out._testing);
}

void ReadEnvironment(const Json& j, std::string_view name, Url::Environment& out) {
  auto it = j.find(name);
  if (it == j.end() || !it->is_object()) return;
  ReadPlatform(*it, "_editor", out._editor);
  ReadPlatform(*it, "_android", out._android);
  ReadPlatform(*it, "_ios", out._ios);
}

void ReadOs(const Json& j, std::string_view name, Url::Purchase4::Os& out) {
  auto it = j.find(name);
  if (it == j.end() || !it->is_object()) return;
  Read(*it, "consumable", out.consumable);
  Read(*it, "subscription", out.subscription);
}

}  // namespace

std::optional<Url> Url::Parse(std::string_view text, std::string* error) {
  auto parsed = engine::json::Parse(text, error);
  if (!parsed) return std::nullopt;
  if (!parsed->is_object()) {
    if (error) *error = "the address table is not a JSON object";
    return std::nullopt;
  }
  const Json& j = *parsed;
  Url t;
  ReadEnvironment(j, "_default", t._default);
  ReadEnvironment(j, "_account", t._account);
  ReadEnvironment(j, "_general", t._general);
  ReadEnvironment(j, "_incentive", t._incentive);
  ReadEnvironment(j, "_user", t._user);
  ReadEnvironment(j, "_referrer", t._referrer);
  ReadEnvironment(j, "_history", t._history);
  ReadEnvironment(j, "_present", t._present);
  ReadEnvironment(j, "_takeover", t._takeover);
  ReadEnvironment(j, "_purchase", t._purchase);
  if (auto it = j.find("_purchase4"); it != j.end() && it->is_object()) {
    ReadOs(*it, "android", t._purchase4.android);
    ReadOs(*it, "iOS", t._purchase4.iOS);
  }
  ReadEnvironment(j, "_twitter", t._twitter);
  ReadEnvironment(j, "_ranking", t._ranking);
  ReadEnvironment(j, "_gameHistory", t._gameHistory);
  ReadEnvironment(j, "_feedBack", t._feedBack);
  ReadEnvironment(j, "_cycleHistory", t._cycleHistory);
  ReadEnvironment(j, "_diamondUseHistory", t._diamondUseHistory);
  ReadEnvironment(j, "_userData", t._userData);
  return t;
}

const Url& Url::Instance() {
  auto& kept = Kept();
  if (!kept) {
    ++loads;
    kept = std::make_unique<Url>();
    if (auto text = engine::Assets::LoadText("Url")) {
      std::string error;
      if (auto table = Parse(*text, &error)) {
        *kept = std::move(*table);
      } else {
        engine::LogError("Url: the address table \"Url\" cannot be read (" + error +
                         "); every server address is empty");
      }
    } else {
      engine::LogError("Url: the address table \"Url\" is missing; every server address is empty");
    }
  }
  return *kept;
}

void Url::Unload() { Kept().reset(); }

int Url::LoadCount() { return loads; }

std::string Url::BaseOf(const Environment& entry) const {
  std::string base = entry.Url();
  if (base.empty()) base = _default.Url();
  return base;
}

std::string Url::StoreBase(const std::string& address) const {
  return address.empty() ? _default.Url() : address;
}

std::string Url::Build(Environment Url::*entry, std::string_view inserted, std::string_view add) {
  const Url& table = Instance();
  std::string out = table.BaseOf(table.*entry);
  out += inserted;
  out += add;
  return out;
}

std::string Url::Account(std::string_view add) { return Build(&Url::_account, "/Account/", add); }
std::string Url::General(std::string_view add) { return Build(&Url::_general, "/General/", add); }
std::string Url::Incentive(std::string_view add) { return Build(&Url::_incentive, "/Incentive/", add); }
std::string Url::User(std::string_view add) { return Build(&Url::_user, "/User/", add); }
std::string Url::Referrer(std::string_view add) { return Build(&Url::_referrer, "/Referrer/", add); }
std::string Url::History(std::string_view add) { return Build(&Url::_history, "/History/", add); }
std::string Url::Present(std::string_view add) { return Build(&Url::_present, "/Present/", add); }
std::string Url::Takeover(std::string_view add) { return Build(&Url::_takeover, "/Takeover/", add); }
std::string Url::Purchase(std::string_view add) { return Build(&Url::_purchase, "/Purchase/", add); }
std::string Url::Twitter(std::string_view add) { return Build(&Url::_twitter, "/TwitterAndroid/", add); }
std::string Url::Ranking(std::string_view add) { return Build(&Url::_ranking, "/Ranking/", add); }
std::string Url::GameHistory(std::string_view add) { return Build(&Url::_gameHistory, "/GameHistory/", add); }
std::string Url::FeedBack(std::string_view add) { return Build(&Url::_feedBack, "/FeedBack/", add); }
std::string Url::CycleHistory(std::string_view add) {
  return Build(&Url::_cycleHistory, "/CycleHistory/", add);
}
std::string Url::DiamondUseHistory(std::string_view add) {
  return Build(&Url::_diamondUseHistory, "/DiamondUseHistory/", add);
}
std::string Url::UserData(std::string_view add) { return Build(&Url::_userData, "/UserData/", add); }

std::string Url::AndroidConsumable() {
  const Url& t = Instance();
  return t.StoreBase(t._purchase4.android.consumable) + "/AndroidConsumable/";
}
std::string Url::AndroidSubscription() {
  const Url& t = Instance();
  return t.StoreBase(t._purchase4.android.subscription) + "/AndroidSubscription/";
}
std::string Url::iOSConsumable() {
  const Url& t = Instance();
  return t.StoreBase(t._purchase4.iOS.consumable) + "/iOSConsumable/";
}
std::string Url::iOSSubscription() {
  const Url& t = Instance();
  return t.StoreBase(t._purchase4.iOS.subscription) + "/iOSSubscription/";
}

}  // namespace Ovrix
