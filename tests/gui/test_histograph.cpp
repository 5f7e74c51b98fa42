// The Histograph as a player meets it, offscreen: View > Histograph for the
// save charted last, one window however often it is asked for, the picture
// equal to vantorel-cli render --histograph, the cursor and its read-out
// under the mouse and the keys, the legend hiding and showing, the
// measures, the files it saves; and the main chart's tooltip.
#include "support/window_fixture.h"

#include "formhistograph/formhistograph.h"

#include "core/history_writer.h"
#include "core/histseries.h"
#include "core/scorehistory.h"
#include "core/savefile.h"

#include "vcl/qt/qtpeers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <variant>

// Exercises the Histograph window and the main chart's tooltip by driving the real forms offscreen
// through the WindowTest fixture: a save is opened with OpenSaveFile, the Histograph menu item is
// clicked, and Qt mouse and key events are sent to the window's widgets. The probe reaches the
// window's private scene, so tests can read its lines, legend, turn axis and plot bounds. Pictures
// are checked pixel for pixel against what vantorel-cli render --histograph writes when run as a
// child process. The save dialog is answered through TSaveDialog::ExecuteHook, and TearDown clears
// that hook and deletes the window.
struct FormHistographProbe {
    static const histscene::Scene &Scene(TFormHistograph &form) { return form.m_scene; }
};

