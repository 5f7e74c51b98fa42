// The main window's handlers: finding the game's save folder at start-up,
// Open and Exit, loading a save's score history, drawing the grid and the
// running-mean curve, the "MaxScore:" box with its reference curve, and
// Clear. The arithmetic lives in core/chart.h; what is here is the order in
// which the window does things, which decides what the user sees: when the
// colour changes, when a curve lands over the last picture and when the
// window is repainted whole.
#include "formchart/formchart.h"

#include "core/civnames.h"
#include "core/follow.h"
#include "core/savefile.h"
#include "core/savefolders.h"
#include "core/scorehistory.h"

#include "formhistograph/formhistograph.h"

#include "vcl/registry.h"

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace vcl;

TFormMain *FormMain = nullptr;

// The form description and the glyph, built into the program.
void registerFormchartResources();
namespace {
[[maybe_unused]] const bool ResourcesRegistered = (registerFormchartResources(), true);
} // namespace

const TFormClass<TFormMain> TFormMain::ClassInfo = {
    "TFormMain",
    {
        published("PanelTop", &TFormMain::PanelTop),
        published("OpenDialog", &TFormMain::OpenDialog),
        published("MainMenu1", &TFormMain::MainMenu1),
        published("File1", &TFormMain::File1),
        published("N1", &TFormMain::N1),
        published("Exit", &TFormMain::Exit),
        published("Open", &TFormMain::Open),
        published("PanelRight", &TFormMain::PanelRight),
        published("PanelLeft", &TFormMain::PanelLeft),
        published("PanelBottom", &TFormMain::PanelBottom),
        published("PanelLeftCorner", &TFormMain::PanelLeftCorner),
        published("PanelRightCorner", &TFormMain::PanelRightCorner),
        published("BevelGraph", &TFormMain::BevelGraph),
        published("PanelMax", &TFormMain::PanelMax),
        published("Panel0", &TFormMain::Panel0),
        published("LabelMax", &TFormMain::LabelMax),
        published("LabelZero", &TFormMain::LabelZero),
        published("MemoMaxScore", &TFormMain::MemoMaxScore),
        published("Label1", &TFormMain::Label1),
        published("PanelOpenButton", &TFormMain::PanelOpenButton),
        published("PanelTopLeft", &TFormMain::PanelTopLeft),
        published("PanelTopRight", &TFormMain::PanelTopRight),
        published("ButtonOpen", &TFormMain::ButtonOpen),
        published("ButtonClear", &TFormMain::ButtonClear),
        published("View1", &TFormMain::View1),
        published("Histograph1", &TFormMain::Histograph1),
        published("FollowGame1", &TFormMain::FollowGame1),
    },
    {
        {"FormCreate", &TFormMain::FormCreate},
        {"FormPaint", &TFormMain::FormPaint},
        {"ExitClick", &TFormMain::ExitClick},
        {"OpenClick", &TFormMain::OpenClick},
        {"FormResize", &TFormMain::FormResize},
        {"MemoMaxScoreChange", &TFormMain::MemoMaxScoreChange},
        {"ButtonClearClick", &TFormMain::ButtonClearClick},
        {"HistographClick", &TFormMain::HistographClick},
        {"FollowGameClick", &TFormMain::FollowGameClick},
    },
};

TFormMain::TFormMain(TComponent *Owner) : TForm(Owner)
{
    // The description binds only events with the sender alone; this one
    // brings the files too.
    OnDropFiles = [this](TObject *Sender, const TStrings &Files) { FormDropFiles(Sender, Files); };
    OnMouseMove = [this](TObject *Sender, int X, int Y) { FormMouseMove(Sender, X, Y); };
    OnMouseLeave = [this](TObject *Sender) { FormMouseLeave(Sender); };
}

TFormMain::~TFormMain() = default;

// ---------------------------------------------------------------------------
// Start-up: the game's save folder

void TFormMain::FormCreate(TObject *Sender)
{
    LocateSaveFolder(Sender);
}

