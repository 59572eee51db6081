/*
 * Runs one real launcher per client and talks to it over HTTP. Impl keeps the options, the data
 * folder and the current Launcher; start() launches a process on that folder with the client's
 * environment, and restart() ends it and calls start() again, so the folder stays the same across
 * restarts. When no folder is given, Impl owns a temporary one, which lives as long as the client.
 * Each call returns the status, the raw body and, when the body parses, its JSON.
 */
#include "archive/archive_client.hpp"

#include "support/launcher_process.hpp"

namespace talven::test {

struct ArchiveClient::Impl {
  Options options;
  std::unique_ptr<TempDir> temp;
  std::filesystem::path dir;
  std::optional<Launcher> launcher;

  void start() {
    Launcher::Options o;
    o.data_dir = dir;
    o.env = options.env;
    launcher.emplace(Launcher::start(o));
  }
};

std::string Reply::error() const {
  if (!json.is_object()) return "";
  auto it = json.as_object().find("error");
  return it != json.as_object().end() && it->value().is_string() ? std::string(it->value().as_string()) : "";
}

ArchiveClient::ArchiveClient() : ArchiveClient(Options{}) {}

ArchiveClient::ArchiveClient(Options options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  if (impl_->options.data_dir) {
    impl_->dir = *impl_->options.data_dir;
  } else {
    impl_->temp = std::make_unique<TempDir>();
    impl_->dir = impl_->temp->path();
  }
  impl_->start();
}

ArchiveClient::~ArchiveClient() = default;
ArchiveClient::ArchiveClient(ArchiveClient&&) noexcept = default;

Reply ArchiveClient::call(const std::string& method, const std::string& target, const std::string& body) {
  HttpRequest request{method, target, {}, body};
  // Only requests with a body carry headers: the JSON content type and the X-TLN header.
  if (!body.empty()) request.headers = {{"Content-Type", "application/json"}, {"X-TLN", "desktop"}};
  HttpResponse response = impl_->launcher->request(request);
  Reply reply{response.status, response.body, nullptr};
  boost::system::error_code ec;
  json::parse_options options;
  // A high depth limit lets deeply nested replies parse; any parse failure leaves json null.
  options.max_depth = 1000;
  reply.json = json::parse(response.body, ec, {}, options);
  if (ec) reply.json = nullptr;
  return reply;
}

const std::filesystem::path& ArchiveClient::data_dir() const { return impl_->dir; }
std::uint16_t ArchiveClient::port() const { return impl_->launcher->port(); }
int ArchiveClient::pid() const { return impl_->launcher->process().pid(); }

void ArchiveClient::restart() {
  if (impl_->launcher->process().running()) impl_->launcher->quit();
  impl_->launcher.reset();
  impl_->start();
}

void ArchiveClient::kill() { impl_->launcher->process().kill(); }

}  // namespace talven::test
