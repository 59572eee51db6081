#pragma once
// A refusal that reaches the user: an Italian sentence and the HTTP status that names its kind.

#include <stdexcept>
#include <string>

namespace talven::archive {

class ApiError : public std::runtime_error {
 public:
  ApiError(unsigned status, const std::string& message) : std::runtime_error(message), status_(status) {}
  unsigned status() const { return status_; }

 private:
  unsigned status_;
};

inline ApiError bad_request(const std::string& m) { return {400, m}; }
inline ApiError not_found(const std::string& m) { return {404, m}; }
inline ApiError conflict(const std::string& m) { return {409, m}; }

}  // namespace talven::archive
