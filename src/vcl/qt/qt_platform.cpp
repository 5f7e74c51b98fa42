// The Qt 6 Widgets backend of the layer.
//
// Implemented:
//  [x] the application: one QApplication, the Fusion style and its palette on
//      every desktop, the application icon; the message loop, posted calls
//  [x] forms: a top-level QWidget with a QMenuBar over a client area that
//      shows the form's surface; a fixed border; maximize and restore;
//      closing; drops of local files, always taken as a copy
//  [x] panels (QFrame), labels (QLabel), the memo (QPlainTextEdit: every
//      edit, and leaving it for another control of the window), push
//      buttons (QPushButton), speed buttons (QToolButton, never focused,
//      with their glyph), the tab order
//  [x] the menu bar (QMenuBar, QAction)
//  [x] the open dialog (QFileDialog: filters in any letter case, the
//      starting folder, the save folders in its side panel, the last name)
//  [x] message boxes (QMessageBox)
//  [x] timers (QTimer)
//  [x] system colours from the palette; PNG files (QImage)
//  [ ] the system's own colours and look: the same look everywhere is
//      chosen on purpose, so that the window and the command line's picture
//      agree on every desktop
#include "vcl/qt/qtpeers.h"

#include "vcl/dialogs.h"
#include "vcl/forms.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCloseEvent>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTextOption>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <cstdio>
#include <map>
#include <memory>

namespace vcl::qt {

QRgb toQRgb(TColor color)
{
    return ColorToPixel(color);
}

QImage toQImage(const TSurface &surface)
{
    if (surface.Empty())
        return QImage();
    return QImage(reinterpret_cast<const uchar *>(surface.Bits()), surface.Width(), surface.Height(),
                  surface.Width() * 4, QImage::Format_RGB32)
        .copy();
}

TSurface fromQImage(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    TSurface surface(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            surface.SetPixel(x, y, row[x] | 0xFF000000u);
    }
    return surface;
}

QString toQString(const String &text)
{
    return QString::fromStdString(text);
}

String fromQString(const QString &text)
{
    return text.toStdString();
}

QString toQFileName(const String &name)
{
#ifdef _WIN32
    return QString::fromStdString(name);
#else
    return QFile::decodeName(QByteArray::fromStdString(name));
#endif
}

String fromQFileName(const QString &name)
{
#ifdef _WIN32
    return name.toStdString();
#else
    return QFile::encodeName(name).toStdString();
#endif
}

namespace {

Qt::Alignment qtAlignment(TAlignment alignment)
{
    switch (alignment) {
    case taRightJustify:
        return Qt::AlignRight;
    case taCenter:
        return Qt::AlignHCenter;
    case taLeftJustify:
        break;
    }
    return Qt::AlignLeft;
}

// Every peer of this backend shows one widget, and places its children in
// another (the same, but for a form).
class QtWidgets {
public:
    virtual ~QtWidgets() = default;
    virtual QWidget *widget() const = 0;
    virtual QWidget *childParent() const { return widget(); }
};

QWidget *parentWidget(TControlPeer &parent)
{
    return dynamic_cast<QtWidgets &>(parent).childParent();
}

// A peer over one widget, which it owns.
template <class Base, class Widget>
class QtPeer : public Base, public QtWidgets {
public:
    explicit QtPeer(Widget *widget) : m_widget(widget) {}
    ~QtPeer() override { delete m_widget.data(); }

