// A drag source for the real-display tests, standing in for a file manager:
// xdotool can press, move and release the mouse, but it cannot start a
// drag. This small window does: when the left button goes down on it, it
// drags the files named on its command line as file URLs (text/uri-list,
// offered for a copy), and the X server's drag-and-drop protocol (XDND)
// carries them to whatever window the button is released over.
//
// Usage: xdnd_drag FILE...
// It shows a window titled "xdnd_drag", waits for one press, prints what
// the target did ("copy", "move", "link" or "ignore") and, two seconds
// later, exits with 0 when the target took the files, 1 when it refused
// them, 2 on wrong usage.
#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DragSource : public QWidget {
public:
    explicit DragSource(const QList<QUrl> &files) : m_files(files)
    {
        setWindowTitle(QStringLiteral("xdnd_drag"));
        setFixedSize(120, 120);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || m_dragged)
            return;
        m_dragged = true;
        auto *data = new QMimeData;
        data->setUrls(m_files);
        // On the heap, for Qt to delete once the target is done with it: a
        // target may ask for the files after the drop.
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        // A file manager offers a copy unless told otherwise.
        const Qt::DropAction action = drag->exec(Qt::CopyAction, Qt::CopyAction);
        const char *name = "ignore";
        if (action == Qt::CopyAction)
            name = "copy";
        else if (action == Qt::MoveAction)
            name = "move";
        else if (action == Qt::LinkAction)
            name = "link";
        std::printf("%s\n", name);
        std::fflush(stdout);
        // The drag is over for us once the target has the drop, but a
        // target may ask for the files only then (Qt's do): stay and give
        // them for a while, as a file manager that stays open does.
        const int status = action == Qt::IgnoreAction ? 1 : 0;
        QTimer::singleShot(2000, [status] { QApplication::exit(status); });
    }

private:
    QList<QUrl> m_files;
    bool m_dragged = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: xdnd_drag FILE...\n");
        return 2;
    }
    QList<QUrl> files;
    for (const QString &argument : arguments)
        files << QUrl::fromLocalFile(QFileInfo(argument).absoluteFilePath());
    DragSource source(files);
    source.show();
    return QApplication::exec();
}
