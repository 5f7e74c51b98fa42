// The common dialogs over Qt: TOpenDialog is Qt's own file dialog, with the
// platform's filter text turned into Qt's name filters, the starting folder
// the save folder lookup found, and the save folders as side-panel
// shortcuts; ShowMessage and the error box are QMessageBoxes. Tests stand in
// for both through their hooks.
#include "vcl/dialogs.h"

#include "vcl/forms.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QListView>
#include <QMessageBox>
#include <QUrl>

namespace vcl {

std::function<String(const TOpenDialog &)> TOpenDialog::ExecuteHook;
std::function<void(TMessageKind, const String &, const String &)> MessageBoxHook;

namespace {


QWidget *activeFormWindow()
{
    return Application->MainForm() ? Application->MainForm()->Window() : nullptr;
}

// "Civ III Save (.SAV)|*.SAV" as a Qt name filter. Saves copied from Windows
// keep any mix of letter case, so on file systems that tell case apart each
// pattern matches its extension in every case.
QStringList qtNameFilters(const String &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const String &pattern : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            String anyCase;
            for (const QChar c : pattern) {
                if (c.isLetter())
                    anyCase += QStringLiteral("[%1%2]").arg(c.toLower(), c.toUpper());
                else
                    anyCase += c;
            }
            patterns << anyCase;
        }
        filters << QStringLiteral("%1 (%2)").arg(parts.at(i), patterns.join(QLatin1Char(' ')));
    }
    return filters;
}

// The folder the dialog opens in, or empty for the platform's choice.
String openingFolder(const TOpenDialog &dialog)
{
    if (!dialog.InitialDirHost.isEmpty())
        return dialog.InitialDirHost;
    return QFileInfo(dialog.InitialDir).isDir() ? dialog.InitialDir : String();
}

// Qt's dialog names its side-panel places after their folders ("Saves",
// "Auto"), and puts that name back whenever its file system model has news
// of the folder. The panel's rows carry their folder's URL under this role
// (QUrlModel::UrlRole); the captions are set on the rows with our URLs, and
// set again after every such change.
constexpr int SidebarUrlRole = Qt::UserRole + 1;

void nameShortcuts(QAbstractItemModel *model, const std::vector<TOpenDialog::TShortcut> &shortcuts)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        const QUrl url = index.data(SidebarUrlRole).toUrl();
        for (const TOpenDialog::TShortcut &shortcut : shortcuts) {
            if (url == QUrl::fromLocalFile(shortcut.Folder) && index.data(Qt::DisplayRole).toString() != shortcut.Caption) {
                model->setData(index, shortcut.Caption, Qt::DisplayRole);
                break;
            }
        }
    }
}

void addShortcuts(QFileDialog &dialog, const std::vector<TOpenDialog::TShortcut> &shortcuts)
{
    if (shortcuts.empty())
        return;
    QList<QUrl> urls = dialog.sidebarUrls();
    for (const TOpenDialog::TShortcut &shortcut : shortcuts) {
        const QUrl url = QUrl::fromLocalFile(shortcut.Folder);
        if (!urls.contains(url))
            urls << url;
    }
    dialog.setSidebarUrls(urls);
    auto *sidebar = dialog.findChild<QListView *>(QStringLiteral("sidebar"));
    if (!sidebar || !sidebar->model())
        return;
    QAbstractItemModel *model = sidebar->model();
    nameShortcuts(model, shortcuts);
    QObject::connect(model, &QAbstractItemModel::dataChanged, &dialog,
                     [model, shortcuts] { nameShortcuts(model, shortcuts); });
}

} // namespace

void TOpenDialog::SetProperty(const String &name, const TValue &value)
{
    if (name == QLatin1String("Filter"))
        Filter = value.toText();
    else if (name == QLatin1String("FileName"))
        FileName = value.toText();
    else if (name == QLatin1String("InitialDir"))
        InitialDir = value.toText();
    else
        TComponent::SetProperty(name, value);
}

bool TOpenDialog::Execute()
{
    String chosen;
    if (ExecuteHook) {
        chosen = ExecuteHook(*this);
    } else {
        QFileDialog dialog(activeFormWindow());
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // A typed name need not exist: what follows decides what to do with it.
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        dialog.setNameFilters(qtNameFilters(Filter));
        const String folder = openingFolder(*this);
        if (!folder.isEmpty())
            dialog.setDirectory(folder);
        addShortcuts(dialog, Shortcuts);
        if (!FileName.isEmpty()) {
            const QFileInfo last(FileName);
            dialog.setDirectory(last.absolutePath());
            dialog.selectFile(last.fileName());
        }
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    if (chosen.isEmpty())
        return false;
    FileName = chosen;
    return true;
}


void showMessageBox(TMessageKind kind, const String &text)
{
    const String caption = Application->Title();
    if (MessageBoxHook) {
        MessageBoxHook(kind, caption, text);
        return;
    }
    QMessageBox box(kind == TMessageKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon, caption,
                    text, QMessageBox::Ok, activeFormWindow());
    box.exec();
}

void ShowMessage(const String &text)
{
    showMessageBox(TMessageKind::Information, text);
}

} // namespace vcl
