// Launcher figures (not a test): time from process start to the start link on standard output,
// resident memory after every archive entry has been fetched once, and requests per second for
// the largest entry over loopback, against the bare in-process inflate of that entry. The same
// figures for the Windows executable under Wine follow when it is built (tools/build-windows.sh);
// they are indicative only, Wine standing between the program and the system.
// Run: cmake --build build --target bench_launcher_bench && build/launcher/bench_launcher_bench
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "app_archive.hpp"
#include "support/launcher_process.hpp"

using namespace talven;
using namespace talven::test;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void print_spread(const char* what, std::vector<double> values, const char* unit) {
  std::sort(values.begin(), values.end());
  std::printf("%-44s median %9.2f %s   min %9.2f   max %9.2f   (n=%zu)\n", what, values[values.size() / 2], unit,
              values.front(), values.back(), values.size());
}

long resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

std::vector<std::byte> read_file(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<char> chars{std::istreambuf_iterator<char>(file), {}};
  std::vector<std::byte> bytes(chars.size());
  std::copy(chars.begin(), chars.end(), reinterpret_cast<char*>(bytes.data()));
  return bytes;
}

// Start-up, memory and request rate of one build of the launcher.
void measure(const std::string& executable, const AppArchive& archive, const ArchiveEntry& largest, double inflate_rate) {
  // 1. Start-up: process start to the start link on standard output.
  std::vector<double> startup;
  for (int run = 0; run < 15; ++run) {
    Launcher::Options options;
    options.executable = executable;
    options.open_session = false;
    const auto start = Clock::now();
    Launcher t = Launcher::start(options);
    startup.push_back(ms_since(start));
  }
  print_spread("start to start link", startup, "ms");

  // 2. Resident memory after every entry has been fetched once.
  Launcher::Options options;
  options.executable = executable;
  Launcher t = Launcher::start(options);
  const long before = resident_kib(t.process().pid());
  std::uint64_t served = 0;
  for (const auto& [path, entry] : archive.files()) served += t.get(path).body.size();
  const long after = resident_kib(t.process().pid());
  std::printf("resident memory: %ld KiB after start-up, %ld KiB after fetching all %zu entries (%llu bytes served);"
              " executable %llu KiB\n",
              before, after, archive.files().size(), static_cast<unsigned long long>(served),
              static_cast<unsigned long long>(std::filesystem::file_size(executable) / 1024));

  // 3. Requests per second for the largest entry, keep-alive clients on loopback.
  const std::string target = "/" + largest.name;
  for (int clients : {1, 4}) {
    std::vector<double> rates;
    for (int round = 0; round < 3; ++round) {
      std::atomic<long> done{0};
      std::atomic<bool> stop{false};
      std::vector<std::thread> threads;
      for (int c = 0; c < clients; ++c)
        threads.emplace_back([&] {
          HttpConnection connection(t.port());
          const HttpRequest request = t.with_session({"GET", target});
          while (!stop) {
            if (connection.send(request).body.size() != largest.size) std::abort();
            ++done;
          }
        });
      const auto start = Clock::now();
      std::this_thread::sleep_for(std::chrono::seconds(3));
      stop = true;
      for (auto& thread : threads) thread.join();
      rates.push_back(done * 1000.0 / ms_since(start));
    }
    const std::string label = "GET largest entry, " + std::to_string(clients) + " client(s)";
    print_spread(label.c_str(), rates, "/s ");
    std::printf("%-44s ratio to in-process inflate: %.2f\n", "", rates[rates.size() / 2] / inflate_rate);
  }
  t.quit();
}

}  // namespace

int main() {
  const auto zip = read_file(TALVEN_APP_ZIP);
  const AppArchive archive(zip);
  const ArchiveEntry* largest = nullptr;
  for (const auto& [path, entry] : archive.files())
    if (!largest || entry.size > largest->size) largest = &entry;
  std::printf("archive: %zu entries, %zu bytes compressed; largest entry %s (%llu bytes)\n", archive.files().size(),
              zip.size(), largest->name.c_str(), static_cast<unsigned long long>(largest->size));

  // Baseline: inflating the largest entry in this process, no HTTP.
  std::vector<double> inflate;
  std::vector<char> chunk(64 * 1024);
  for (int run = 0; run < 20; ++run) {
    const auto start = Clock::now();
    auto stream = archive.open(*largest);
    while (stream->read(chunk) > 0) {
    }
    inflate.push_back(1000.0 / ms_since(start));
  }
  print_spread("baseline: in-process inflate of the entry", inflate, "/s ");
  std::sort(inflate.begin(), inflate.end());
  const double inflate_rate = inflate[inflate.size() / 2];

  std::printf("\n== Linux: %s\n", TALVEN_EXE);
  measure(TALVEN_EXE, archive, *largest, inflate_rate);
  if (std::filesystem::exists(TALVEN_WINDOWS_EXE)) {
    std::printf("\n== Windows under Wine (indicative): %s\n", TALVEN_WINDOWS_EXE);
    measure(TALVEN_WINDOWS_EXE, archive, *largest, inflate_rate);
  } else {
    std::printf("\n(Windows executable not built: tools/build-windows.sh)\n");
  }
  return 0;
}
