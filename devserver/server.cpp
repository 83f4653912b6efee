#include "devserver/server.h"

#include <chrono>

#include "engine/core/log.h"

namespace devserver {
namespace {

constexpr const char* kJson = "application/json; charset=utf-8";
constexpr time_t kReadTimeoutSeconds = 2;
constexpr size_t kWorkers = 64;

}  // namespace

DevServer::DevServer(ServerOptions options) : options_(std::move(options)) {
  db_ = std::make_unique<Database>(options_.dbPath);
  api_ = std::make_unique<Api>(*db_, options_.config, options_.now);

  http_.set_payload_max_length(options_.maxBodyBytes);
  // Idle keep-alive connections hold a worker; let them go soon so a stop is quick.
  http_.set_keep_alive_timeout(2);
  // A client that sends its request a byte at a time holds a worker for as long as it
  // keeps sending: reads give up soon, and there are far more workers than the few
  // clients of one machine could keep busy.
  http_.set_read_timeout(kReadTimeoutSeconds, 0);
  http_.set_write_timeout(kReadTimeoutSeconds, 0);
  http_.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  http_.Post(".*", [this](const httplib::Request& req, httplib::Response& res,
                          const httplib::ContentReader& reader) { Handle(req, res, &reader); });
  http_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res, nullptr); });
  // Whatever the library refuses on its own (other methods, broken request lines) still
  // gets a JSON answer with an error member.
  http_.set_error_handler(httplib::Server::HandlerWithResponse(
      [this](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        Response r = api_->Refuse(res.status, req.method, req.path, "request refused");
        res.set_content(r.body, kJson);
        return httplib::Server::HandlerResponse::Handled;
      }));
  http_.set_exception_handler([this](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
    Response r = api_->Refuse(500, req.method, req.path, "internal server error");
    res.status = r.status;
    res.set_content(r.body, kJson);
  });
}

DevServer::~DevServer() { Stop(); }

void DevServer::Handle(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader) {
  std::string body;
  // A form without fields may come with no body at all; there is nothing to read then.
  bool hasBody = req.has_header("Transfer-Encoding") ||
                 (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0");
  if (reader != nullptr && hasBody) {
    bool tooLarge = false;
    bool ok = (*reader)([&](const char* data, size_t length) {
      if (body.size() + length > options_.maxBodyBytes) {
        tooLarge = true;
        return false;
      }
      body.append(data, length);
      return true;
    });
    if (tooLarge || res.status == 413) {
      Response r = api_->Refuse(413, req.method, req.path, "request body too large");
      res.status = r.status;
      res.set_content(r.body, kJson);
      return;
    }
    if (!ok) {
      Response r = api_->Refuse(400, req.method, req.path, "request body could not be read");
      res.status = r.status;
      res.set_content(r.body, kJson);
      return;
    }
  }
  std::string_view target = req.target;
  size_t q = target.find('?');
  std::string_view query = q == std::string_view::npos ? std::string_view{} : target.substr(q + 1);
  RequestMeta meta{req.method, req.get_header_value("Host"), req.path, req.get_header_value("Authorization")};
  Response r = api_->Handle(req.method, req.path, query, req.get_header_value("Content-Type"), body, meta);
  res.status = r.status;
  res.set_content(r.body, kJson);
}

bool DevServer::Start(std::string* error) {
  if (thread_.joinable()) return true;
  const char* host = "127.0.0.1";
  if (options_.port == 0) {
    port_ = http_.bind_to_any_port(host);
  } else {
    port_ = http_.bind_to_port(host, options_.port) ? options_.port : -1;
  }
  if (port_ <= 0) {
    if (error != nullptr) *error = "cannot listen on 127.0.0.1:" + std::to_string(options_.port);
    port_ = 0;
    return false;
  }
  thread_ = std::thread([this] { http_.listen_after_bind(); });
  // A stop before the loop has started would be lost; wait for it to run.
  for (int i = 0; i < 5000 && !http_.is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  engine::LogInfo("devserver: listening on 127.0.0.1:" + std::to_string(port_));
  return true;
}

void DevServer::Stop() {
  if (!thread_.joinable()) return;
  http_.stop();
  thread_.join();
  engine::LogInfo("devserver: stopped");
}

}  // namespace devserver
