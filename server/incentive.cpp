#include "server/incentive.h"

#include <algorithm>
#include <sstream>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/store/key_value_store.h"
#include "server/incentive_controller.h"
#include "server/platform_info.h"
#include "server/url.h"

namespace Ovrix {

using engine::json::Json;
using engine::json::Read;

std::shared_ptr<Incentive> Incentive::DefaultIncentive;

namespace {

constexpr std::string_view kFirstViewKey = "firstViewKey";
constexpr std::string_view kLastKey = "lastKey";
constexpr std::string_view kIntervalKey = "intervalKey";
constexpr std::string_view kLastIntervalKey = "lastIntervalKey";

// Lower case, with blanks and ideographic spaces (U+3000) taken out.
std::string NormaliseLanguage(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ' ') continue;
    if (c == 0xE3 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        static_cast<unsigned char>(text[i + 2]) == 0x80) {
      i += 2;
      continue;
    }
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
  }
  return out;
}

// The server's date texts: the app's own form, also with "-" between the date parts or a
// "T" before the time, or a date alone (its midnight).
std::optional<engine::TimePoint> ReadDate(std::string text) {
  if (auto t = engine::DateText::Parse(text)) return t;
  std::replace(text.begin(), text.end(), '-', '/');
  std::replace(text.begin(), text.end(), 'T', ' ');
  if (auto t = engine::DateText::Parse(text)) return t;
  if (text.size() == 10) return engine::DateText::Parse(text + " 00:00:00");
  return std::nullopt;
}

int Counter(const IncentiveDto& dto, std::string_view add) {
  return engine::Prefs::GetInt(*Incentive::GetKey(&dto, add), 0);
}

void SetCounter(const IncentiveDto& dto, std::string_view add, int value) {
  engine::Prefs::SetInt(*Incentive::GetKey(&dto, add), value);
}

}  // namespace

void FromJson(const Json& j, IncentiveDto& out) {
  Read(j, "id", out.id);
  Read(j, "spot", out.spot);
  Read(j, "active", out.active);
  Read(j, "language", out.language);
  Read(j, "firstView", out.firstView);
  Read(j, "last", out.last);
  Read(j, "interval", out.interval);
  Read(j, "incentiveType", out.incentiveType);
  Read(j, "incentiveVolume", out.incentiveVolume);
  Read(j, "title", out.title);
  Read(j, "message", out.message);
  Read(j, "textOk", out.textOk);
  Read(j, "textNg", out.textNg);
  Read(j, "imageName", out.imageName);
  Read(j, "url", out.url);
  Read(j, "appVer", out.appVer);
  std::string date;
  if (Read(j, "start", date)) out.start = date;
  date.clear();
  if (Read(j, "end", date)) out.end = date;
}

void FromJson(const Json& j, IncentiveJson& out) {
  Json2::FromJson(j, static_cast<Json2::JsonBase&>(out));
  auto it = j.find("incentiveList");
  if (it == j.end() || !it->is_array()) return;
  IncentiveList list;
  for (const Json& element : *it) {
    if (element.is_object()) {
      IncentiveDto dto;
      FromJson(element, dto);
      list.emplace_back(std::move(dto));
    } else {
      list.emplace_back(std::nullopt);
    }
  }
  out.incentiveList = std::move(list);
}

bool IncentiveDto::JudgeLanguage() const {
  if (language.empty()) return true;
  const std::string filter = NormaliseLanguage(language);
  const std::string device = NormaliseLanguage(PlatformInfo::SystemLanguage());
  bool anyInclusive = false;
  std::size_t begin = 0;
  while (begin <= filter.size()) {
    std::size_t comma = filter.find(',', begin);
    if (comma == std::string::npos) comma = filter.size();
    std::string_view item(filter.data() + begin, comma - begin);
    begin = comma + 1;
    if (item.empty()) continue;
    const bool excluding = item.front() == '!';
    if (!excluding) anyInclusive = true;
    if (!device.empty() && item.find(device) != std::string_view::npos) return !excluding;
  }
  // No item names this device: a filter of exclusions only lets it through.
  return !anyInclusive;
}

Incentive::Incentive() : state_(std::make_shared<State>()) {}

