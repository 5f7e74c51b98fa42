// A seeded run of random user actions on the real display, from outside the
// process as a user makes them: typing, deleting and pasting in the box,
// Tab, Clear, the File menu and the picture button with the real dialog
// confirmed on good, damaged and missing saves or cancelled, maximizing and
// restoring. The program must live through all of it and end with File >
// Exit, status 0 and no sanitizer report.
//
// VANTOREL_E2E_SEED and VANTOREL_E2E_ACTIONS choose the run; the defaults
// keep it short enough for every CI run (see the README for longer runs).
#include "desktop.h"

#include <QFile>

#include <gtest/gtest.h>

#include <random>

using e2e::Desktop;
using e2e::Vantorel;

namespace {

int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// The files a user might pick: real saves, and damaged or missing ones.
QStringList makeFiles(const QString &folder)
{
    QFile compressed(e2e::savePath(QStringLiteral("COTM162_C3C122_01.SAV")));
    if (!compressed.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = compressed.readAll();
    const auto write = [&folder](const char *name, const QByteArray &content) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        return path;
    };
    return {e2e::savePath(QStringLiteral("COTM162_C3C122_01.SAV")),
            e2e::savePath(QStringLiteral("COTM163_C3C122_01.SAV")),
            e2e::savePath(QStringLiteral("unc-test.sav")),
            write("truncated.SAV", bytes.left(bytes.size() / 3)),
            write("empty.SAV", {}),
            write("plain-without-history.SAV", QByteArray("CIV3") + QByteArray(4000, 'x')),
            write("not-a-save.SAV", QByteArray("Some notes about my game.\n")),
            folder + QStringLiteral("/missing.SAV")};
}

TEST(RandomActions, EndWithExitAndStatusZero)
{
    const int seed = envInt("VANTOREL_E2E_SEED", 1);
    const int actions = envInt("VANTOREL_E2E_ACTIONS", 200);
    Desktop desktop;
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    const QStringList files = makeFiles(desktop.home());
    ASSERT_FALSE(files.isEmpty());
    Vantorel app(desktop);
    ASSERT_TRUE(app.started()) << app.failure().toStdString();

    std::mt19937 random(seed);
    const auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const auto chooseInDialog = [&] {
        if (pick(4) == 0)
            return app.dialogCancel();
        return app.dialogChoose(files.at(pick(int(files.size()))));
    };
    bool maximized = false;
    QStringList log;
    for (int i = 0; i < actions; ++i) {
        bool done = true;
        switch (pick(12)) {
        case 0:
        case 1:
            log << QStringLiteral("type digit");
            done = app.type(QString::number(pick(10)));
            break;
        case 2:
            log << QStringLiteral("BackSpace");
            done = app.key(QStringLiteral("BackSpace"));
            break;
        case 3:
            log << QStringLiteral("Tab");
            done = app.key(QStringLiteral("Tab"));
            break;
        case 4:
            log << QStringLiteral("click box");
            done = app.clickBox();
            break;
        case 5:
            log << QStringLiteral("Clear");
            done = app.clickClear();
            break;
        case 6:
            log << QStringLiteral("paste");
            done = app.clickBox() && app.paste(QString::number(pick(20000) - 1000));
            break;
        case 7:
            log << QStringLiteral("File > Open");
            done = app.menuOpen() && chooseInDialog();
            break;
        case 8:
            log << QStringLiteral("picture button");
            done = app.clickOpenButton() && chooseInDialog();
            break;
        case 9:
            log << (maximized ? QStringLiteral("restore") : QStringLiteral("maximize"));
            done = maximized ? app.restore() : app.maximize();
            maximized = !maximized;
            break;
        case 10:
            log << QStringLiteral("Return in the box");
            done = app.clickBox() && app.key(QStringLiteral("Return"));
            break;
        default:
            log << QStringLiteral("space");
            done = app.key(QStringLiteral("space"));
            break;
        }
        ASSERT_TRUE(done && app.running())
            << "seed " << seed << ", action " << i << " (" << log.join(QStringLiteral(", ")).toStdString()
            << "): " << app.failure().toStdString() << "\n"
            << app.standardError().toStdString();
    }

    ASSERT_TRUE(app.menuExit()) << app.failure().toStdString();
    EXPECT_TRUE(e2e::endsWithZero(app, 60000)) << "seed " << seed;
}

} // namespace
