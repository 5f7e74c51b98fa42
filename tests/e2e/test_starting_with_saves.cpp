// vantorel started with saves on its command line, on a real display: the
// window shows what vantorel-cli render draws for the same saves (both choose
// the scale that fits them), a save that cannot be read is named on stderr
// while the window opens, and --help, --version and a wrong option end the
// program before any window with the status they promise. Where nothing is
// wrong, nothing is written to stderr, even without XDG_RUNTIME_DIR.
#include "desktop.h"

#include <gtest/gtest.h>

using e2e::Desktop;
using e2e::Vantorel;

namespace {

using e2e::save;

struct StartCase {
    const char *name;
    QStringList arguments;        // for vantorel
    QStringList renderArguments;  // the same for vantorel-cli render
};

const StartCase Cases[] = {
    // Both compressed saves drawn over each other at the scale that fits
    // them: 2000.
    {"TwoSavesAtTheScaleThatFits",
     {save("COTM162_C3C122_01.SAV"), save("COTM163_C3C122_01.SAV")},
     {save("COTM162_C3C122_01.SAV"), save("COTM163_C3C122_01.SAV")}},
    {"MaxAfterTheSave",
     {save("COTM162_C3C122_01.SAV"), QStringLiteral("--max"), QStringLiteral("3000")},
     {QStringLiteral("--max"), QStringLiteral("3000"), save("COTM162_C3C122_01.SAV")}},
    // The plain save repaints the window before the compressed one is drawn
    // over it.
    {"PlainThenCompressed",
     {save("unc-test.sav"), save("COTM163_C3C122_01.SAV")},
     {save("unc-test.sav"), save("COTM163_C3C122_01.SAV")}},
};

class CommandLine : public ::testing::TestWithParam<int> {};

TEST_P(CommandLine, TheWindowMatchesTheRender)
{
    const StartCase &c = Cases[GetParam()];
    Desktop desktop;
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    Vantorel app(desktop, c.arguments);
    ASSERT_TRUE(app.started()) << app.failure().toStdString();
    EXPECT_TRUE(e2e::showsPicture(app, e2e::render(app.clientSize(), c.renderArguments), e2e::cursorMask(),
                                  QString::fromLatin1(c.name)));
    ASSERT_TRUE(app.menuExit()) << app.failure().toStdString();
    EXPECT_TRUE(e2e::endsWithZero(app));
    EXPECT_FALSE(app.standardError().contains("vantorel:")) << app.standardError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(RealDisplay, CommandLine, ::testing::Range(0, int(std::size(Cases))),
                         [](const auto &info) { return std::string(Cases[info.param].name); });

TEST(CommandLineErrors, AnUnreadableSaveIsNamedAndTheWindowStillOpens)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    const QString missing = desktop.home() + QStringLiteral("/missing.SAV");
    Vantorel app(desktop, {missing, save("COTM162_C3C122_01.SAV")});
    ASSERT_TRUE(app.started()) << app.failure().toStdString();
    ASSERT_TRUE(app.menuExit()) << app.failure().toStdString();
    EXPECT_TRUE(e2e::endsWithZero(app));
    EXPECT_TRUE(app.standardError().contains(
        QStringLiteral("vantorel: %1: cannot be read: No such file or directory\n").arg(missing).toLocal8Bit()))
        << app.standardError().toStdString();
}

TEST(CommandLineErrors, HelpVersionAndAWrongOptionEndBeforeAnyWindow)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    struct Case {
        QStringList arguments;
        int exitCode;
        const char *out;  // what stdout begins with
        const char *err;  // what stderr holds
    } cases[] = {
        {{QStringLiteral("--help")}, 0, "Usage: vantorel [--max N] [--civ N|NAME] [--histograph SAVE [--met]] [SAVE...]\n       vantorel [--max N] --follow [FOLDER]\n", ""},
        {{QStringLiteral("--version")}, 0, "vantorel ", ""},
        // Qt takes its own options first; ours are read from what is left.
        {{QStringLiteral("-style"), QStringLiteral("Fusion"), QStringLiteral("--bogus")}, 2, "",
         "vantorel: Unknown option 'bogus'.\nUsage: vantorel [--max N] [--civ N|NAME] [--histograph SAVE [--met]] [SAVE...]\n       vantorel [--max N] --follow [FOLDER]\n"},
    };
    for (const Case &c : cases) {
        QProcess process;
        process.setProcessEnvironment(desktop.programEnvironment());
        process.start(QStringLiteral(VANTOREL_BIN), c.arguments);
        ASSERT_TRUE(process.waitForFinished(30000)) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.exitCode) << c.arguments.join(' ').toStdString();
        const QByteArray out = process.readAllStandardOutput();
        EXPECT_TRUE(out.startsWith(c.out)) << out.toStdString();
        EXPECT_EQ(QString::fromLocal8Bit(process.readAllStandardError()), QString::fromLatin1(c.err));
    }
}

// Under sudo, over ssh and on some desktops XDG_RUNTIME_DIR is unset, and
// Qt says so on stderr at every start. The window keeps that line to
// itself, and only that one: a save it cannot read is still named, and a
// message of Qt's that reports a real fault still comes through.
TEST(QuietWindow, WithoutARuntimeFolderStderrHoldsOnlyWhatIsWrong)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    desktop.removeVariable(QStringLiteral("XDG_RUNTIME_DIR"));
    const QString missing = desktop.home() + QStringLiteral("/missing.SAV");
    struct Case {
        const char *name;
        QStringList arguments;
        QString err;  // all of stderr, or with `contains`, a part of it
        bool contains;
    } cases[] = {
        {"nothing wrong", {}, QString(), false},
        {"saves that are good", {save("COTM162_C3C122_01.SAV"), save("unc-test.sav")}, QString(), false},
        {"a save it cannot read",
         {missing},
         QStringLiteral("vantorel: %1: cannot be read: No such file or directory\n").arg(missing),
         false},
        {"a style Qt does not have", {QStringLiteral("-style"), QStringLiteral("NoSuchStyle")},
         QStringLiteral("invalid style override 'NoSuchStyle'"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Vantorel app(desktop, c.arguments);
        ASSERT_TRUE(app.started()) << app.failure().toStdString();
        ASSERT_TRUE(app.menuExit()) << app.failure().toStdString();
        EXPECT_TRUE(e2e::endsWithZero(app));
        const QString err = QString::fromLocal8Bit(app.standardError());
        if (c.contains) {
            EXPECT_TRUE(err.contains(c.err)) << err.toStdString();
            EXPECT_FALSE(err.contains(QStringLiteral("XDG_RUNTIME_DIR"))) << err.toStdString();
        } else {
            EXPECT_EQ(err.toStdString(), c.err.toStdString());
        }
    }
}

} // namespace