    QWidget *widget() const override { return m_widget; }
    void SetBounds(const TRect &bounds) override
    {
        m_widget->setGeometry(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
    }

protected:
    Widget *typed() const { return m_widget; }

private:
    QPointer<Widget> m_widget;
};

// ---------------------------------------------------------------------------
// Controls

class PanelPeer : public QtPeer<TPanelPeer, QFrame> {
public:
    explicit PanelPeer(QWidget *parent) : QtPeer(new QFrame(parent))
    {
        typed()->setAutoFillBackground(true);
        typed()->setLineWidth(1);
    }
    void SetBevel(TPanelBevel bevel) override
    {
        switch (bevel) {
        case TPanelBevel::None:
            typed()->setFrameStyle(QFrame::NoFrame);
            break;
        case TPanelBevel::Raised:
            typed()->setFrameStyle(QFrame::Panel | QFrame::Raised);
            break;
        case TPanelBevel::Lowered:
            typed()->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            break;
        }
    }
};

class LabelPeer : public QtPeer<TControlPeer, QLabel> {
public:
    explicit LabelPeer(QWidget *parent) : QtPeer(new QLabel(parent))
    {
        typed()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        typed()->setTextFormat(Qt::PlainText);
        typed()->setFocusPolicy(Qt::NoFocus);
    }
    void SetText(const String &text) override { typed()->setText(toQString(text)); }
    String Text() const override { return fromQString(typed()->text()); }
    void SetAlignment(TAlignment alignment) override { typed()->setAlignment(qtAlignment(alignment) | Qt::AlignTop); }
    int TextWidth(const String &text) const override
    {
        return typed()->fontMetrics().horizontalAdvance(toQString(text));
    }
};

class MemoPeer : public QtPeer<TControlPeer, QPlainTextEdit> {
public:
    MemoPeer(TMemo &memo, QWidget *parent) : QtPeer(new QPlainTextEdit(parent))
    {
        QPlainTextEdit *edit = typed();
        edit->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        edit->setTabChangesFocus(true);
        edit->document()->setDocumentMargin(1);
        edit->setContextMenuPolicy(Qt::DefaultContextMenu);
        // The box changes by typing and pasting only, as a Windows edit box
        // does: nothing dragged lands in it, and files dragged over it go on
        // to the form.
        edit->setAcceptDrops(false);
        edit->viewport()->setAcceptDrops(false);

        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [&memo] { memo.Change(); });
        // The memo is left when the focus goes to another control of its own
        // window. A dialog or another application taking the focus is not a
        // change of control: the focus comes back here when they close.
        m_focusWatch = QObject::connect(qApp, &QApplication::focusChanged, edit, [&memo, edit](QWidget *old, QWidget *now) {
            if (old == edit && now && now->window() == edit->window())
                memo.DoExit();
        });
    }
    ~MemoPeer() override
    {
        // Losing the focus on the way out is no edit of the user's.
        QObject::disconnect(m_focusWatch);
        if (typed())
            typed()->blockSignals(true);
    }
    String Text() const override
    {
        return fromQString(typed()->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")));
    }
    void SetText(const String &text) override
    {
        const QSignalBlocker blocker(typed());
        typed()->setPlainText(toQString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    }
    void SetAlignment(TAlignment alignment) override
    {
        QTextOption option = typed()->document()->defaultTextOption();
        option.setAlignment(qtAlignment(alignment));
        const QSignalBlocker blocker(typed());
        typed()->document()->setDefaultTextOption(option);
    }
    bool TabStop() const override { return true; }

private:
    QMetaObject::Connection m_focusWatch;
};

class ButtonPeer : public QtPeer<TControlPeer, QPushButton> {
public:
    ButtonPeer(TButton &button, QWidget *parent) : QtPeer(new QPushButton(parent))
    {
        typed()->setFocusPolicy(Qt::StrongFocus);
        typed()->setAutoDefault(false);
        QObject::connect(typed(), &QPushButton::clicked, typed(), [&button] { button.DoClick(); });
    }
    void SetText(const String &text) override { typed()->setText(toQString(text)); }
    String Text() const override { return fromQString(typed()->text()); }
    void Click() override { typed()->click(); }
    bool TabStop() const override { return true; }
};

class SpeedButtonPeer : public QtPeer<TSpeedButtonPeer, QToolButton> {
public:
    SpeedButtonPeer(TSpeedButton &button, QWidget *parent) : QtPeer(new QToolButton(parent))
    {
        typed()->setFocusPolicy(Qt::NoFocus);
        typed()->setToolButtonStyle(Qt::ToolButtonIconOnly);
        QObject::connect(typed(), &QToolButton::clicked, typed(), [&button] { button.DoClick(); });
    }
    void Click() override { typed()->click(); }
    void SetGlyph(const TSurface &face, TPixel transparent) override
    {
        QImage image(face.Width(), face.Height(), QImage::Format_ARGB32);
        for (int y = 0; y < face.Height(); ++y)
            for (int x = 0; x < face.Width(); ++x)
                image.setPixel(x, y, face.Pixel(x, y) == transparent ? qRgba(0, 0, 0, 0) : face.Pixel(x, y));
        typed()->setIcon(QIcon(QPixmap::fromImage(image)));
        typed()->setIconSize(image.size());
    }
};

// ---------------------------------------------------------------------------
// Forms

class FormPeer;

// The form's window: a menu bar over the client area.
class FormWindow : public QWidget {
public:
    FormWindow(TForm &form, FormPeer &peer)
        : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                               | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
          m_form(form), m_peer(peer), m_menuBar(new QMenuBar(this))
    {
        m_menuBar->hide();
        // The window takes the drags itself: its controls do not accept
        // any, so a drag over them reaches the window too.
        setAcceptDrops(true);
    }

    QMenuBar *menuBar() const { return m_menuBar; }
    int menuHeight() const { return m_menuBar->isHidden() ? 0 : m_menuBar->heightForWidth(width()); }

    void setClientSize(QSize size)
    {
        m_normalSize = QSize(size.width(), size.height() + m_menuBar->heightForWidth(size.width()));
        if (m_menuBar->isHidden())
            m_normalSize = size;
        resize(m_normalSize);
        layoutChildren();
    }

    void layoutChildren();

    bool fixedBorder = false;

protected:
    void resizeEvent(QResizeEvent *) override
    {
        layoutChildren();
        // A single, fixed border: the window keeps its size unless it is
        // maximized. Window managers that let the border be dragged anyway
        // see the size put back.
        if (fixedBorder && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
            && size() != m_normalSize && !m_normalSize.isEmpty()) {
            QTimer::singleShot(0, this, [this] {
                if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
                    resize(m_normalSize);
            });
        }
    }

    void closeEvent(QCloseEvent *event) override
    {
        event->accept();
        m_form.Closed();
    }

    void dragEnterEvent(QDragEnterEvent *event) override { takeOrRefuse(event); }
    void dragMoveEvent(QDragMoveEvent *event) override { takeOrRefuse(event); }

    void dropEvent(QDropEvent *event) override
    {
        const TStrings files = takeOrRefuse(event);
        if (!files.empty())
            m_form.FilesDropped(files);
    }

private:
    // Accepts the drag as a copy when it brings files the form takes, and
    // returns them; otherwise refuses it. Never a move: a file manager that
    // sees a move accepted deletes the user's file.
    TStrings takeOrRefuse(QDropEvent *event)
    {
        TStrings files;
        const QMimeData *data = event->mimeData();
        if (data && data->hasUrls()) {
            for (const QUrl &url : data->urls()) {
                // A web address spoils the whole drag.
                if (!url.isLocalFile()) {
                    files.clear();
                    break;
                }
                files.push_back(fromQFileName(url.toLocalFile()));
            }
        }
        files = m_form.DroppableFiles(files);
        if (files.empty() || !(event->possibleActions() & Qt::CopyAction)) {
            event->ignore();
            return {};
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return files;
    }

    TForm &m_form;
    FormPeer &m_peer;
    QMenuBar *m_menuBar;
    QSize m_normalSize;
};

// The client area shows the form's surface.
class ClientArea : public QWidget {
public:
    ClientArea(TForm &form, QWidget *parent) : QWidget(parent), m_form(form)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        m_form.SystemPaint();
        const TSurface &surface = m_form.Surface();
        if (surface.Empty())
            return;
        const QImage image(reinterpret_cast<const uchar *>(surface.Bits()), surface.Width(), surface.Height(),
                           surface.Width() * 4, QImage::Format_RGB32);
        QPainter painter(this);
        painter.drawImage(0, 0, image);
    }

private:
    TForm &m_form;
};

class FormPeer : public TFormPeer, public QtWidgets {
public:
    explicit FormPeer(TForm &form)
        : m_form(form), m_window(new FormWindow(form, *this)), m_client(new ClientArea(form, m_window))
    {
    }
    ~FormPeer() override { delete m_window; }

    QWidget *widget() const override { return m_client; }
    FormWindow *window() const { return m_window; }

    void SetBounds(const TRect &) override {}
    void SetCaption(const String &caption) override { m_window->setWindowTitle(toQString(caption)); }
    String Caption() const override { return fromQString(m_window->windowTitle()); }
    void SetPosition(int left, int top) override { m_window->move(left, top); }
    void SetClientSize(int width, int height) override { m_window->setClientSize(QSize(width, height)); }
    int ClientWidth() const override { return m_client->width(); }
    int ClientHeight() const override { return m_client->height(); }
    void SetFixedBorder(bool fixed) override
    {
        m_window->fixedBorder = fixed;
        m_window->setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, fixed);
    }
    void SetFont(const String &face, int pixelHeight) override
    {
        // The designed face first, then look-alikes found on other systems.
        QFont font = m_window->font();
        if (!face.empty())
            font.setFamilies({toQString(face), QStringLiteral("Microsoft Sans Serif"),
                              QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                              QStringLiteral("DejaVu Sans")});
        if (pixelHeight > 0)
            font.setPixelSize(pixelHeight);
        m_window->setFont(font);
    }
    void SetMenu(TMainMenu &menu) override
    {
        QMenuBar *bar = m_window->menuBar();
        bar->clear();
        for (TMenuItem *item : menu.Items()) {
            if (item->Items().empty()) {
                QAction *action = bar->addAction(toQString(item->Caption));
                action->setObjectName(toQString(item->Name));
                QObject::connect(action, &QAction::triggered, bar, [item] { item->Click(); });
            } else {
                QMenu *sub = bar->addMenu(toQString(item->Caption));
                sub->setObjectName(toQString(item->Name));
                addItems(sub, item->Items());
            }
        }
        bar->show();
        SetClientSize(ClientWidth(), ClientHeight());
    }
    void SetTabOrder(const std::vector<TControlPeer *> &chain) override
    {
        for (size_t i = 1; i < chain.size(); ++i)
            QWidget::setTabOrder(dynamic_cast<QtWidgets *>(chain[i - 1])->widget(),
                                 dynamic_cast<QtWidgets *>(chain[i])->widget());
    }
    void Show() override
    {
        m_window->show();
        // A new window puts the focus in its first control in tab order.
        if (!m_window->focusWidget()) {
            for (QWidget *w = m_window->nextInFocusChain(); w != m_window; w = w->nextInFocusChain()) {
                if (w->focusPolicy() & Qt::TabFocus && w->isEnabled() && w->isVisibleTo(m_window)) {
                    w->setFocus(Qt::ActiveWindowFocusReason);
                    break;
                }
            }
        }
    }
    void Hide() override { m_window->hide(); }
    bool Visible() const override { return m_window->isVisible(); }
    void Maximize() override
    {
        m_window->setWindowState(m_window->windowState() | Qt::WindowMaximized);
        if (m_window->isVisible())
            m_window->showMaximized();
    }
    void Restore() override { m_window->showNormal(); }
    void SurfaceChanged() override { m_client->update(); }
    TSurface ClientImage() override { return fromQImage(m_client->grab().toImage()); }

    void layout()
    {
        const int menu = m_window->menuHeight();
        if (!m_window->menuBar()->isHidden())
            m_window->menuBar()->setGeometry(0, 0, m_window->width(), menu);
        m_client->setGeometry(0, menu, m_window->width(), std::max(0, m_window->height() - menu));
        m_form.ClientResized();
    }

private:
    static void addItems(QMenu *menu, const std::vector<TMenuItem *> &items)
    {
        for (TMenuItem *item : items) {
            if (item->IsSeparator()) {
                menu->addSeparator();
            } else if (!item->Items().empty()) {
                addItems(menu->addMenu(toQString(item->Caption)), item->Items());
            } else {
                QAction *action = menu->addAction(toQString(item->Caption));
                action->setObjectName(toQString(item->Name));
                QObject::connect(action, &QAction::triggered, menu, [item] { item->Click(); });
            }
        }
    }

    TForm &m_form;
    FormWindow *m_window;
    ClientArea *m_client;
};

void FormWindow::layoutChildren()
{
    m_peer.layout();
}

// ---------------------------------------------------------------------------
// The open dialog

// "Civ III Save (.SAV)|*.SAV" as Qt name filters. Saves copied from Windows
// keep any mix of letter case, so on file systems that tell case apart each
// pattern matches its extension in every case.
QStringList qtNameFilters(const TOpenDialog &dialog)
{
    QStringList filters;
    for (const auto &[description, patterns] : dialog.FilterEntries()) {
        QStringList anyCasePatterns;
        for (const String &pattern : patterns) {
            QString anyCase;
            for (const QChar c : toQString(pattern)) {
                if (c.isLetter())
                    anyCase += QStringLiteral("[%1%2]").arg(c.toLower(), c.toUpper());
                else
                    anyCase += c;
            }
            anyCasePatterns << anyCase;
        }
        filters << QStringLiteral("%1 (%2)").arg(toQString(description), anyCasePatterns.join(QLatin1Char(' ')));
    }
    return filters;
}

// Qt's dialog names its side-panel places after their folders ("Saves",
// "Auto"), and puts that name back whenever its file system model has news
// of the folder. The panel's rows carry their folder's URL under this role
// (QUrlModel::UrlRole); the captions are set on the rows with our URLs, and
// set again after every such change.
constexpr int SidebarUrlRole = Qt::UserRole + 1;

struct QtShortcut {
    QString caption;
    QUrl url;
};

void nameShortcuts(QAbstractItemModel *model, const std::vector<QtShortcut> &shortcuts)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        const QUrl url = index.data(SidebarUrlRole).toUrl();
        for (const QtShortcut &shortcut : shortcuts) {
            if (url == shortcut.url && index.data(Qt::DisplayRole).toString() != shortcut.caption) {
                model->setData(index, shortcut.caption, Qt::DisplayRole);
                break;
            }
        }
    }
}

void addShortcuts(QFileDialog &dialog, const std::vector<TOpenDialog::TShortcut> &wanted)
{
    if (wanted.empty())
        return;
    std::vector<QtShortcut> shortcuts;
    QList<QUrl> urls = dialog.sidebarUrls();
    for (const TOpenDialog::TShortcut &shortcut : wanted) {
        const QUrl url = QUrl::fromLocalFile(toQFileName(shortcut.Folder));
        shortcuts.push_back({toQString(shortcut.Caption), url});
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

QWidget *ownerWindow(TForm *owner)
{
    return owner ? windowOf(*owner) : nullptr;
}

// ---------------------------------------------------------------------------
// The platform

// Qt warns on stderr, at every start, that XDG_RUNTIME_DIR is unset, as it
// is under sudo, ssh, cron, in containers and on some desktops. Qt makes a
// runtime folder of its own then, and neither the window on X11 nor a
// program without a display needs more, so that one line is dropped; every
// other goes through.
QtMessageHandler qtHandler = nullptr;

void filterQtMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (qtHandler)
        qtHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

class QtPlatform : public TPlatform {
public:
    void Initialize(int *argc, char **argv, bool headless) override
    {
        if (headless) {
            // Drawing needs the widgets, but never a display.
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        static const bool filtered = [] {
            qtHandler = qInstallMessageHandler(filterQtMessages);
            return true;
        }();
        (void)filtered;
        if (!QCoreApplication::instance()) {
            static int noArgc = 1;
            static char name[] = "vantorel";
            static char *noArgv[] = {name, nullptr};
            if (!argc) {
                argc = &noArgc;
                argv = noArgv;
            }
            m_qt = std::make_unique<QApplication>(*argc, argv);
        }
        // One look everywhere, so the window is drawn the same on every
        // desktop and by the command-line tool.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(QApplication::style()->standardPalette());
        QIcon icon;
        QDirIterator sizes(QStringLiteral(":/MAINICON"));
        while (sizes.hasNext())
            icon.addFile(sizes.next());
        if (!icon.isNull())
            QApplication::setWindowIcon(icon);
    }
    void Finalize() override
    {
        m_timers.clear();
        m_qt.reset();
    }

    std::unique_ptr<TFormPeer> CreateFormPeer(TForm &form) override { return std::make_unique<FormPeer>(form); }
    std::unique_ptr<TPanelPeer> CreatePanelPeer(TPanel &, TControlPeer &parent) override
    {
        return std::make_unique<PanelPeer>(parentWidget(parent));
    }
    std::unique_ptr<TControlPeer> CreateLabelPeer(TLabel &, TControlPeer &parent) override
    {
        return std::make_unique<LabelPeer>(parentWidget(parent));
    }
    std::unique_ptr<TControlPeer> CreateMemoPeer(TMemo &memo, TControlPeer &parent) override
    {
        return std::make_unique<MemoPeer>(memo, parentWidget(parent));
    }
    std::unique_ptr<TControlPeer> CreateButtonPeer(TButton &button, TControlPeer &parent) override
    {
        return std::make_unique<ButtonPeer>(button, parentWidget(parent));
    }
    std::unique_ptr<TSpeedButtonPeer> CreateSpeedButtonPeer(TSpeedButton &button, TControlPeer &parent) override
    {
        return std::make_unique<SpeedButtonPeer>(button, parentWidget(parent));
    }

    void Run() override { QApplication::exec(); }
    void Quit() override { QCoreApplication::exit(0); }
    void ProcessMessages() override
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    void Post(std::function<void()> call) override
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call), Qt::QueuedConnection);
    }

    int StartTimer(int milliseconds, std::function<void()> tick) override
    {
        auto timer = std::make_unique<QTimer>();
        timer->setInterval(milliseconds);
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(), std::move(tick));
        timer->start();
        const int id = ++m_lastTimer;
        m_timers[id] = std::move(timer);
        return id;
    }
    void StopTimer(int timer) override { m_timers.erase(timer); }

