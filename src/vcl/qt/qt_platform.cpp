// The Qt 6 Widgets backend of the layer.
//
// Implemented:
//  [x] the application: one QApplication, the Fusion style and its palette on
//      every desktop, the application icon; the message loop, posted calls
//  [x] forms: a top-level QWidget with a QMenuBar over a client area that
//      shows the form's surface; a fixed or a sizeable border; maximize and
//      restore; closing; activation; drops of local files, always taken as
//      a copy; the mouse over the client area and keys while it has the
//      focus; the system's tooltip (QToolTip)
//  [x] panels (QFrame), labels (QLabel), the memo (QPlainTextEdit: every
//      edit, and where the focus went when it left), push buttons
//      (QPushButton), speed buttons (QToolButton, never focused, with their
//      glyph), the tab order
//  [x] the menu bar (QMenuBar, QAction): commands, check items, radio
//      groups (QActionGroup), separators, submenus
//  [x] the file dialogs (QFileDialog: filters in any letter case, the
//      starting folder, the save folders in its side panel, the last name;
//      the chosen filter's extension for a name saved without one)
//  [x] message boxes (QMessageBox)
//  [x] timers (QTimer)
//  [x] text on a surface in the application's font (QPainter on the
//      surface's own pixels)
//  [x] system colours from the palette; PNG encoding (QImage)
//  [ ] the system's own colours and look: the same look everywhere is
//      chosen on purpose, so that the window and the command line's picture
//      agree on every desktop
#include "vcl/qt/qtpeers.h"

#include "core/textcase.h"

#include <QAbstractItemModel>
#include <QActionGroup>
#include <QBuffer>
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
#include <QToolTip>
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

QRect qtRect(const TRect &rect)
{
    return QRect(rect.Left, rect.Top, rect.Width, rect.Height);
}

// The layer's keys (Windows virtual-key codes) for Qt's.
TKey layerKey(int key)
{
    switch (key) {
    case Qt::Key_Left: return vkLeft;
    case Qt::Key_Right: return vkRight;
    case Qt::Key_Up: return vkUp;
    case Qt::Key_Down: return vkDown;
    case Qt::Key_Home: return vkHome;
    case Qt::Key_End: return vkEnd;
    case Qt::Key_Escape: return vkEscape;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vkReturn;
    }
    return vkUnknown;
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
    void SetBounds(const TRect &bounds) override { m_widget->setGeometry(qtRect(bounds)); }

protected:
    Widget *typed() const { return m_widget; }

private:
    QPointer<Widget> m_widget;
};

// A peer of a control that takes the focus. Focused means the control its
// window gives the keys to, whether or not the window is active now.
template <class Base, class Widget>
class QtFocusPeer : public QtPeer<Base, Widget> {
public:
    using QtPeer<Base, Widget>::QtPeer;
    void SetFocus() override { this->typed()->setFocus(Qt::OtherFocusReason); }
    bool Focused() const override { return this->typed()->window()->focusWidget() == this->typed(); }
};

// Reports the focus leaving `widget`: for another widget of its window, or
// for anything else. Gone with the widget.
void watchFocus(QWidget *widget, TControlEvents &events)
{
    QObject::connect(qApp, &QApplication::focusChanged, widget, [&events, widget](QWidget *old, QWidget *now) {
        if (old == widget)
            events.FocusLost(now && now->window() == widget->window());
    });
}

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

class LabelPeer : public QtPeer<TLabelPeer, QLabel> {
public:
    explicit LabelPeer(QWidget *parent) : QtPeer(new QLabel(parent))
    {
        typed()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        typed()->setTextFormat(Qt::PlainText);
        typed()->setFocusPolicy(Qt::NoFocus);
    }
    void SetText(const String &text) override { typed()->setText(toQString(text)); }
    void SetAlignment(TAlignment alignment) override { typed()->setAlignment(qtAlignment(alignment) | Qt::AlignTop); }
    int TextWidth(const String &text) const override
    {
        return typed()->fontMetrics().horizontalAdvance(toQString(text));
    }
};

class MemoPeer : public QtFocusPeer<TMemoPeer, QPlainTextEdit> {
public:
    MemoPeer(TControlEvents &events, QWidget *parent) : QtFocusPeer(new QPlainTextEdit(parent))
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
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [&events] { events.TextEdited(); });
        watchFocus(edit, events);
    }
    ~MemoPeer() override
    {
        // Losing the focus on the way out is no edit of the user's.
        if (typed()) {
            typed()->blockSignals(true);
            QObject::disconnect(qApp, nullptr, typed(), nullptr);
        }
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
};

