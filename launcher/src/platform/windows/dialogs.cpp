// Native dialogs on Windows: the system's file dialog (IFileDialog), shown on a thread of its
// own with a single-threaded COM apartment, as the dialog requires.
#include <windows.h>
#include <shobjidl.h>

#include <memory>
#include <stdexcept>
#include <thread>

#include "platform/dialogs.hpp"
#include "platform/windows/text.hpp"

namespace talven::platform {
namespace {

const char* const kUnavailable = "La finestra di dialogo del sistema non è disponibile: indica il percorso a mano.";

struct Release {
  void operator()(IUnknown* object) const { object->Release(); }
};
template <typename T>
using Com = std::unique_ptr<T, Release>;

void check(HRESULT result) {
  if (FAILED(result)) throw std::runtime_error(kUnavailable);
}

// The shell item of an existing folder; null when it cannot be had (the dialog then starts elsewhere).
Com<IShellItem> folder_item(const std::filesystem::path& folder) {
  IShellItem* item = nullptr;
  if (FAILED(SHCreateItemFromParsingName(folder.c_str(), nullptr, IID_PPV_ARGS(&item)))) return nullptr;
  return Com<IShellItem>(item);
}

using Setup = void (*)(IFileDialog&, const std::filesystem::path&);

// Shows the dialog of class `kind` set up by `setup`; nullopt when the user dismissed it.
std::optional<std::filesystem::path> show(REFCLSID kind, const std::string& title, const std::filesystem::path& start,
                                          Setup setup) {
  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  check(init);
  struct Uninitialize {
    ~Uninitialize() { CoUninitialize(); }
  } uninitialize;

  IFileDialog* raw = nullptr;
  check(CoCreateInstance(kind, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&raw)));
  Com<IFileDialog> dialog(raw);
  FILEOPENDIALOGOPTIONS options = 0;
  check(dialog->GetOptions(&options));
  check(dialog->SetOptions(options | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR));
  check(dialog->SetTitle(widen(title).c_str()));
  setup(*dialog, start);

  const HRESULT shown = dialog->Show(nullptr);
  if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::nullopt;
  check(shown);
  IShellItem* chosen = nullptr;
  check(dialog->GetResult(&chosen));
  Com<IShellItem> result(chosen);
  PWSTR name = nullptr;
  check(result->GetDisplayName(SIGDN_FILESYSPATH, &name));
  std::filesystem::path path(name);
  CoTaskMemFree(name);
  return path;
}

// Runs `show` on a thread of its own (the caller's thread may already be in another apartment).
std::optional<std::filesystem::path> on_dialog_thread(REFCLSID kind, const std::string& title,
                                                      const std::filesystem::path& start, Setup setup) {
  std::optional<std::filesystem::path> answer;
  std::exception_ptr error;
  std::thread([&] {
    try {
      answer = show(kind, title, start, setup);
    } catch (...) {
      error = std::current_exception();
    }
  }).join();
  if (error) std::rethrow_exception(error);
  return answer;
}

}  // namespace

std::optional<std::filesystem::path> choose_folder(const std::string& title, const std::filesystem::path& start) {
  return on_dialog_thread(CLSID_FileOpenDialog, title, start, [](IFileDialog& dialog, const std::filesystem::path& folder) {
    FILEOPENDIALOGOPTIONS options = 0;
    check(dialog.GetOptions(&options));
    check(dialog.SetOptions(options | FOS_PICKFOLDERS));
    if (auto item = folder_item(folder)) dialog.SetFolder(item.get());
  });
}

std::optional<std::filesystem::path> choose_save_file(const std::string& title, const std::filesystem::path& suggested) {
  return on_dialog_thread(CLSID_FileSaveDialog, title, suggested, [](IFileDialog& dialog, const std::filesystem::path& file) {
    FILEOPENDIALOGOPTIONS options = 0;
    check(dialog.GetOptions(&options));
    check(dialog.SetOptions(options | FOS_OVERWRITEPROMPT));
    static const COMDLG_FILTERSPEC types[] = {{L"Fascicolo TALVEN (*.json)", L"*.json"}};
    check(dialog.SetFileTypes(1, types));
    check(dialog.SetDefaultExtension(L"json"));
    check(dialog.SetFileName(file.filename().c_str()));
    if (auto item = folder_item(file.parent_path())) dialog.SetFolder(item.get());
  });
}

}  // namespace talven::platform
