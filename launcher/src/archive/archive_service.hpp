#pragma once
// The archive service the launcher hosts: routes "/api/" requests to the open archive, keeps the
// desktop settings and the remembered port in the home archive, and runs the automatic backups.

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "archive/service.hpp"
#include "archive/settings.hpp"
#include "archive/store.hpp"

namespace talven::archive {

struct Folders {
  std::filesystem::path data, exports, backups;
};

class ArchiveService final : public Service {
 public:
  // `home`: the folder named by TALVEN_DATA_DIR, else the application's folder in the documents.
  ArchiveService(const std::filesystem::path& home, std::uint64_t body_limit);
  ~ArchiveService() override;

  ApiResponse handle(const ApiRequest& request) override;
  std::uint64_t body_limit() const override { return body_limit_; }
  std::uint16_t preferred_port() const override;
  void record_port(std::uint16_t port) override;

  // Writes a backup of the open archive now and prunes old ones; answers {path, name, lastBackup}.
  std::string run_backup();

 private:
  std::string route(const ApiRequest& request);
  std::string settings_answer();
  std::string change_folder(const ApiRequest& request);
  std::string export_copy(const ApiRequest& request);
  std::string run_backup_locked();
  void backup_loop();
  Store& open() { return other_ ? *other_ : *home_; }
  Folders folders();

  const std::uint64_t body_limit_;
  std::mutex mutex_;  // one archive operation at a time in this process
  std::unique_ptr<Store> home_;
  std::unique_ptr<Store> other_;  // the open archive when it is not the home one
  DesktopSettings settings_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::chrono::system_clock::time_point started_;
  std::thread backups_;
};

Folders folders_of(const std::filesystem::path& data_dir);

// TALVEN_DATA_DIR when set, else the folder named after the application in the documents folder.
std::filesystem::path home_folder();
// The body cap: TALVEN_MAX_BODY_MB megabytes when set (1-4096), else 128 MB.
std::uint64_t body_limit_from_environment();

}  // namespace talven::archive
