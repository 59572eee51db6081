#pragma once
// The archive service as the tests reach it: the real launcher over HTTP on loopback, with its
// archive in a temporary folder (or a given one).

#include <boost/json.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace talven::test {

namespace json = boost::json;

struct Reply {
  unsigned status = 0;
  std::string body;
  json::value json;  // null when the body is not JSON
  const json::object& obj() const { return json.as_object(); }
  std::string error() const;  // the `error` member, "" when absent
};

class ArchiveClient {
 public:
  struct Options {
    std::optional<std::filesystem::path> data_dir;  // a fresh temporary folder when unset
    std::map<std::string, std::optional<std::string>> env;
  };
  ArchiveClient();
  explicit ArchiveClient(Options options);
  ~ArchiveClient();
  ArchiveClient(ArchiveClient&&) noexcept;

  Reply call(const std::string& method, const std::string& target, const std::string& body = "");
  Reply get(const std::string& target) { return call("GET", target); }
  Reply post(const std::string& target, const json::value& body) { return call("POST", target, json::serialize(body)); }
  Reply put(const std::string& target, const json::value& body) { return call("PUT", target, json::serialize(body)); }
  Reply del(const std::string& target) { return call("DELETE", target); }

  const std::filesystem::path& data_dir() const;  // the folder given by TALVEN_DATA_DIR
  std::uint16_t port() const;
  int pid() const;
  // Ends the launcher (quit request, unless it was killed) and starts it again on the same folder.
  void restart();
  // SIGKILL: the launcher ends at once, wherever it stands.
  void kill();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A small project file for tests, named `name`, with `marker` in its document code.
inline json::object dossier(const std::string& name, const std::string& marker = "") {
  return json::object{{"app", "Talven"},
                      {"schema", 2},
                      {"version", "3.0.0"},
                      {"id", nullptr},
                      {"name", name},
                      {"company", json::object{{"name", "Officine " + name}, {"site", "Reparto 1"}}},
                      {"document", json::object{{"code", "DVR-" + marker}, {"revision", "00"}}},
                      {"inventory", json::array{}},
                      {"health", json::object{{"exposures", json::array{json::object{{"uid", "h1"}, {"Rcum", 12.5}}}}}},
                      {"safety", json::object{{"app", "KSV5Project"}, {"scenarios", json::array{}}}},
                      {"createdAt", "2024-01-01T00:00:00.000Z"}};
}


}  // namespace talven::test
