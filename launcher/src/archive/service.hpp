#pragma once
// The archive service: everything the launcher forwards under "/api/" (except quit and info).

#include <cstdint>
#include <memory>
#include <string>

namespace talven::archive {

struct ApiRequest {
  std::string method;
  std::string path;         // decoded, starts with "/api/"
  std::string query;        // raw, no '?'
  std::string contentType;
  bool desktopHeader = false;  // X-TLN: desktop
  std::string body;
};

struct ApiResponse {
  unsigned status = 200;
  std::string body;  // JSON; errors {"error": "..."}
};

class Service {
 public:
  virtual ~Service() = default;
  virtual ApiResponse handle(const ApiRequest& request) = 0;  // blocking, thread-safe, called on a worker pool
  virtual std::uint64_t body_limit() const = 0;                // bigger bodies get 413 from the server
  virtual std::uint16_t preferred_port() const { return 0; }  // port to try first on 127.0.0.1
  virtual void record_port(std::uint16_t) {}                   // the port actually bound
};

std::unique_ptr<Service> make_service();  // throws std::runtime_error (Italian text) → fatal at start-up

}  // namespace talven::archive