void TFormMain::LocateSaveFolder(TObject *Sender)
{
    // The game records where it is installed; its saves live below that.
    // Without the record the dialog opens in the first save folder found
    // elsewhere, or where it would.
    const String GameKey = "SOFTWARE\\Infogrames\\Civ3PTW";
    const auto Registry = std::make_unique<TRegistry>();
    Registry->RootKey = HKEY_LOCAL_MACHINE;
    if (!Registry->KeyExists(GameKey)) {
        OfferSaveFolders(Sender, true);
        return;
    }
    try {
        if (Registry->OpenKey(GameKey, false)) {
            OpenDialog->InitialDir = Registry->ReadString("Install_Path") + "\\Saves";
            // Read from a Wine prefix, the text names a folder of that
            // prefix's Windows; the dialog is told where it is here.
            OpenDialog->InitialDirHost = Registry->HostFolder(OpenDialog->InitialDir);
        } else {
            ShowMessage("Can not open program serial key.");
        }
        Registry->CloseKey();
    } catch (const ERegistryException &E) {
        ShowMessage(E.Message);
    }
    OfferSaveFolders(Sender, false);
}

void TFormMain::OfferSaveFolders(TObject *, bool OpenInFirst)
{
    // Conquests, Complete editions, Steam and GOG keep their saves where the
    // key above does not lead: each folder found is a shortcut in the
    // dialog, named for what it holds.
    const std::vector<savefolders::SaveFolder> Folders = savefolders::findSaveFolders();
    for (const savefolders::SaveFolder &Folder : Folders) {
        const std::string_view Name = savefolders::saveFolderName(Folder.kind);
        OpenDialog->Shortcuts.push_back({String(Name), PathToString(Folder.path)});
    }
    if (OpenInFirst && !Folders.empty())
        OpenDialog->InitialDir = OpenDialog->Shortcuts.front().Folder;
}

// ---------------------------------------------------------------------------
// Open and Exit

void TFormMain::OpenClick(TObject *Sender)
{
    if (OpenDialog->Execute())
        LoadSave(Sender);
    // Drawn after the load: what the load painted keeps the colour before
    // the command, and the new one shows from the next paint on.
    CurveColor = chart::nextCurveColor();
}

void TFormMain::OpenSaveFile(const String &FileName)
{
    OpenDialog->FileName = FileName;
    LoadSave(this);
    CurveColor = chart::nextCurveColor();
}

void TFormMain::OpenSaveFiles(const TStrings &FileNames)
{
    // Saves opened together are seen together: the first is opened as Open
    // opens it, and each after it is drawn over those before it, whatever
    // its form, so they all stay until the window is next repainted, as
    // compressed saves opened one by one do. Each of those takes a colour of
    // its own before it is drawn, and keeps it at the next repaint. The
    // repaints that a load queues run before the next, as between two
    // commands.
    for (size_t I = 0; I < FileNames.size(); ++I) {
        if (I == 0) {
            OpenSaveFile(FileNames[I]);
        } else {
            OpenDialog->FileName = FileNames[I];
            CurveColor = chart::nextCurveColor();
            TakeSave(this);
            FormPaint(this);
        }
        Application->ProcessMessages();
    }
}

namespace {

// Why the civilization asked for cannot be charted from this save: empty
// when it can, when none was asked for, or when the save gives no history.
std::string civFailure(const String &FileName, const std::optional<String> &Civ)
{
    if (!Civ)
        return {};
    const save::SaveImage Image = save::openSaveImage(FileName);
    if (!Image.looksLikeSave())
        return {};
    const auto Section = history::readScoreSection(Image.bytes.data(), Image.bytes.size());
    if (!Section)
        return {};
    return civnames::civToChart(Image.bytes.data(), Image.bytes.size(), *Section, Civ).error;
}

} // namespace