    String ExecuteOpenDialog(const TOpenDialog &openDialog, TForm *owner) override
    {
        QFileDialog dialog(ownerWindow(owner));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // A typed name need not exist: what follows decides what to do with it.
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        dialog.setNameFilters(qtNameFilters(openDialog));
        const String folder = openDialog.OpeningFolder();
        if (!folder.empty())
            dialog.setDirectory(toQFileName(folder));
        addShortcuts(dialog, openDialog.Shortcuts);
        if (!openDialog.FileName.empty()) {
            const QFileInfo last(toQFileName(openDialog.FileName));
            dialog.setDirectory(last.absolutePath());
            dialog.selectFile(last.fileName());
        }
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            return fromQFileName(dialog.selectedFiles().constFirst());
        return {};
    }

    void ShowMessageBox(TMessageKind kind, const String &caption, const String &text, TForm *owner) override
    {
        QMessageBox box(kind == TMessageKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                        toQString(caption), toQString(text), QMessageBox::Ok, ownerWindow(owner));
        box.exec();
    }

    bool SavePng(const TSurface &picture, const String &fileName) override
    {
        // No name names no file; Qt would also say so on stderr.
        if (fileName.empty())
            return false;
        // Through a file of our own: the PNG writer does not see a write
        // that a full disk cuts short, the file's close does.
        const QString name = toQFileName(fileName);
        QFile file(name);
        const bool written = file.open(QIODevice::WriteOnly) && toQImage(picture).save(&file, "PNG");
        file.close();
        if (written && file.error() == QFileDevice::NoError)
            return true;
        if (file.error() != QFileDevice::OpenError && QFileInfo(name).isFile())
            QFile::remove(name);
        return false;
    }