class ButtonPeer : public QtFocusPeer<TButtonPeer, QPushButton> {
public:
    ButtonPeer(TControlEvents &events, QWidget *parent) : QtFocusPeer(new QPushButton(parent))
    {
        typed()->setFocusPolicy(Qt::StrongFocus);
        typed()->setAutoDefault(false);
        QObject::connect(typed(), &QPushButton::clicked, typed(), [&events] { events.Clicked(); });
    }
    ~ButtonPeer() override
    {
        if (typed())
            QObject::disconnect(qApp, nullptr, typed(), nullptr);
    }
    void SetText(const String &text) override { typed()->setText(toQString(text)); }
    void Click() override { typed()->click(); }
};

class SpeedButtonPeer : public QtPeer<TSpeedButtonPeer, QToolButton> {
public:
    SpeedButtonPeer(TControlEvents &events, QWidget *parent) : QtPeer(new QToolButton(parent))
    {
        typed()->setFocusPolicy(Qt::NoFocus);
        typed()->setToolButtonStyle(Qt::ToolButtonIconOnly);
        QObject::connect(typed(), &QToolButton::clicked, typed(), [&events] { events.Clicked(); });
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
    FormWindow(TFormEvents &events, FormPeer &peer)
        : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                               | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
          m_events(events), m_peer(peer), m_menuBar(new QMenuBar(this))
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
        m_normalSize = QSize(size.width(), size.height() + (m_menuBar->isHidden() ? 0 : m_menuBar->heightForWidth(size.width())));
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

    // The layer decides what closing means; it hides the window itself.
    void closeEvent(QCloseEvent *event) override
    {
        event->ignore();
        m_events.CloseRequested();
    }

    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::ActivationChange)
            m_events.ActiveChanged(isActiveWindow());
        QWidget::changeEvent(event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        const TKey key = layerKey(event->key());
        if (key != vkUnknown && m_events.KeyDown(key))
            event->accept();
        else
            event->ignore();
    }

    void dragEnterEvent(QDragEnterEvent *event) override { takeOrRefuse(event); }
    void dragMoveEvent(QDragMoveEvent *event) override { takeOrRefuse(event); }

    void dropEvent(QDropEvent *event) override
    {
        const TStrings files = takeOrRefuse(event);
        if (!files.empty())
            m_events.FilesDropped(files);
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
        files = m_events.DroppableFiles(files);
        if (files.empty() || !(event->possibleActions() & Qt::CopyAction)) {
            event->ignore();
            return {};
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return files;
    }

    TFormEvents &m_events;
    FormPeer &m_peer;
    QMenuBar *m_menuBar;
    QSize m_normalSize;
};

// The client area shows the form's surface, and reports the mouse over it.
class ClientArea : public QWidget {
public:
    ClientArea(TFormEvents &events, QWidget *parent) : QWidget(parent), m_events(events)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const TSurface &surface = m_events.Paint();
        if (surface.Empty())
            return;
        const QImage image(reinterpret_cast<const uchar *>(surface.Bits()), surface.Width(), surface.Height(),
                           surface.Width() * 4, QImage::Format_RGB32);
        QPainter painter(this);
        painter.setClipRegion(event->region());
        painter.drawImage(0, 0, image);
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        const QPoint at = event->position().toPoint();
        // Moves over a child control reach here only when it ignores them.
        if (childAt(at))
            m_events.MouseLeft();
        else
            m_events.MouseMoved(TPoint{at.x(), at.y()});
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        const QPoint at = event->position().toPoint();
        if (childAt(at))
            return;
        TMouseButton button = TMouseButton::Left;
        if (event->button() == Qt::RightButton)
            button = TMouseButton::Right;
        else if (event->button() == Qt::MiddleButton)
            button = TMouseButton::Middle;
        m_events.MouseDown(button, TPoint{at.x(), at.y()});
    }
    void leaveEvent(QEvent *) override { m_events.MouseLeft(); }
    // Entering a control over the client area leaves the client area.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Enter && watched->parent() == this)
            m_events.MouseLeft();
        return false;
    }
    void childEvent(QChildEvent *event) override
    {
        if (event->added() && event->child()->isWidgetType())
            event->child()->installEventFilter(this);
        QWidget::childEvent(event);
    }

private:
    TFormEvents &m_events;
};

class FormPeer : public TFormPeer, public QtWidgets {
public:
    explicit FormPeer(TFormEvents &events)
        : m_events(events), m_window(new FormWindow(events, *this)), m_client(new ClientArea(events, m_window))
    {
    }
    ~FormPeer() override { delete m_window; }