void TFormMain::ReportUnusableSaves(const TStrings &FileNames)
{
    // The load says nothing of a file it cannot use; a user who named it
    // outside the dialog is told why nothing came of it.
    for (const String &FileName : FileNames) {
        std::string Failure = save::saveFailureText(save::lookAtSave(FileName));
        if (Failure.empty())
            Failure = civFailure(FileName, ChartedCiv);
        if (!Failure.empty())
            std::fprintf(stderr, "vantorel: %s: %s\n", FileName.c_str(), Failure.c_str());
    }
}

void TFormMain::FormDropFiles(TObject *, const TStrings &Files)
{
    ReportUnusableSaves(Files);
    OpenSaveFiles(Files);
}

void TFormMain::ExitClick(TObject *)
{
    Close();
}

void TFormMain::LoadSave(TObject *Sender)
{
    // A plain save's load repaints the whole window once the command is
    // over. A compressed one draws its curve over what is shown, so the
    // earlier curve stays beside it until the next repaint.
    if (TakeSave(Sender) == save::SaveForm::Plain)
        Invalidate();
    FormPaint(Sender);
}

save::SaveForm TFormMain::TakeSave(TObject *Sender)
{
    // A plain save is its own image; a compressed one is decoded first,
    // through a private temporary file that is gone again by now.
    const save::SaveImage Image = save::openSaveImage(OpenDialog->FileName);
    if (Image.looksLikeSave())
        ReadScoreHistory(Sender, Image.bytes.data(), uint32_t(Image.bytes.size()));
    return Image.form;
}

void TFormMain::ReadScoreHistory(TObject *, const uint8_t *Image, uint32_t Length)
{
    // The window charts civilization 1, or the one the command line named;
    // a save without that civilization leaves the table as it was.
    const auto Section = history::readScoreSection(Image, Length);
    if (!Section)
        return;
    const civnames::CivChoice Choice = civnames::civToChart(Image, Length, *Section, ChartedCiv);
    if (Choice.outcome != civnames::CivChoice::Outcome::Found)
        return;
    history::fillScoreTable(*Section, ScoreHistory, Choice.civ);
    // What the curve is, for the tooltip and the View menu.
    CurrentCurve = ShownCurve{PathToString(StringToPath(OpenDialog->FileName).fileName()), {}, {}, {}};
    for (const history::Entry &Entry : Section->entries)
        CurrentCurve.Years.push_back(Entry.year);
    LastChartedSave = OpenDialog->FileName;
    Histograph1->SetEnabled(true);
}

// ---------------------------------------------------------------------------
// The chart

void TFormMain::FormPaint(TObject *Sender)
{
    GraphHeight = FormMain->ClientHeight() - chart::HeightMargin;
    GraphWidth = FormMain->ClientWidth() - chart::WidthMargin;
    DrawScoreGrid(Sender);

    Canvas->Pen->Color = CurveColor;
    Canvas->MoveTo(chart::PlotLeft, GraphHeight + chart::PlotTop);
    // One point per entry at the mean of the entries so far, from the
    // origin up to the first empty entry after the opening turns; nothing
    // while there is no scale.
    const std::vector<chart::Point> Points = chart::curvePoints(ScoreHistory, GraphWidth, GraphHeight, MaxScore);
    for (const chart::Point &P : Points)
        Canvas->LineTo(P.x, P.y);

    // A repaint shows this curve alone; drawn at once, it lies over those
    // already there.
    if (InPaintCycle())
        ShownCurves.clear();
    // The same curve drawn again where it is adds nothing.
    if (!Points.empty()
        && (ShownCurves.empty() || ShownCurves.back().Points != Points || ShownCurves.back().Name != CurrentCurve.Name)) {
        ShownCurves.push_back(CurrentCurve);
        ShownCurves.back().Table = ScoreHistory;
        ShownCurves.back().Points = Points;
    }
}

void TFormMain::DrawScoreGrid(TObject *)
{
    // One line per whole 1000 points, from the baseline up.
    Canvas->Pen->Color = chart::Black;
    for (const int32_t Y : chart::gridRows(GraphHeight, MaxScore)) {
        Canvas->MoveTo(0, Y);
        Canvas->LineTo(FormMain->ClientWidth(), Y);
    }
}