Incentive::Incentive(Json2::TypedResult<IncentiveJson> result) : Incentive() {
  // The handler holds the list's state, not the Incentive, so a replaced Incentive can be
  // dropped while its request is in flight.
  std::weak_ptr<State> state = state_;
  GetIncentiveList([state, result = std::move(result)](std::optional<IncentiveJson> reply) {
    if (!reply) return;
    if (auto s = state.lock()) {
      s->list = reply->incentiveList;
      if (s->list) {
        std::stable_sort(s->list->begin(), s->list->end(),
                         [](const std::optional<IncentiveDto>& a, const std::optional<IncentiveDto>& b) {
                           // Absent entries go last; they are skipped by every judge.
                           if (!a || !b) return a.has_value() && !b.has_value();
                           return a->id > b->id;
                         });
      }
    }
    if (result) result(std::move(reply));
  });
}

void Incentive::SetDefaultIncentive(Json2::TypedResult<IncentiveJson> result) {
  DefaultIncentive = std::make_shared<Incentive>(std::move(result));
}

std::string Incentive::Url() { return Ovrix::Url::Incentive("GetIncentiveList"); }

std::shared_ptr<Json2::JsonController> Incentive::GetIncentiveList(Json2::TypedResult<IncentiveJson> result) {
  auto controller = std::make_shared<Json2::JsonController>(Url(), Json2::Param{std::vector<Json2::Value>{}});
  return controller->Start<IncentiveJson>(std::move(result), 0);
}

std::optional<std::string> Incentive::GetKey(const IncentiveDto* dto, std::string_view add) {
  if (dto == nullptr) return std::nullopt;
  std::string key(_key);
  key += ",id:" + std::to_string(dto->id) + ",spot:" + std::to_string(dto->spot);
  if (!add.empty()) {
    key += ".";
    key += add;
  }
  return key;
}

Incentive::Verdict Incentive::JudgeRules(const IncentiveDto* dto) {
  Verdict v;
  if (dto == nullptr || !dto->active) return v;
  if (!dto->JudgeLanguage()) return v;
  const engine::TimePoint now = engine::Clock::Now();
  // An empty date text is taken as no date: the server's way of leaving a side open.
  if (dto->start && !dto->start->empty()) {
    auto start = ReadDate(*dto->start);
    if (!start) {
      v.error = "promotion " + std::to_string(dto->id) + ": start \"" + *dto->start + "\" is not a date";
      return v;
    }
    if (*start > now) return v;
  }
  if (dto->end && !dto->end->empty()) {
    auto end = ReadDate(*dto->end);
    if (!end) {
      v.error = "promotion " + std::to_string(dto->id) + ": end \"" + *dto->end + "\" is not a date";
      return v;
    }
    if (*end < now) return v;
  }
  const int seen = Counter(*dto, kFirstViewKey);
  if (seen < dto->firstView) {
    SetCounter(*dto, kFirstViewKey, seen + 1);
    engine::Prefs::Save();
    return v;
  }
  if (Counter(*dto, kLastKey) == 1 && dto->last) return v;
  const int i = Counter(*dto, kIntervalKey);
  const int j = Counter(*dto, kLastIntervalKey);
  if (dto->interval == -1) {
    if (i == -2) return v;
    SetCounter(*dto, kIntervalKey, -2);
    engine::Prefs::Save();
    v.offered = true;
    return v;
  }
  if (dto->interval == 0) {
    v.offered = true;
    return v;
  }
  if (i == 0 || i - j == dto->interval) {
    SetCounter(*dto, kLastIntervalKey, 1);
    SetCounter(*dto, kIntervalKey, 1);
    engine::Prefs::Save();
    v.offered = true;
    return v;
  }
  SetCounter(*dto, kIntervalKey, i + 1);
  engine::Prefs::Save();
  return v;
}

bool Incentive::Judge(const IncentiveDto* dto) {
  Verdict v = JudgeRules(dto);
  if (!v.error.empty()) engine::LogError("Incentive::Judge: " + v.error);
  return v.offered;
}