    QWidget *widget() const override { return m_client; }
    FormWindow *window() const { return m_window; }

    void SetBounds(const TRect &) override {}
    void SetFocus() override { m_client->setFocus(Qt::OtherFocusReason); }
    bool Focused() const override { return m_window->focusWidget() == m_client; }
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
    void SetMenu(const std::vector<TMenuEntry> &bar) override
    {
        QMenuBar *menuBar = m_window->menuBar();
        menuBar->clear();
        m_actions.clear();
        addEntries(menuBar, bar);
        menuBar->show();
        SetClientSize(ClientWidth(), ClientHeight());
    }
    void SetMenuState(int id, bool checked, bool enabled) override
    {
        const auto found = m_actions.find(id);
        if (found == m_actions.end() || !found->second)
            return;
        QAction *action = found->second;
        const QSignalBlocker blocker(action);
        if (action->isCheckable())
            action->setChecked(checked);
        action->setEnabled(enabled);
    }
    void SetTabOrder(const std::vector<TFocusPeer *> &chain) override
    {
        for (size_t i = 1; i < chain.size(); ++i)
            QWidget::setTabOrder(dynamic_cast<QtWidgets *>(chain[i - 1])->widget(),
                                 dynamic_cast<QtWidgets *>(chain[i])->widget());
    }
    void Show() override { m_window->show(); }
    void Hide() override { m_window->hide(); }
    bool Visible() const override { return m_window->isVisible(); }
    void BringToFront() override
    {
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    }
    void Maximize() override
    {
        m_window->setWindowState(m_window->windowState() | Qt::WindowMaximized);
        if (m_window->isVisible())
            m_window->showMaximized();
    }
    void Restore() override { m_window->showNormal(); }
    void SurfaceChanged(const TRect &area) override { m_client->update(qtRect(area)); }
    TSurface ClientImage() override { return fromQImage(m_client->grab().toImage()); }
    void ShowHint(const String &text, TPoint at) override
    {
        QToolTip::showText(m_client->mapToGlobal(QPoint(at.X, at.Y)), toQString(text), m_client);
        // Its text is also its window's title, where a tool that reads the
        // screen's windows (and a test) finds it.
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->inherits("QTipLabel"))
                window->setWindowTitle(toQString(text));
    }
    void HideHint() override
    {
        if (QToolTip::isVisible())
            QToolTip::hideText();
    }

    void layout()
    {
        const int menu = m_window->menuHeight();
        if (!m_window->menuBar()->isHidden())
            m_window->menuBar()->setGeometry(0, 0, m_window->width(), menu);
        m_client->setGeometry(0, menu, m_window->width(), std::max(0, m_window->height() - menu));
        m_events.Resized();
    }

private:
    // Puts the entries in the menu bar or a menu. Radio entries next to each
    // other make one group, of which one is checked.
    template <class Menu>
    void addEntries(Menu *menu, const std::vector<TMenuEntry> &entries)
    {
        QActionGroup *group = nullptr;
        for (const TMenuEntry &entry : entries) {
            if (entry.Kind != TMenuEntry::Radio)
                group = nullptr;
            if (entry.Kind == TMenuEntry::Separator) {
                menu->addSeparator();
                continue;
            }
            if (entry.Kind == TMenuEntry::Submenu) {
                QMenu *sub = menu->addMenu(toQString(entry.Caption));
                sub->setEnabled(entry.Enabled);
                m_actions[entry.Id] = sub->menuAction();
                addEntries(sub, entry.Items);
                continue;
            }
            QAction *action = menu->addAction(toQString(entry.Caption));
            action->setEnabled(entry.Enabled);
            if (entry.Kind == TMenuEntry::Check || entry.Kind == TMenuEntry::Radio) {
                action->setCheckable(true);
                action->setChecked(entry.Checked);
            }
            if (entry.Kind == TMenuEntry::Radio) {
                if (!group)
                    group = new QActionGroup(menu);
                group->addAction(action);
            }
            m_actions[entry.Id] = action;
            const int id = entry.Id;
            QObject::connect(action, &QAction::triggered, m_window, [this, id] { m_events.MenuClicked(id); });
        }
    }

    TFormEvents &m_events;
    FormWindow *m_window;
    ClientArea *m_client;
    std::map<int, QPointer<QAction>> m_actions;  // the menu's entries by their ids
};

void FormWindow::layoutChildren()
{
    m_peer.layout();
}

// ---------------------------------------------------------------------------
// Timers