void TFormMain::FormResize(TObject *Sender)
{
    Invalidate();
    FormPaint(Sender);
}

// ---------------------------------------------------------------------------
// The maximum score, the reference curve and Clear

void TFormMain::MemoMaxScoreChange(TObject *Sender)
{
    MaxScore = chart::readMaxScore(MemoMaxScore->Text());
    LabelMax->SetCaption(IntToStr(MaxScore));
    Invalidate();
    BuildReferenceCurve(Sender);
    CurveColor = chart::nextCurveColor();
    FormPaint(Sender);
}

void TFormMain::SetMaxScoreText(const String &Text)
{
    MemoMaxScore->SetText(Text);
}

void TFormMain::ButtonClearClick(TObject *Sender)
{
    Invalidate();
    BuildReferenceCurve(Sender);
    LabelMax->SetCaption(String());
}

void TFormMain::BuildReferenceCurve(TObject *)
{
    CurveColor = chart::White;
    if (MaxScore <= 0)
        return;
    chart::fillReferenceCurve(MaxScore, ScoreHistory);
    CurrentCurve = ShownCurve{"Reference curve for " + IntToStr(MaxScore), {}, {}, {}};
}

// ---------------------------------------------------------------------------
// Following the game in progress

void TFormMain::Follow(std::vector<files::Path> Folders, std::optional<int32_t> FixedMax)
{
    Follower = std::make_unique<follow::Follower>(std::move(Folders));
    FollowFixedMax = FixedMax;
    FollowScale = FixedMax;
    FollowTitle = Caption();
    FollowTimer = new TTimer(this);
    FollowTimer->SetInterval(FollowInterval);
    FollowTimer->OnTimer = [this](TObject *Sender) { FollowTick(Sender); };
    FollowTimer->SetEnabled(true);
    FollowTick(this);
}

void TFormMain::FollowTick(TObject *Sender)
{
    const std::optional<follow::FollowedSave> Save = Follower->poll();
    if (!Save)
        return;
    // The scale fits the first save and grows with the game, or stays at
    // the one the user gave; the box is set only when it changes, so a
    // number typed meanwhile stands until the game outgrows it.
    const int32_t Scale = follow::followedMaxScore(Save->table, FollowFixedMax, FollowScale);
    if (Scale != FollowScale) {
        SetMaxScoreText(IntToStr(Scale));
        FollowScale = Scale;
    }
    // Shown alone, as a plain save opened with Open is shown: the table as
    // it was read (the file may be written again by now), a fresh grid, and
    // a new colour once it is drawn.
    OpenDialog->FileName = PathToString(Save->path);
    ScoreHistory = Save->table;
    CurrentCurve = ShownCurve{PathToString(Save->path.fileName()), {}, Save->years, {}};
    LastChartedSave = OpenDialog->FileName;
    Histograph1->SetEnabled(true);
    Invalidate();
    FormPaint(Sender);
    CurveColor = chart::nextCurveColor();
    // Which save is shown and when the game wrote it: the player glances at
    // the title bar to see that the chart is the latest turn.
    SetCaption(follow::caption(FollowTitle, Save->path, Save->stamp.modified));
    // An open Histograph follows the same saves.
    if (FormHistograph && FormHistograph->Visible())
        FormHistograph->ShowSave(LastChartedSave);
}

void TFormMain::StopFollowing()
{
    delete FollowTimer;
    FollowTimer = nullptr;
    Follower.reset();
}

// ---------------------------------------------------------------------------
// The View menu

void TFormMain::HistographClick(TObject *)
{
    if (LastChartedSave.empty())
        return;
    if (const String Failure = OpenHistograph(LastChartedSave);
        !Failure.empty() && Failure != histseries::NoHistoryText)
        ShowMessage(LastChartedSave + ": " + Failure);
}

