#pragma once
// The server's general settings that other features read back. The exit dialog's link
// settings live in the key-value store; every access reads or writes the store, and a
// write does not save it.

#include <string>
#include <string_view>

class ServerSave final {
 public:
  ServerSave() = delete;

  static constexpr std::string_view ServerUrlButtonUse2Save = "ServerUrlButtonUse2Save";
  static constexpr std::string_view ServerButtonTitleString2Save = "ServerButtonTitleString2Save";
  static constexpr std::string_view ServerButtonTitleStringEN2Save = "ServerButtonTitleStringEN2Save";
  static constexpr std::string_view ServerButtonUrlString2Save = "ServerButtonUrlString2Save";

  // 1 lets the exit dialog show its extra link button.
  static int ServerUrlButtonUse2();
  static void ServerUrlButtonUse2(int value);
  // The link titles of language slot 0, items separated by "●".
  static std::string ServerButtonTitleString2();
  static void ServerButtonTitleString2(std::string_view value);
  // The English link titles, items separated by "●".
  static std::string ServerButtonTitleStringEN2();
  static void ServerButtonTitleStringEN2(std::string_view value);
  // The link addresses, items separated by "●".
  static std::string ServerButtonUrlString2();
  static void ServerButtonUrlString2(std::string_view value);
};