class TimerPeer : public TTimerPeer {
public:
    TimerPeer(int milliseconds, TTimerEvents &events)
    {
        m_timer.setInterval(milliseconds);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [&events] { events.Tick(); });
        m_timer.start();
    }
    void Stop() override { m_timer.stop(); }

private:
    QTimer m_timer;
};

// ---------------------------------------------------------------------------
// Text on a surface

class TextRenderer : public TTextRenderer {
public:
    TSize Measure(const TFontSpec &spec, const std::string &text) override
    {
        const QFontMetrics metrics(font(spec));
        return TSize{metrics.horizontalAdvance(toQString(text)), metrics.height()};
    }
    void Draw(TSurface &surface, TPoint at, const std::string &text, const TFontSpec &spec, TColor color,
                  const TRect &clip) override
    {
        if (surface.Empty())
            return;
        QImage image(reinterpret_cast<uchar *>(surface.Bits()), surface.Width(), surface.Height(), surface.Width() * 4,
                     QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setClipRect(qtRect(clip));
        const QFont chosen = font(spec);
        painter.setFont(chosen);
        painter.setPen(QColor::fromRgb(toQRgb(color)));
        painter.drawText(QPoint(at.X, at.Y + QFontMetrics(chosen).ascent()), toQString(text));
    }

private:
    static QFont font(const TFontSpec &spec)
    {
        QFont font = QApplication::font();
        font.setBold(spec.Bold);
        return font;
    }
};

// ---------------------------------------------------------------------------
// The file dialogs

// "Civ III Save (.SAV)|*.SAV" as Qt name filters. Saves copied from Windows
// keep any mix of letter case, so on file systems that tell case apart each
// pattern matches its extension in every case.
QStringList qtNameFilters(const TFileDialogOptions &options)
{
    QStringList filters;
    for (const auto &[description, patterns] : options.Filters) {
        QStringList anyCasePatterns;
        for (const String &pattern : patterns)
            anyCasePatterns << toQString(textcase::anyCasePattern(pattern));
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

void addShortcuts(QFileDialog &dialog, const std::vector<TFileDialogOptions::TPlace> &wanted)
{
    if (wanted.empty())
        return;
    std::vector<QtShortcut> shortcuts;
    QList<QUrl> urls = dialog.sidebarUrls();
    for (const TFileDialogOptions::TPlace &shortcut : wanted) {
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

QWidget *ownerWindow(TFormPeer *owner)
{
    auto *peer = dynamic_cast<FormPeer *>(owner);
    return peer ? peer->window() : nullptr;
}

// What both dialogs show: the filters, the folder, the places, the name.
void prepareDialog(QFileDialog &dialog, const TFileDialogOptions &options)
{
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const QStringList filters = qtNameFilters(options);
    dialog.setNameFilters(filters);
    if (options.FilterIndex >= 1 && options.FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[options.FilterIndex - 1]);
    if (!options.Folder.empty())
        dialog.setDirectory(toQFileName(options.Folder));
    addShortcuts(dialog, options.Places);
    if (!options.FileName.empty()) {
        const QFileInfo last(toQFileName(options.FileName));
        if (!last.path().isEmpty() && last.path() != QLatin1String("."))
            dialog.setDirectory(last.absolutePath());
        dialog.selectFile(last.fileName());
    }
}

TFileDialogResult runDialog(QFileDialog &dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return TFileDialogResult{fromQFileName(dialog.selectedFiles().constFirst()),
                             int(dialog.nameFilters().indexOf(dialog.selectedNameFilter())) + 1};
}

// The extension a filter's first pattern gives ("*.png" gives "png").
QString filterSuffix(const TFileDialogOptions &options, int index)
{
    if (index < 1 || size_t(index) > options.Filters.size() || options.Filters[size_t(index - 1)].second.empty())
        return toQString(options.DefaultExt);
    const QString pattern = toQString(options.Filters[size_t(index - 1)].second.front());
    const qsizetype dot = pattern.lastIndexOf(QLatin1Char('.'));
    return dot < 0 || pattern.mid(dot + 1).contains(QLatin1Char('*')) ? toQString(options.DefaultExt) : pattern.mid(dot + 1);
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
        // The layer decides when the program ends: when its main form closes.
        QApplication::setQuitOnLastWindowClosed(false);
        QIcon icon;
        QDirIterator sizes(QStringLiteral(":/MAINICON"));
        while (sizes.hasNext())
            icon.addFile(sizes.next());
        if (!icon.isNull())
            QApplication::setWindowIcon(icon);
    }
    void Finalize() override { m_qt.reset(); }

    std::unique_ptr<TFormPeer> CreateFormPeer(TFormEvents &events) override
    {
        return std::make_unique<FormPeer>(events);
    }
    std::unique_ptr<TPanelPeer> CreatePanelPeer(TControlPeer &parent) override
    {
        return std::make_unique<PanelPeer>(parentWidget(parent));
    }
    std::unique_ptr<TLabelPeer> CreateLabelPeer(TControlPeer &parent) override
    {
        return std::make_unique<LabelPeer>(parentWidget(parent));
    }
    std::unique_ptr<TMemoPeer> CreateMemoPeer(TControlEvents &events, TControlPeer &parent) override
    {
        return std::make_unique<MemoPeer>(events, parentWidget(parent));
    }
    std::unique_ptr<TButtonPeer> CreateButtonPeer(TControlEvents &events, TControlPeer &parent) override
    {
        return std::make_unique<ButtonPeer>(events, parentWidget(parent));
    }
    std::unique_ptr<TSpeedButtonPeer> CreateSpeedButtonPeer(TControlEvents &events, TControlPeer &parent) override
    {
        return std::make_unique<SpeedButtonPeer>(events, parentWidget(parent));
    }
    std::unique_ptr<TTimerPeer> CreateTimer(int milliseconds, TTimerEvents &events) override
    {
        return std::make_unique<TimerPeer>(milliseconds, events);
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

    TFileDialogResult ExecuteOpenDialog(const TFileDialogOptions &options, TFormPeer *owner) override
    {
        QFileDialog dialog(ownerWindow(owner));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // A typed name need not exist: what follows decides what to do with it.
        dialog.setFileMode(QFileDialog::AnyFile);
        prepareDialog(dialog, options);
        return runDialog(dialog);
    }

    TFileDialogResult ExecuteSaveDialog(const TFileDialogOptions &options, TFormPeer *owner) override
    {
        QFileDialog dialog(ownerWindow(owner));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        prepareDialog(dialog, options);
        // A name typed without an extension takes the chosen type's.
        const int first = std::max(1, int(dialog.nameFilters().indexOf(dialog.selectedNameFilter())) + 1);
        dialog.setDefaultSuffix(filterSuffix(options, first));
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &options](const QString &filter) {
            dialog.setDefaultSuffix(filterSuffix(options, int(dialog.nameFilters().indexOf(filter)) + 1));
        });
        return runDialog(dialog);
    }

    void ShowMessageBox(TMessageKind kind, const String &caption, const String &text, TFormPeer *owner) override
    {
        QMessageBox box(kind == TMessageKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                        toQString(caption), toQString(text), QMessageBox::Ok, ownerWindow(owner));
        box.exec();
    }

    std::optional<std::vector<uint8_t>> EncodePng(const TSurface &picture) override
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        if (picture.Empty() || !buffer.open(QIODevice::WriteOnly) || !toQImage(picture).save(&buffer, "PNG"))
            return std::nullopt;
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    TTextRenderer &TextRenderer() override { return m_text; }

    String ApplicationTitle() const override { return fromQString(QCoreApplication::applicationName()); }

    TColor SystemColor(TSystemColor color) const override
    {
        QPalette::ColorRole role = QPalette::Button;
        QPalette::ColorGroup group = QPalette::Active;
        switch (color) {
        case TSystemColor::BtnFace:
            break;
        case TSystemColor::BtnShadow:
            role = QPalette::Dark;
            break;
        case TSystemColor::BtnHighlight:
            role = QPalette::Light;
            break;
        case TSystemColor::WindowText:
            role = QPalette::WindowText;
            break;
        case TSystemColor::GrayText:
            role = QPalette::WindowText;
            group = QPalette::Disabled;
            break;
        }
        return PixelToColor(QApplication::palette().color(group, role).rgb());
    }

private:
    std::unique_ptr<QApplication> m_qt;  // the Qt application Initialize made, if any
    class TextRenderer m_text;
};

} // namespace

QWidget *peerWidget(const TControlPeer *peer)
{
    auto *widgets = dynamic_cast<const QtWidgets *>(peer);
    return widgets ? widgets->widget() : nullptr;
}

QWidget *peerWindow(const TFormPeer *peer)
{
    auto *form = dynamic_cast<const FormPeer *>(peer);
    return form ? form->window() : nullptr;
}

QMenuBar *peerMenuBar(const TFormPeer *peer)
{
    auto *form = dynamic_cast<const FormPeer *>(peer);
    return form ? form->window()->menuBar() : nullptr;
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
