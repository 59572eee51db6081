// TALVEN: serves the embedded application to one browser session on 127.0.0.1 until it quits.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <stdexcept>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "app_archive.hpp"
#include "archive/service.hpp"
#include "cli.hpp"
#include "embedded_archive.hpp"
#include "gate.hpp"
#include "http/server.hpp"
#include "launch_state.hpp"
#include "platform/platform.hpp"

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// One dated line on standard error, exit status 1, no cleanup.
[[noreturn]] void fatal(const std::string& text) {
  const std::tm local = talven::platform::local_time(std::time(nullptr));
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local);
  std::fprintf(stderr, "%s %s\n", stamp, text.c_str());
  std::fflush(stdout);
  std::_Exit(1);
}

// Binds 127.0.0.1 on the service's preferred port, or on any free port when that fails.
tcp::acceptor listen_loopback(asio::io_context& io, std::uint16_t preferred) {
  const auto loopback = asio::ip::address_v4::loopback();
  if (preferred != 0) {
    try {
      return tcp::acceptor(io, tcp::endpoint(loopback, preferred));
    } catch (const std::exception&) {
    }
  }
  try {
    return tcp::acceptor(io, tcp::endpoint(loopback, 0));
  } catch (const std::exception& error) {
    throw std::runtime_error(std::string("Impossibile aprire la porta locale: ") + error.what());
  }
}

// The quit signal while the server runs, for the console's close event (raised on another thread).
std::mutex console_mutex;
talven::QuitSignal* console_quit = nullptr;

// Sends the quit signal; false before the server runs, when the process may simply end.
bool quit_from_console() {
  std::lock_guard lock(console_mutex);
  if (console_quit) console_quit->send();
  return console_quit != nullptr;
}

// Hands the quit signal to the console's close event for as long as it lives.
class ConsoleQuit {
 public:
  explicit ConsoleQuit(talven::QuitSignal& quit) { set(&quit); }
  ~ConsoleQuit() { set(nullptr); }
  ConsoleQuit(const ConsoleQuit&) = delete;
  ConsoleQuit& operator=(const ConsoleQuit&) = delete;

 private:
  static void set(talven::QuitSignal* quit) {
    std::lock_guard lock(console_mutex);
    console_quit = quit;
  }
};

}  // namespace

int main(int argc, char** argv) {
  talven::platform::prepare_console(quit_from_console);
  const std::string program = argc > 0 ? argv[0] : "talven";
  const auto parsed = talven::cli::parse(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  if (parsed.outcome == talven::cli::Parsed::Outcome::help) {
    std::cout << talven::cli::usage(program);
    return 0;
  }
  if (parsed.outcome == talven::cli::Parsed::Outcome::error) {
    std::cerr << parsed.error << "\n" << talven::cli::usage(program);
    return 2;
  }

  try {
    const talven::AppArchive archive(talven::embedded_archive());
    const auto service = talven::archive::make_service();

    asio::io_context io(1);
    tcp::acceptor acceptor = listen_loopback(io, service->preferred_port());
    const std::uint16_t port = acceptor.local_endpoint().port();
    service->record_port(port);

    talven::QuitSignal quit(io.get_executor());
    talven::LaunchState state(archive, port, quit);
    const talven::Gate gate(state);
    asio::thread_pool service_pool(4);
    talven::Server server(io, std::move(acceptor), gate, *service, service_pool);

    bool graceful = true;
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
          co_await quit.async_wait(asio::use_awaitable);
          graceful = co_await server.shutdown();
          io.stop();
        },
        asio::detached);

    std::cout << "TALVEN | " << talven::platform::display_name() << " " << TALVEN_VERSION << "\n"
              << "Lascia aperta questa finestra mentre lavori con TALVEN. Chiudila per terminare.\n"
              << "Indirizzo di avvio: " << state.start_link() << std::endl;
    if (!parsed.options.no_browser && !talven::platform::open_url(state.start_link()))
      std::cout << "Apri l’indirizzo di avvio nel browser predefinito." << std::endl;

    server.start();
    {
      const ConsoleQuit console(quit);
      io.run();
    }
    if (!graceful) {  // requests still running at the deadline are abandoned
      std::fflush(stdout);
      std::_Exit(0);
    }
  } catch (const std::exception& error) {
    fatal(error.what());
  }
  return 0;
}