bool Incentive::Judge(int spot, std::optional<IncentiveDto>& out, std::vector<IIncentiveEvent*>& listeners,
                      IncentiveController* controller) {
  out.reset();
  std::vector<const IncentiveDto*> candidates;
  std::string error;
  if (const auto& list = state_->list) {
    for (const auto& entry : *list) {
      if (!entry || !entry->JudgeLanguage() || entry->spot != spot) continue;
      Verdict v = JudgeRules(&*entry);
      if (!v.error.empty()) {
        // A broken promotion ends the judge here; the ones found so far still count.
        error = v.error;
        break;
      }
      if (v.offered) candidates.push_back(&*entry);
    }
  }
  const bool result = !candidates.empty();
  if (result) out = *candidates.front();
  for (std::size_t k = listeners.size(); k-- > 0;) {
    if (listeners[k] == nullptr) listeners.erase(listeners.begin() + static_cast<std::ptrdiff_t>(k));
  }
  for (IIncentiveEvent* listener : listeners) listener->OnJudge(result, controller);
  if (!error.empty()) engine::LogError("Incentive::Judge: " + error);
  return result;
}

bool Incentive::Judge(int spot, std::optional<IncentiveDto>& out,
                      const std::vector<engine::Ref<IncentiveEventBase>>& listeners, IncentiveController* controller) {
  std::vector<IIncentiveEvent*> list;
  list.reserve(listeners.size());
  for (const auto& ref : listeners) list.push_back(ref.get());
  return Judge(spot, out, list, controller);
}

bool Incentive::Judge(int spot, std::optional<IncentiveDto>& out) {
  std::vector<IIncentiveEvent*> none;
  return Judge(spot, out, none, nullptr);
}

void Incentive::Last(const IncentiveDto* dto) {
  if (dto == nullptr) return;
  SetCounter(*dto, kLastKey, 1);
  engine::Prefs::Save();
}

std::string Incentive::ToStringAll() const {
  const auto& list = state_->list;
  if (!list) return "IncentiveDtoList : null";
  if (list->empty()) return "IncentiveDtoList.Count : 0";
  std::ostringstream out;
  auto truth = [](bool b) { return b ? "True" : "False"; };
  for (std::size_t k = 0; k < list->size(); ++k) {
    out << "\n[" << k << "] ";
    const auto& e = (*list)[k];
    if (!e) {
      out << "{ null },";
      continue;
    }
    out << "{";
    auto field = [&out](std::string_view name, const auto& value) { out << "\n\t" << name << " : " << value << ","; };
    field("id", e->id);
    field("spot", e->spot);
    field("active", truth(e->active));
    field("language", e->language);
    field("firstView", e->firstView);
    field("last", truth(e->last));
    field("interval", e->interval);
    field("incentiveType", e->incentiveType);
    field("incentiveVolume", e->incentiveVolume);
    field("title", e->title);
    field("message", e->message);
    field("textOk", e->textOk);
    field("textNg", e->textNg);
    field("imageName", e->imageName);
    field("url", e->url);
    field("appVer", e->appVer);
    field("start", e->start.value_or(""));
    field("end", e->end.value_or(""));
    field(kFirstViewKey, Counter(*e, kFirstViewKey));
    field(kLastKey, Counter(*e, kLastKey));
    field(kIntervalKey, Counter(*e, kIntervalKey));
    field(kLastIntervalKey, Counter(*e, kLastIntervalKey));
    out << "\n},";
  }
  return out.str();
}

// ---- IncentiveController and its listeners ----

void IncentiveEventBase::OnJudge(bool, Ovrix::IncentiveController* incentiveController) {
  incentiveController_ = incentiveController;
}

void IncentiveEventBase::Last() {
  if (auto* c = incentiveController_.get()) c->Last();
}

bool IncentiveController::Judge() {
  const auto& shared = Incentive::DefaultIncentive;
  if (!shared || !shared->IncentiveDtoList() || shared->IncentiveDtoList()->empty()) return false;
  _incentiveDto.reset();
  _incentive = shared;
  return _incentive->Judge(_spot, _incentiveDto, _incentiveEventList, this);
}

void IncentiveController::Last() {
  if (!_incentive || !_incentiveDto) return;
  _incentive->Last(&*_incentiveDto);
}

void IncentiveController::OpenUrl() {
  if (!_incentiveDto) return;
  PlatformInfo::OpenUrl(_incentiveDto->url);
}

void IncentiveController::OnEnable() {
  if (_onEnable) Judge();
}

}  // namespace Ovrix