namespace {

// Paths are built at compile time from the VANTOREL_TEST_DATA macro; RenderCase keeps pointers to
// these, so they must outlive the instantiated parameters, which namespace-scope constants do.
const std::string SavesDir = VANTOREL_TEST_DATA "/saves/";
const std::string Cotm162 = SavesDir + "COTM162_C3C122_01.SAV";
const std::string Cotm163 = SavesDir + "COTM163_C3C122_01.SAV";
const std::string SpaceRace = SavesDir + "space-race-victory.SAV";

// histograph() and scene() dereference the global FormHistograph, so they are valid only after
// open() or CreateForm has made the window.
class Histograph : public WindowTest {
protected:
    void TearDown() override
    {
        // The hook is cleared first, so a later test's dialog is never answered by a lambda that
        // captured this test's locals by reference.
        vcl::TSaveDialog::ExecuteHook = nullptr;
        // Deleting a null pointer is a no-op, so tests that never opened the window pass through
        // here too; the next expectation requires the form's destruction to reset the global
        // pointer.
        delete FormHistograph;
        EXPECT_EQ(FormHistograph, nullptr);
        WindowTest::TearDown();
    }
    TFormHistograph &histograph() { return *FormHistograph; }
    const histscene::Scene &scene() { return FormHistographProbe::Scene(histograph()); }
    // Opens the Histograph of the save, as View > Histograph after Open does.
    void open(const std::string &save)
    {
        // Each step settles so its queued work runs before the next one; clicking the menu item
        // before the save is charted would find it disabled or showing the previous save.
        form().OpenSaveFile(save);
        settle();
        form().Histograph1->Click();
        settle();
        // An ASSERT inside a helper returns only from the helper; the calling test carries on, and
        // histograph() would then dereference null.
        ASSERT_NE(FormHistograph, nullptr);
    }
    void mouse(QEvent::Type type, int x, int y)
    {
        QWidget *client = vcl::qt::widgetOf(histograph());
        // The buttons follow Qt's convention: a move has no causing button and none held; a press
        // is caused by the left button and holds it; any other type (a release) is caused by the
        // left button and leaves none held. The global position is mapped from the same local
        // point so both agree.
        QMouseEvent event(type, QPointF(x, y), client->mapToGlobal(QPointF(x, y)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(client, &event);
    }
    // Keys go to the top-level window rather than the plot widget, the way a focused window
    // receives them.
    void key(Qt::Key key) { QTest::keyClick(vcl::qt::windowOf(histograph()), key); }
    // The read-out's lines as the overlay draws them, top to bottom.
    std::vector<std::string> readOut()
    {
        std::vector<std::string> lines;
        // The overlay is rebuilt with the window's own TextExtent measurer, so the lines laid out
        // here are the ones the window draws; only Text primitives are kept, in order, dropping
        // the box and the cursor line.
        const auto overlay = histscene::overlayOf(scene(), histograph().State().cursor, [&](std::string_view text) {
            const vcl::TSize size = histograph().Canvas->TextExtent(std::string(text));
            return histscene::TextSize{size.cx, size.cy};
        });
        for (const histscene::Primitive &primitive : overlay)
            if (const auto *text = std::get_if<histscene::Text>(&primitive))
                lines.push_back(text->text);
        return lines;
    }
    // vantorel-cli render --histograph with these arguments, to a file here.
    QImage render(const QStringList &arguments, const QString &output)
    {
        QProcess process;
        // Arguments come after the output so each caller appends its options and then the save
        // path last.
        process.start(QStringLiteral(VANTOREL_CLI), QStringList{"render", "--histograph", "-o", output} + arguments);
        EXPECT_TRUE(process.waitForFinished(120000));
        // EXPECT rather than ASSERT lets the helper still return an image; a failed run yields an
        // image that fails the caller's comparison, with the tool's stderr printed here.
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        // Converting to RGB32 gives the file a fixed format for the == comparisons against window
        // and saved images.
        return QImage(output).convertToFormat(QImage::Format_RGB32);
    }
    // Every temporary file lives in m_home; the write-failure test lists that folder to prove
    // nothing was left behind.
    QString temp(const char *name) { return m_home.filePath(QString::fromLatin1(name)); }
};

// ---------------------------------------------------------------------------
// Opening it

TEST_F(Histograph, ViewOpensItForTheSaveChartedLastAndNeverTwice)
{
    EXPECT_FALSE(form().Histograph1->Enabled());  // nothing charted yet
    open(Cotm162);
    EXPECT_TRUE(form().Histograph1->Enabled());
    // Kept to prove later that the menu reuses this window instead of creating a second one.
    TFormHistograph *first = FormHistograph;
    EXPECT_TRUE(histograph().Visible());
    EXPECT_EQ(histograph().Caption(), "Histograph - COTM162_C3C122_01.SAV");
    EXPECT_EQ(histograph().Model().civs.size(), 9u);

    // Another save, and the menu again: the same window shows it.
    open(Cotm163);
    EXPECT_EQ(FormHistograph, first);
    EXPECT_EQ(histograph().Caption(), "Histograph - COTM163_C3C122_01.SAV");
    int windows = 0;
    // dynamic_cast yields null for every other component, so each bool adds 0 or 1 and the count
    // is the number of Histograph windows the application owns.
    for (vcl::TComponent *component : vcl::Application->Components())
        windows += dynamic_cast<TFormHistograph *>(component) != nullptr;
    EXPECT_EQ(windows, 1);

    // Closed, and asked for again, it comes back.
    histograph().Close1->Click();
    settle();
    EXPECT_FALSE(histograph().Visible());
    form().Histograph1->Click();
    settle();
    EXPECT_EQ(FormHistograph, first);
    EXPECT_TRUE(histograph().Visible());
}

TEST_F(Histograph, ASaveThatCannotBeChartedLeavesTheItemAsItWas)
{
    // A missing file cannot be charted, so the item keeps the disabled state it starts with.
    form().OpenSaveFile(m_home.filePath(QStringLiteral("no such.SAV")).toStdString());
    settle();
    EXPECT_FALSE(form().Histograph1->Enabled());
}

// ---------------------------------------------------------------------------
// What it draws

struct RenderCase {
    const char *name;
    // Points at one of the namespace-level paths, which live for the whole run.
    const std::string *save;
    QStringList arguments;  // for render
    // The measure and share flag must agree with the render arguments; nothing derives one from
    // the other, so a mismatched case fails only by pixels.
    histseries::Measure measure;
    bool share;
    std::vector<int32_t> hidden = {};       // legend entries clicked
    std::optional<int32_t> cursor = {};     // the turn the mouse or the keys put the cursor at
};

// Reuses Histograph's helpers and TearDown, so each parameter gets a fresh window and a cleared
// dialog hook.
class HistographRender : public Histograph, public ::testing::WithParamInterface<RenderCase> {};

TEST_P(HistographRender, TheWindowIsWhatRenderDraws)
{
    const RenderCase &c = GetParam();
    open(*c.save);
    // 800x500 must match the --size passed to render below; changing one alone makes every
    // comparison fail.
    histograph().SetClientSize(800, 500);
    // ChooseMeasure returns false for a measure the save lacks, which would leave the score shown
    // and compare the wrong picture.
    ASSERT_TRUE(histograph().ChooseMeasure(c.measure));
    histograph().SetShare(c.share);
    settle();
    // Hiding is a toggle per civilization; the TwoHidden case passes 1,3 here and 3,1 to render to
    // show that order does not matter.
    for (int32_t civ : c.hidden)
        histograph().ToggleCiv(civ);
    settle();
    // The cursor comes last, drawn over the painted picture as a mouse move
    // draws it.
    histograph().SetCursor(c.cursor);
    settle();
    const QImage window = vcl::qt::toQImage(histograph().ClientImage());
    const QImage rendered = render(QStringList{"--size", "800x500"} + c.arguments
                                       + QStringList{QString::fromStdString(*c.save)},
                                   temp("render.png"));
    ASSERT_EQ(rendered.size(), QSize(800, 500));
    EXPECT_TRUE(window == rendered) << c.name;
    // For example, CursorAtTheFirstTurn passes --cursor 0 and SetCursor(0), compares the window,
    // and stops here.
    if (c.cursor)
        return;  // the picture it saves has no cursor

    // The picture it saves is the same.
    vcl::TSaveDialog::ExecuteHook = [&](vcl::TSaveDialog &dialog) {
        // Filter 1 with a .png name gives a PNG, which is compared to the rendered file in the
        // same RGB32 format.
        dialog.FilterIndex = 1;
        return temp("saved.png").toStdString();
    };
    histograph().SavePicture->Click();
    EXPECT_TRUE(QImage(temp("saved.png")).convertToFormat(QImage::Format_RGB32) == rendered) << c.name;
}

// Each instance is named after its case's name field, so names must stay unique and made of
// letters, digits and underscores as googletest requires.
INSTANTIATE_TEST_SUITE_P(
    EachMeasure, HistographRender,
    ::testing::Values(RenderCase{"Score", &Cotm162, {}, histseries::Measure::Score, false},
                      RenderCase{"GameScore", &Cotm163, {"--measure", "game-score"}, histseries::Measure::GameScore, false},
                      RenderCase{"PowerShare", &SpaceRace, {"--measure", "power", "--share"}, histseries::Measure::Power, true},
                      RenderCase{"Culture", &Cotm162, {"--measure", "culture"}, histseries::Measure::Culture, false},
                      // Japan and civilization 3 hidden, in either order.
                      RenderCase{"TwoHidden", &Cotm163, {"--hide", "3,1"}, histseries::Measure::Score, false, {1, 3}},
                      RenderCase{"CursorAtTheFirstTurn", &Cotm162, {"--cursor", "0"}, histseries::Measure::Score,
                                 false, {}, 0},
                      RenderCase{"CursorOverAShare", &SpaceRace, {"--measure", "power", "--share", "--cursor", "200"},
                                 histseries::Measure::Power, true, {}, 200}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Histograph, VictoryPointsOnlyWhereTheSaveKeepsThem)
{
    open(Cotm162);
    // Cotm162 keeps no victory points, so the item is disabled and a request for that measure is
    // refused, leaving the score checked.
    EXPECT_FALSE(histograph().MeasureVictoryPoints->Enabled());
    EXPECT_FALSE(histograph().ChooseMeasure(histseries::Measure::VictoryPoints));
    EXPECT_TRUE(histograph().MeasureScore->Checked());

    // A game with victory points.
    HistoryWriter writer;
    // A synthetic save built by HistoryWriter; victoryPoints(civ, turn) gives the value it writes,
    // so the expected line can be computed rather than copied.
    writer.raw("CIV3").hist(3).arrays(5).turns(3, 0, 3);
    const std::vector<uint8_t> bytes = writer.done();
    QFile file(temp("points.SAV"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
    file.close();
    // ShowSave returns an empty string on success and a message otherwise, as the no-history test
    // shows.
    EXPECT_EQ(histograph().ShowSave(temp("points.SAV").toStdString()), "");
    EXPECT_TRUE(histograph().MeasureVictoryPoints->Enabled());
    histograph().MeasureVictoryPoints->Click();
    settle();
    EXPECT_TRUE(histograph().MeasureVictoryPoints->Checked());
    EXPECT_FALSE(histograph().MeasureScore->Checked());
    EXPECT_EQ(histograph().State().choice.measure, histseries::Measure::VictoryPoints);
    // Civilization 2's line holds its victory points, turn by turn.
    for (const histscene::Polyline *line : scene().lines()) {
        // Only civilization 2's line is checked, against its values for the three turns written.
        if (line->civ != 2)
            continue;
        EXPECT_EQ(line->values, (std::vector<double>{double(HistoryWriter::victoryPoints(2, 0)),
                                                         double(HistoryWriter::victoryPoints(2, 1)),
                                                         double(HistoryWriter::victoryPoints(2, 2))}));
    }

    // Back to a save without them, the measure falls back to the score.
    EXPECT_EQ(histograph().ShowSave(Cotm162), "");
    EXPECT_TRUE(histograph().MeasureScore->Checked());
}

TEST_F(Histograph, ASaveWithoutATurnSaysSoInThePlot)
{
    HistoryWriter writer;
    // A history with no turns, so there is nothing to plot.
    writer.raw("CIV3").hist(0);
    const std::vector<uint8_t> bytes = writer.done();
    QFile file(temp("start.SAV"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
    file.close();
    // The window is made directly and the save shown with ShowSave, bypassing the main form's
    // menu.
    vcl::Application->CreateForm(FormHistograph);
    EXPECT_EQ(histograph().ShowSave(temp("start.SAV").toStdString()), histseries::NoHistoryText);
    histograph().Show();
    settle();
    // The scene is flagged empty, and its base layer carries the same message that ShowSave
    // returned.
    EXPECT_TRUE(scene().empty);
    bool said = false;
    for (const histscene::Primitive &primitive : scene().base)
        if (const auto *text = std::get_if<histscene::Text>(&primitive))
            said = said || text->text == histseries::NoHistoryText;
    EXPECT_TRUE(said);

    QProcess process;
    process.start(QStringLiteral(VANTOREL_CLI), {"render", "--histograph", "-o", temp("none.png"), temp("start.SAV")});
    ASSERT_TRUE(process.waitForFinished(120000));
    // The command line refuses the same save with exit code 1, the message on stderr, and no
    // output file.
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(process.readAllStandardError().toStdString(),
              "vantorel-cli: " + temp("start.SAV").toStdString() + ": This save has no history yet.\n");
    EXPECT_FALSE(QFile::exists(temp("none.png")));
}

TEST_F(Histograph, RenderRefusesWhatTheHistoryLacksAndACursorInAnSvg)
{
    const QString save = QString::fromStdString(Cotm162);
    struct Case {
        const char *name;
        QStringList arguments;
        std::string error;
    } cases[] = {
        {"a civilization past the last", {"--hide", "1,99"}, ": --hide: civilization 99 does not appear in the score history\n"},
        {"a word for a civilization", {"--hide", "Rome"}, ": --hide: civilization Rome does not appear in the score history\n"},
        {"a turn before the first", {"--cursor", "-1"}, ": --cursor: turn -1 is not in the score history\n"},
        {"a turn past the last", {"--cursor", "100000"}, ": --cursor: turn 100000 is not in the score history\n"},
    };
    for (const Case &c : cases) {
        QProcess process;
        // All cases write to the same refused.png, so a file left by any case fails that case and
        // every later one.
        process.start(QStringLiteral(VANTOREL_CLI),
                      QStringList{"render", "--histograph", "-o", temp("refused.png")} + c.arguments + QStringList{save});
        ASSERT_TRUE(process.waitForFinished(120000));
        EXPECT_EQ(process.exitCode(), 1) << c.name;
        EXPECT_EQ(process.readAllStandardError().toStdString(), "vantorel-cli: " + Cotm162 + c.error) << c.name;
        EXPECT_FALSE(QFile::exists(temp("refused.png"))) << c.name;
    }

    // The SVG is the data alone: a cursor there is a slip of the command.
    QProcess process;
    process.start(QStringLiteral(VANTOREL_CLI),
                  {"render", "--histograph", "--cursor", "3", "-o", temp("cursor.svg"), save});
    ASSERT_TRUE(process.waitForFinished(120000));
    // A cursor with an .svg output is a usage error: exit code 2 rather than the data error's 1,
    // and still no file written.
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_EQ(process.readAllStandardError().toStdString(), "vantorel-cli: --cursor draws on a PNG alone\n");
    EXPECT_FALSE(QFile::exists(temp("cursor.svg")));
}

// ---------------------------------------------------------------------------
// The cursor, the keys and the legend

TEST_F(Histograph, TheMouseOverThePlotReadsTheTurnHighestFirst)
{
    open(Cotm163);
    const histscene::Scene &plot = scene();
    const int32_t turn = 141;
    // The turn's exact x is rounded to the nearest pixel column by adding 0.5 before truncating;
    // the y is the middle of the plot.
    const int x = int(plot.turns.x(turn) + 0.5);
    const vcl::TSurface before = histograph().Surface();
    mouse(QEvent::MouseMove, x, (plot.plot.top + plot.plot.bottom) / 2);
    ASSERT_EQ(histograph().State().cursor, std::optional<int32_t>(turn));

    // The values are the save's own, as history --all gives them.
    const save::SaveImage image = save::openSaveImage(Cotm163);
    // The values come from the save's own score section, read independently of the window, with
    // entries indexed by turn.
    const auto section = history::readScoreSection(image.bytes.data(), image.bytes.size());
    ASSERT_TRUE(section);
    const history::Entry &entry = section->entries.at(size_t(turn));
    const std::vector<std::string> lines = readOut();
    ASSERT_EQ(lines.size(), entry.civs.size() + 1);
    EXPECT_EQ(lines.front(), "260 AD, turn 141");
    int32_t previous = INT32_MAX;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        // The value is parsed after the last ": ", so a name that itself contains ": " still
        // splits right; each line must be non-increasing against the one above it.
        const int32_t value = std::stoi(line.substr(line.rfind(": ") + 2));
        EXPECT_LE(value, previous) << line;  // highest first
        previous = value;
        bool found = false;
        for (const history::CivRecord &civ : entry.civs) {
            const histseries::Civ *named = histograph().Model().find(civ.id);
            // A line matches when some civilization of that turn has exactly this name and score;
            // ids the model cannot name never match.
            found = found || (named && line == named->name + ": " + std::to_string(civ.score));
        }
        EXPECT_TRUE(found) << line;
    }
    EXPECT_EQ(lines[1], "Japan: 1223");

    // Only the cursor and its read-out were drawn: the rest of the picture
    // is as it was.
    vcl::TRect box;
    // The read-out's box is the overlay's FillRect; if there were several, the last one would win
    // as the loop overwrites it.
    for (const histscene::Primitive &primitive : histscene::overlayOf(plot, turn, [&](std::string_view text) {
             const vcl::TSize size = histograph().Canvas->TextExtent(std::string(text));
             return histscene::TextSize{size.cx, size.cy};
         }))
        if (const auto *fill = std::get_if<histscene::FillRect>(&primitive))
            box = vcl::TRect{fill->rect.left, fill->rect.top, fill->rect.width(), fill->rect.height()};
    ASSERT_FALSE(box.Empty());
    const vcl::TSurface after = histograph().Surface();
    int changed = 0, outsideTheOverlay = 0;
    // The cursor is a one-pixel column at x spanning the plot's height; every changed pixel must
    // lie in it or in the read-out box.
    const vcl::TRect column{x, plot.plot.top, 1, plot.plot.height()};
    for (int y = 0; y < after.Height(); ++y)
        for (int px = 0; px < after.Width(); ++px)
            if (after.Pixel(px, y) != before.Pixel(px, y)) {
                ++changed;
                if (!column.Contains({px, y}) && !box.Contains({px, y}))
                    ++outsideTheOverlay;
            }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(outsideTheOverlay, 0);

    // Leaving the plot takes the cursor away, and the picture is whole again.
    mouse(QEvent::MouseMove, 2, 2);
    EXPECT_EQ(histograph().State().cursor, std::nullopt);
    EXPECT_TRUE(histograph().Surface() == before);
    mouse(QEvent::MouseMove, x, (plot.plot.top + plot.plot.bottom) / 2);
    // A Leave event alone must do the same, for a mouse that leaves the widget without a move
    // outside the plot.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(vcl::qt::widgetOf(histograph()), &leave);
    EXPECT_EQ(histograph().State().cursor, std::nullopt);
    EXPECT_TRUE(histograph().Surface() == before);
}

TEST_F(Histograph, TheKeysMoveTheCursorTurnByTurn)
{
    open(Cotm162);
    // Traced: Left from no cursor goes to the last turn, Right at the last stays there, Home goes
    // to 0, Left at 0 stays at 0, then Right 1 and End the last.
    const int32_t last = scene().turns.last;
    struct Step {
        Qt::Key key;
        int32_t turn;
    } steps[] = {
        {Qt::Key_Left, last},      // from none, the newest turn
        {Qt::Key_Left, last - 1},  {Qt::Key_Right, last},  {Qt::Key_Right, last},  // not past the end
        {Qt::Key_Home, 0},         {Qt::Key_Left, 0},      {Qt::Key_Right, 1},     {Qt::Key_End, last},
    };
    for (const Step &step : steps) {
        key(step.key);
        EXPECT_EQ(histograph().State().cursor, std::optional<int32_t>(step.turn)) << step.key;
    }
}

TEST_F(Histograph, ClickingALegendEntryHidesAndShowsItsLine)
{
    open(Cotm163);
    // Japan's line rises far above the others: hidden, the scale refits.
    const histscene::LegendEntry japan = scene().legend.front();
    ASSERT_EQ(histograph().Model().find(japan.civ)->name, "Japan");
    const double scale = scene().transform.scaleY;
    const size_t lines = scene().lines().size();
    // One press at the centre of the entry's rect toggles it; no release is sent, so the toggle
    // happens on press.
    mouse(QEvent::MouseButtonPress, (japan.rect.left + japan.rect.right) / 2, (japan.rect.top + japan.rect.bottom) / 2);
    settle();
    EXPECT_EQ(histograph().State().choice.hidden, std::set<int32_t>{japan.civ});
    EXPECT_EQ(scene().lines().size(), lines - 1);
    for (const histscene::Polyline *line : scene().lines())
        EXPECT_NE(line->civ, japan.civ);
    EXPECT_LT(scene().transform.scaleY, scale);  // more pixels a point: the scale is lower
    // Still in the legend, to be clicked back.
    EXPECT_EQ(scene().legend.front().civ, japan.civ);
    mouse(QEvent::MouseButtonPress, (japan.rect.left + japan.rect.right) / 2, (japan.rect.top + japan.rect.bottom) / 2);
    settle();
    EXPECT_TRUE(histograph().State().choice.hidden.empty());
    EXPECT_EQ(scene().lines().size(), lines);
}

// ---------------------------------------------------------------------------
// Files

TEST_F(Histograph, PictureAndTableAreWhatItShows)
{
    open(Cotm162);
    histograph().MeasurePower->Click();
    settle();
    vcl::TSaveDialog::ExecuteHook = [&](vcl::TSaveDialog &dialog) {
        // Filter 2 is chosen and the name has no ending, so the filter alone decides the format;
        // the file must equal SvgText byte for byte.
        dialog.FilterIndex = 2;  // SVG, for a name without an ending of its own
        return temp("picture").toStdString();
    };
    histograph().SavePicture->Click();
    QFile svg(temp("picture"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    EXPECT_EQ(svg.readAll().toStdString(), histograph().SvgText());

    vcl::TSaveDialog::ExecuteHook = [&](vcl::TSaveDialog &) { return temp("table.csv").toStdString(); };
    histograph().SaveTable->Click();
    QFile csv(temp("table.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray table = csv.readAll();
    // The table starts with this header and then matches CsvText exactly; no message box may
    // appear on either save.
    EXPECT_TRUE(table.startsWith("turn,year,civ,name,value\n"));
    EXPECT_EQ(table.toStdString(), histograph().CsvText());
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(Histograph, AFileThatCannotBeWrittenIsLeftAsItWasAndSaidSo)
{
    open(Cotm162);
    // A folder of that name: nothing written, and the player is told.
    QDir(m_home.path()).mkdir(QStringLiteral("taken.csv"));
    vcl::TSaveDialog::ExecuteHook = [&](vcl::TSaveDialog &) { return temp("taken.csv").toStdString(); };
    histograph().SaveTable->Click();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_NE(m_boxes.front().text.find("taken.csv cannot be written"), std::string::npos) << m_boxes.front().text;
    EXPECT_TRUE(QFileInfo(temp("taken.csv")).isDir());
    // No file of any kind, hidden ones included, is left in m_home: a failed write leaves nothing
    // half written.
    EXPECT_EQ(QDir(m_home.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    m_boxes.clear();

    // Cancelled: nothing at all.
    vcl::TSaveDialog::ExecuteHook = [](vcl::TSaveDialog &) { return vcl::String(); };
    histograph().SavePicture->Click();
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(QDir(m_home.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

// ---------------------------------------------------------------------------
// The main chart's tooltip

TEST_F(Histograph, TheMainChartsTooltipNamesTheCurveUnderTheMouse)
{
    form().SetMaxScoreText("6000");
    settle();
    // Two compressed saves, the second drawn over the first.
    form().OpenSaveFile(Cotm162);
    settle();
    form().OpenSaveFile(Cotm163);
    // The vertex for an entry is recomputed from the save over the drawable area (client size
    // minus margins) at maximum 6000; points are indexed from 0 while entries count from 1, so
    // entry 200 is point 199.
    const auto vertex = [&](int entry, const std::string &save) {
        chart::ScoreTable table{};
        const save::SaveImage image = save::openSaveImage(save);
        history::fillScoreTable(*history::readScoreSection(image.bytes.data(), image.bytes.size()), table);
        return chart::curvePoints(table, form().ClientWidth() - chart::WidthMargin,
                                  form().ClientHeight() - chart::HeightMargin, 6000)
            .at(size_t(entry - 1));
    };
    const chart::Point on162 = vertex(200, Cotm162);
    const chart::Point on163 = vertex(200, Cotm163);
    // The two curves are more than 12 pixels apart at entry 200, so the hint at one vertex can
    // name only its own save.
    ASSERT_GT(std::abs(on162.y - on163.y), 12);
    EXPECT_EQ(form().CurveHintAt(on163.x, on163.y).substr(0, 22), "COTM163_C3C122_01.SAV\n");

    // 3 pixels from the first save's curve is on it; farther is not. The
    // points away from it, straight down, until one lies past 3 pixels.
    const auto distance = [&](double x, double y) {
        chart::ScoreTable table{};
        const save::SaveImage image = save::openSaveImage(Cotm162);
        history::fillScoreTable(*history::readScoreSection(image.bytes.data(), image.bytes.size()), table);
        const std::vector<chart::Point> points = chart::curvePoints(
            table, form().ClientWidth() - chart::WidthMargin, form().ClientHeight() - chart::HeightMargin, 6000);
        double best = 1e9;
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const double dx = points[i + 1].x - points[i].x, dy = points[i + 1].y - points[i].y;
            const double length = dx * dx + dy * dy;
            // The projection of the point onto each segment is clamped to the segment's ends; a
            // zero-length segment uses its start.
            const double t = length > 0 ? std::clamp(((x - points[i].x) * dx + (y - points[i].y) * dy) / length, 0.0, 1.0) : 0;
            best = std::min(best, std::hypot(points[i].x + t * dx - x, points[i].y + t * dy - y));
        }
        return best;
    };
    const int down = on163.y > on162.y ? -1 : 1;  // away from the other save's curve
    int y = on162.y;
    // Walks one pixel at a time while the next one is still within 3 pixels; for example with the
    // curve at y = 300 running flat and down = 1, 301 to 303 are within and 304 is not, so y ends
    // at 303.
    while (distance(on162.x, y + down) <= 3.0)
        y += down;
    EXPECT_EQ(form().CurveHintAt(on162.x, y).substr(0, 22), "COTM162_C3C122_01.SAV\n") << y;
    EXPECT_EQ(form().CurveHintAt(on162.x, y + down), "") << y + down;

    // The entry under the mouse (a pixel holds one or two of them), its
    // year, and the score and running mean the table has there.
    const std::string hint = form().CurveHintAt(on163.x, on163.y);
    const int entry = std::stoi(hint.substr(hint.find("Entry ") + 6));
    EXPECT_NEAR(entry, 200, 1) << hint;
    const save::SaveImage image = save::openSaveImage(Cotm163);
    const auto section = history::readScoreSection(image.bytes.data(), image.bytes.size());
    chart::ScoreTable table{};
    history::fillScoreTable(*section, table);
    chart::RunningMean mean;
    double there = 0;
    // The mean is fed entries 1 to entry in order, as the table is indexed from 1, while the year
    // comes from section entry entry - 1, indexed from 0.
    for (int i = 1; i <= entry; ++i)
        there = mean.add(table[size_t(i)]);
    char meanText[32];
    std::snprintf(meanText, sizeof meanText, "%.1f", there);
    const int32_t year = section->entries.at(size_t(entry - 1)).year;
    // A negative year prints as BC without its sign, for example -500 as "500 BC"; the mean has
    // one decimal.
    EXPECT_EQ(hint, "COTM163_C3C122_01.SAV\nEntry " + std::to_string(entry) + ", "
                        + (year < 0 ? std::to_string(-year) + " BC" : std::to_string(year) + " AD") + "\nScore "
                        + std::to_string(table[size_t(entry)]) + ", mean " + meanText);

    // The system's tooltip shows it when the mouse is there.
    QWidget *client = vcl::qt::widgetOf(form());
    // A plain move over the vertex must raise the system tooltip with exactly that hint.
    QMouseEvent move(QEvent::MouseMove, QPointF(on163.x, on163.y), client->mapToGlobal(QPointF(on163.x, on163.y)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(client, &move);
    EXPECT_EQ(QToolTip::text().toStdString(), hint);

    // A repaint shows the last save alone: the first is no longer there.
    form().Invalidate();
    settle();
    // After a repaint only the last opened save is drawn, so the first save's vertex has no hint.
    EXPECT_EQ(form().CurveHintAt(on162.x, on162.y), "");
    EXPECT_EQ(form().CurveHintAt(on163.x, on163.y), hint);
}

TEST_F(Histograph, TheReferenceCurveIsNamedByItsMaximum)
{
    form().SetMaxScoreText("3000");
    settle();
    chart::ScoreTable table{};
    // The reference curve for 3000 is drawn at maximum 3000; point 299 is entry 300.
    chart::fillReferenceCurve(3000, table);
    const chart::Point point = chart::curvePoints(table, form().ClientWidth() - chart::WidthMargin,
                                                  form().ClientHeight() - chart::HeightMargin, 3000)
                                   .at(299);
    const std::string hint = form().CurveHintAt(point.x, point.y);
    EXPECT_EQ(hint.substr(0, hint.find('\n')), "Reference curve for 3000");
    // Eleven characters cover "Entry 300", the line break and the first letter of the next line.
    EXPECT_EQ(hint.substr(hint.find('\n') + 1, 11), "Entry 300\nS");
}

// ---------------------------------------------------------------------------
// Following from the window

TEST_F(Histograph, FollowingWithoutASaveFolderSaysSoAndStaysOff)
{
    // With no save folder found, following does not start: one box says so and the item stays
    // unchecked.
    form().FollowGame1->Click();
    settle();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes.front().text, "No save folder of the game was found on this computer.");
    EXPECT_FALSE(form().FollowGame1->Checked());
}

} // namespace