    String ApplicationTitle() const override { return fromQString(QCoreApplication::applicationName()); }

    TColor SystemColor(TSystemColor color) const override
    {
        QPalette::ColorRole role = QPalette::Button;
        if (color == TSystemColor::BtnShadow)
            role = QPalette::Dark;
        else if (color == TSystemColor::BtnHighlight)
            role = QPalette::Light;
        return PixelToColor(QApplication::palette().color(role).rgb());
    }

private:
    std::unique_ptr<QApplication> m_qt;  // the Qt application Initialize made, if any
    std::map<int, std::unique_ptr<QTimer>> m_timers;  // the running timers, by the number StartTimer gave
    int m_lastTimer = 0;
};

} // namespace

QWidget *widgetOf(const TControl &control)
{
    auto *widgets = dynamic_cast<QtWidgets *>(control.Peer());
    return widgets ? widgets->widget() : nullptr;
}

QWidget *windowOf(const TForm &form)
{
    return static_cast<FormPeer *>(form.FormPeer())->window();
}

QMenuBar *menuBarOf(const TForm &form)
{
    return static_cast<FormPeer *>(form.FormPeer())->window()->menuBar();
}

} // namespace vcl::qt

namespace vcl {

TPlatform &Platform()
{
    // Never destroyed: when Qt ends the process with exit() (the display has
    // gone), exit handlers must find no Qt application to take down.
    static qt::QtPlatform *const platform = new qt::QtPlatform;
    return *platform;
}

} // namespace vcl
