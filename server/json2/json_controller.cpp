#include "server/json2/json_controller.h"

#include <chrono>
#include <exception>
#include <sstream>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "server/json2/json_thread.h"
#include "server/json2/request_log.h"

namespace Ovrix::Json2 {
namespace {

constexpr const char* kHostName = "___JsonThread";

engine::Ref<Json2::JsonThread>& HostRef() {
  static engine::Ref<Json2::JsonThread> host;
  return host;
}

double SecondsBetween(engine::TimePoint start, engine::TimePoint end) {
  return std::chrono::duration<double>(end - start).count();
}

}  // namespace

JsonController::JsonController(std::string url, Json2::Param param) : param_(std::move(param)) {
  Url(std::move(url));
}

const std::optional<engine::WebForm>& JsonController::Form() {
  if (!formBuilt_) {
    FormAndPost built = DictionaryToWWWForm(param_);
    if (built.form) {
      form_ = std::move(built.form);
      post_ = std::move(built.post);
      formBuilt_ = true;
    }
  }
  return form_;
}

Json2::JsonThread* JsonController::JsonThread() {
  engine::App* app = engine::App::TryCurrent();
  if (app == nullptr) {
    engine::LogError("JsonController: no frame loop is running, so no request can be sent");
    return nullptr;
  }
  // The transfers move only when the HTTP client is polled once per frame; a frame loop
  // that was set up without the poll gets it with its first request.
  if (app->GetSystem<engine::HttpPollSystem>() == nullptr) {
    app->AddSystem(std::make_unique<engine::HttpPollSystem>());
  }
  auto& host = HostRef();
  if (Json2::JsonThread* existing = host.get()) return existing;
  engine::GameObject* go = engine::GameObject::Create(kHostName);
  engine::DontDestroyOnLoad(go);
  host = go->AddComponent<Json2::JsonThread>();
  return host.get();
}

std::shared_ptr<JsonController> JsonController::Start(RawResult result, float timeLimit) {
  std::shared_ptr<JsonController> self = weak_from_this().lock();
  if (!self) {
    // The routine must keep its controller alive, which needs shared ownership.
    engine::LogError("JsonController::Start: the controller is not owned by a shared_ptr; request to " +
                     url_ + " not sent");
    return nullptr;
  }
  Json2::JsonThread* host = JsonThread();
  if (host == nullptr) return self;
  host->StartCoroutine(Thread(std::move(result), timeLimit));
  return self;
}

engine::Routine JsonController::Thread(RawResult result, float timeLimit) {
  return Run(shared_from_this(), std::move(result), timeLimit);
}

engine::Routine JsonController::Run(std::shared_ptr<JsonController> self, RawResult result, float timeLimit) {
  const std::optional<engine::WebForm>& form = self->Form();
  // The exchange is a local of the routine: stopping the routine from outside releases
  // (and so cancels) it too.
  auto www = form ? std::make_unique<engine::WebRequest>(self->Url(), *form)
                  : std::make_unique<engine::WebRequest>(self->Url());
  www->Send();
  const engine::TimePoint start = engine::Clock::Now();
  engine::TimePoint end = start;
  std::string note;
  bool first = true;
  while (true) {
    if (!first) end = engine::Clock::Now();
    first = false;
    if (www->isDone()) {
      if (!www->error().empty()) {
        note = "www.error:" + www->error() + "\n";
      } else if (www->text().empty()) {
        note = "www.text:Null or Empty\n";
      }
      if (result) {
        try {
          result(*self, *www);
        } catch (const std::exception& e) {
          note += e.what();
          note += "\n";
          // No stack trace is kept for C++ exceptions; the exception's type stands in.
          note += "(exception ";
          note += typeid(e).name();
          note += ")\n";
        } catch (...) {
          note += "unknown exception\n";
          note += "(no stack trace)\n";
        }
      }
      self->Log(www.get(), start, end, note);
      break;
    }
    if (timeLimit > 0 && SecondsBetween(start, end) >= timeLimit) {
      note += ":time out error";
      self->Log(www.get(), start, end, note);
      break;
    }
    co_await engine::NextFrame();
  }
}

std::string JsonController::Log(const engine::WebRequest* www, engine::TimePoint start, engine::TimePoint end,
                                const std::string& note) {
  std::string text = url_;
  if (post_) {
    for (const auto& [name, value] : *post_) {
      text += "\n";
      text += name;
      text += ":";
      text += IsSecretName(name) ? std::string(kMaskedValue) : CutForLog(value);
    }
  }
  if (www != nullptr && www->isDone()) {
    if (!www->error().empty()) text += "\nError:" + CutForLog(www->error());
    text += "\nText:" + CutForLog(MaskReplyText(www->text()));
  } else {
    text += "\nisDone:false";
  }
  if (!note.empty()) text += "\nException" + CutForLog(note);
  std::ostringstream seconds;
  seconds << SecondsBetween(start, end);
  text += "\nTime:" + seconds.str();
  text += "\nStart:" + engine::DateText::Format(start);
  text += "\nEnd:" + engine::DateText::Format(end);
  if (note.empty()) {
    engine::LogInfo(text);
  } else {
    engine::LogError(text);
  }
  return text;
}

JsonController::FormAndPost JsonController::DictionaryToWWWForm(const Json2::Param& param) {
  FormAndPost out;
  if (!param) return out;
  const std::vector<Value>& list = *param;
  if (list.size() % 2 != 0) {
    engine::LogError("PostするkeyとSystem.Objectの数が一致していません");
    return out;
  }
  out.form.emplace();
  out.post.emplace();
  for (std::size_t i = 0; i < list.size(); i += 2) {
    const Value& value = list[i + 1];
    if (value.IsNone()) continue;
    std::string name = list[i].Text();
    if (value.IsArray()) {
      SetFromArray(*out.form, name, &value.AsArray());
      out.post->emplace_back(name, ArrayToString(&value.AsArray()));
    } else {
      std::string valueText = value.Text();
      out.form->AddField(name, valueText);
      out.post->emplace_back(std::move(name), std::move(valueText));
    }
  }
  return out;
}

void JsonController::SetFromArray(engine::WebForm& form, const std::string& name, const Value::Array* array) {
  if (array == nullptr) return;
  for (const Value& element : *array) {
    if (element.IsArray()) {
      SetFromArray(form, name, &element.AsArray());
    } else {
      // A none element posts the empty text (Value::Text of none).
      form.AddField(name, element.Text());
    }
  }
}

std::string JsonController::ArrayToString(const Value::Array* array) {
  if (array == nullptr) return {};
  std::string out = "{";
  bool firstElement = true;
  for (const Value& element : *array) {
    if (!firstElement) out += ", ";
    firstElement = false;
    out += element.IsArray() ? ArrayToString(&element.AsArray()) : element.Text();
  }
  out += "}";
  return out;
}

}  // namespace Ovrix::Json2
