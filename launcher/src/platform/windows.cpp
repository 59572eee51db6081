// The platform layer on Windows.
#include "platform/platform.hpp"

#include <windows.h>
#include <bcrypt.h>
#include <fcntl.h>
#include <io.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "platform/windows/text.hpp"

namespace talven::platform {
namespace {

// One argument as the C runtime's command-line parser reads it back (CommandLineToArgvW rules).
std::wstring quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, L'\\');
  return out + L"\"";
}

bool printable_ascii(std::string_view text) {
  for (char c : text)
    if (c < 0x20 || c > 0x7E) return false;
  return !text.empty();
}

bool (*console_close)() = nullptr;
UINT console_code_page = 0;

BOOL WINAPI on_console_event(DWORD) {
  if (!console_close || !console_close()) return FALSE;  // the system's default: end at once
  // The launcher is shutting down and ends the process as it returns from main; until then this
  // thread must not return, or the system ends the process at once after a close event.
  Sleep(INFINITE);
  return TRUE;
}

}  // namespace

std::string_view display_name() { return "Windows"; }
std::string_view id() { return "windows"; }

std::string_view architecture() {
#if defined(__x86_64__) || defined(_M_X64)
  return "amd64";
#elif defined(__aarch64__) || defined(_M_ARM64)
  return "arm64";
#else
  return "386";
#endif
}

void random_bytes(std::span<std::byte> out) {
  while (!out.empty()) {
    const auto count = static_cast<ULONG>(std::min<std::size_t>(out.size(), 1u << 20));
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(out.data()), count, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
      throw std::runtime_error("Generatore casuale del sistema non disponibile.");
    out = out.subspan(count);
  }
}

std::string registered_media_type(std::string_view extension) {
  if (extension.size() < 2 || extension[0] != '.') return {};
  // The file-type associations: HKEY_CLASSES_ROOT\.ext, value "Content Type" (key names ignore case).
  wchar_t value[256];
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CLASSES_ROOT, widen(extension).c_str(), L"Content Type", RRF_RT_REG_SZ, nullptr, value, &size) !=
      ERROR_SUCCESS)
    return {};
  // Any program may write there; only a plain media type may reach a response header.
  std::string type = narrow(value);
  return printable_ascii(type) ? type : std::string();
}

bool spawn_detached(const std::string& program, const std::vector<std::string>& arguments) {
  std::wstring command_line = quoted(widen(program));
  for (const auto& argument : arguments) command_line += L" " + quoted(widen(argument));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  std::thread([handle = process.hProcess] {
    WaitForSingleObject(handle, INFINITE);
    CloseHandle(handle);
  }).detach();
  return true;
}

bool open_url(const std::string& url) {
  // rundll32.exe by its full path in the system folder (never one planted in the current
  // folder), with exactly two arguments: url.dll,FileProtocolHandler and the link.
  wchar_t system[MAX_PATH];
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  return spawn_detached(narrow(std::wstring_view(system, length)) + "\\rundll32.exe", {"url.dll,FileProtocolHandler", url});
}

std::filesystem::path documents_folder() {
  PWSTR folder = nullptr;
  const HRESULT result = SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &folder);
  std::filesystem::path path = SUCCEEDED(result) ? std::filesystem::path(folder) : std::filesystem::path();
  CoTaskMemFree(folder);
  if (path.empty()) throw std::runtime_error("Cartella Documenti dell’utente non trovata.");
  return path;
}

std::optional<std::filesystem::path> environment_folder(const char* name) {
  const wchar_t* value = _wgetenv(widen(name).c_str());
  if (!value || !*value) return std::nullopt;
  return std::filesystem::path(value);
}

void prepare_console(bool (*on_close)()) {
  // The lines are UTF-8 bytes ending in "\n", as on every system.
  console_code_page = GetConsoleOutputCP();
  if (console_code_page != 0 && SetConsoleOutputCP(CP_UTF8))
    std::atexit([] { SetConsoleOutputCP(console_code_page); });  // the console may be the user's shell
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  console_close = on_close;
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

std::tm local_time(std::time_t when) {
  std::tm local{};
  localtime_s(&local, &when);
  return local;
}

}  // namespace talven::platform