String TFormMain::OpenHistograph(const String &FileName, bool OnlyMet)
{
    if (!FormHistograph)
        Application->CreateForm(FormHistograph);
    const String Failure = FormHistograph->ShowSave(FileName);
    if (!Failure.empty() && Failure != histseries::NoHistoryText)
        return Failure;
    if (OnlyMet && !FormHistograph->SetOnlyMet(true))
        return "the save does not say which civilizations its players have met";
    FormHistograph->Show();
    FormHistograph->BringToFront();
    return Failure;
}

void TFormMain::FollowGameClick(TObject *)
{
    // The item is checked when it was chosen; it says whether the window
    // follows now.
    if (!FollowGame1->Checked()) {
        StopFollowing();
        return;
    }
    std::vector<files::Path> Folders = follow::foldersToFollow(std::nullopt);
    if (Folders.empty()) {
        FollowGame1->SetChecked(false);
        ShowMessage("No save folder of the game was found on this computer.");
        return;
    }
    Follow(std::move(Folders), std::nullopt);
}

// ---------------------------------------------------------------------------
// The tooltip over the chart

namespace {

// The square of the distance from (x, y) to the segment from a to b.
double distanceSquared(double x, double y, chart::Point a, chart::Point b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = dx * dx + dy * dy;
    double t = length > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / length : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double px = a.x + t * dx - x, py = a.y + t * dy - y;
    return px * px + py * py;
}

// A number as the tooltip writes it: whole when it is, else to one decimal.
String numberText(double value)
{
    char text[64];
    if (value == double(int64_t(value)))
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    else
        std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

String yearText(int32_t Year)
{
    return Year < 0 ? IntToStr(-int64_t(Year)) + " BC" : IntToStr(Year) + " AD";
}

} // namespace

String TFormMain::CurveHintAt(int X, int Y) const
{
    // The topmost curve within 3 pixels, and its entry nearest the point.
    // A curve starts at the origin; its vertex k is entry k + 1, at the mean
    // of the entries up to it.
    constexpr double Reach = 3.0;
    for (auto Curve = ShownCurves.rbegin(); Curve != ShownCurves.rend(); ++Curve) {
        std::vector<chart::Point> Line{{chart::PlotLeft, Curve->Points.front().y}};
        Line.front().y = GraphHeight + chart::PlotTop;
        Line.insert(Line.end(), Curve->Points.begin(), Curve->Points.end());
        double Best = Reach * Reach;
        std::optional<size_t> Nearest;
        for (size_t I = 0; I + 1 < Line.size(); ++I) {
            const double D = distanceSquared(X, Y, Line[I], Line[I + 1]);
            if (D <= Best) {
                Best = D;
                const bool First = distanceSquared(X, Y, Line[I], Line[I]) <= distanceSquared(X, Y, Line[I + 1], Line[I + 1]);
                Nearest = std::max<size_t>(First ? I : I + 1, 1);
            }
        }
        if (!Nearest)
            continue;
        const int Entry = int(*Nearest);
        chart::RunningMean Mean;
        double MeanThere = 0;
        for (int I = 1; I <= Entry; ++I)
            MeanThere = Mean.add(Curve->Table[size_t(I)]);
        String Text = Curve->Name + "\nEntry " + IntToStr(Entry);
        if (size_t(Entry - 1) < Curve->Years.size())
            Text += ", " + yearText(Curve->Years[size_t(Entry - 1)]);
        Text += "\nScore " + IntToStr(Curve->Table[size_t(Entry)]) + ", mean " + numberText(MeanThere);
        return Text;
    }
    return {};
}

void TFormMain::FormMouseMove(TObject *, int X, int Y)
{
    const String Hint = CurveHintAt(X, Y);
    if (Hint.empty())
        CancelHint();
    else
        ActivateHint(Hint, TPoint{X, Y});
}

void TFormMain::FormMouseLeave(TObject *)
{
    CancelHint();
}
