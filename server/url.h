#pragma once
// The server address table, from the "Url" text asset (JSON). Every service URL is the
// service's base address (or the default entry's when the service has none), the service
// name between slashes and the operation name, joined as they are.

#include <optional>
#include <string>
#include <string_view>

namespace Ovrix {

class Url final {
 public:
  class Environment final {
   public:
    class Platform final {
     public:
      bool _testMode = false;
      std::string _production;
      std::string _testing;
    };
    Platform _editor;
    Platform _android;
    Platform _ios;

    // The desktop build plays the part of the Android build and reads its record.
    std::string Url() const { return _android._testMode ? _android._testing : _android._production; }
  };

  class Purchase4 final {
   public:
    class Os final {
     public:
      std::string consumable;
      std::string subscription;
    };
    Os android;
    Os iOS;
  };

  Environment _default;
  Environment _account;
  Environment _general;
  Environment _incentive;
  Environment _user;
  Environment _referrer;
  Environment _history;
  Environment _present;
  Environment _takeover;
  Environment _purchase;
  Purchase4 _purchase4;
  Environment _twitter;
  Environment _ranking;
  Environment _gameHistory;
  Environment _feedBack;
  Environment _cycleHistory;
  Environment _diamondUseHistory;
  Environment _userData;

  // The table, loaded from the asset on the first read and kept for the run. A missing or
  // unreadable asset is logged once and leaves every address empty.
  static const Url& Instance();
  // Reads a table from the asset's text; nothing (and `error` set) when it is not JSON
  // or not an object. Members the table does not know are ignored.
  static std::optional<Url> Parse(std::string_view text, std::string* error = nullptr);
  // Drops the kept table so that the next read loads the asset again (tests, tools).
  static void Unload();
  // How often the asset has been loaded in this run.
  static int LoadCount();

  static std::string Account(std::string_view add);
  static std::string General(std::string_view add);
  static std::string Incentive(std::string_view add);
  static std::string User(std::string_view add);
  static std::string Referrer(std::string_view add);
  static std::string History(std::string_view add);
  static std::string Present(std::string_view add);
  static std::string Takeover(std::string_view add);
  static std::string Purchase(std::string_view add);
  static std::string Twitter(std::string_view add);
  static std::string Ranking(std::string_view add);
  static std::string GameHistory(std::string_view add);
  static std::string FeedBack(std::string_view add);
  static std::string CycleHistory(std::string_view add);
  static std::string DiamondUseHistory(std::string_view add);
  static std::string UserData(std::string_view add);

  static std::string AndroidConsumable();
  static std::string AndroidSubscription();
  static std::string iOSConsumable();
  static std::string iOSSubscription();

  // The base address of an entry of this table, falling back to the default entry.
  std::string BaseOf(const Environment& entry) const;
  std::string StoreBase(const std::string& address) const;

 private:
  static std::string Build(Environment Url::*entry, std::string_view inserted, std::string_view add);
};

}  // namespace Ovrix
