#include "app/save_file_dialog.h"
#include "app/shell/user_error.h"

#include <memory>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <string>
#include <system_error>

// shobjidl.h needs windows.h first.
// clang-format off
#include <windows.h>
#include <shobjidl.h>
// clang-format on

// Windows' own dialog through its COM interface, rather than through QFileDialog, which writes
// its history and last folder into the registry (HKCU\Software\QtProject) whenever one closes:
// the program keeps nothing in the registry. The settings are those Qt gives the same dialog.

namespace {

struct Releaser {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <class Interface> using ComPointer = std::unique_ptr<Interface, Releaser>;

// A step that failed: the dialog does not open, and the system's reason says why.
void check(HRESULT result) {
    if (FAILED(result)) {
        throw UserError(QStringLiteral("La fenêtre d'enregistrement ne peut pas s'ouvrir : %1")
                            .arg(QString::fromStdString(std::system_category().message(result)).trimmed()));
    }
}

HWND ownerWindow(QWidget* owner) {
    const QWindow* window =
        owner != nullptr ? owner->window()->windowHandle() : QGuiApplication::focusWindow();
    return window != nullptr ? reinterpret_cast<HWND>(window->winId()) : nullptr;
}

} // namespace

std::optional<QString> showSaveFileDialog(const SaveDialogSettings& settings, QWidget* owner) {
    IFileSaveDialog* made = nullptr;
    check(CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&made)));
    const ComPointer<IFileSaveDialog> dialog(made);

    FILEOPENDIALOGOPTIONS options = 0;
    check(dialog->GetOptions(&options));
    check(dialog->SetOptions(options | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOREADONLYRETURN |
                             FOS_OVERWRITEPROMPT));
    // The pattern goes to the dialog as it stands.
    const std::wstring description = settings.filterDescription.toStdWString();
    const std::wstring pattern = settings.filterPattern.toStdWString();
    const COMDLG_FILTERSPEC filter{description.c_str(), pattern.c_str()};
    check(dialog->SetFileTypes(1, &filter));
    check(dialog->SetFileTypeIndex(1));
    check(dialog->SetDefaultExtension(settings.defaultExtension.toStdWString().c_str()));

    // A folder that the system cannot name leaves the dialog in a folder of its own choice.
    IShellItem* folder = nullptr;
    if (SUCCEEDED(
            SHCreateItemFromParsingName(QDir::toNativeSeparators(settings.folder).toStdWString().c_str(),
                                        nullptr, IID_PPV_ARGS(&folder)))) {
        const ComPointer<IShellItem> held(folder);
        check(dialog->SetFolder(folder));
    }
    if (!settings.fileName.isEmpty()) {
        check(dialog->SetFileName(QFileInfo(settings.fileName).fileName().toStdWString().c_str()));
    }

    const HRESULT shown = dialog->Show(ownerWindow(owner));
    if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) {
        return std::nullopt;
    }
    check(shown);

    IShellItem* chosen = nullptr;
    check(dialog->GetResult(&chosen));
    const ComPointer<IShellItem> result(chosen);
    PWSTR path = nullptr;
    check(result->GetDisplayName(SIGDN_FILESYSPATH, &path));
    QString fileName = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    CoTaskMemFree(path);
    // Windows adds the extension itself; Wine's dialog leaves it to the program, as Qt's does.
    if (!QFileInfo(fileName).fileName().contains(u'.')) {
        fileName += u'.' + settings.defaultExtension;
    }
    return fileName;
}
