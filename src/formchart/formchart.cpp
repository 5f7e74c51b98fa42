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
    },
    {
        {"FormCreate", &TFormMain::FormCreate},
        {"FormPaint", &TFormMain::FormPaint},
        {"ExitClick", &TFormMain::ExitClick},
        {"OpenClick", &TFormMain::OpenClick},
        {"FormResize", &TFormMain::FormResize},
        {"MemoMaxScoreChange", &TFormMain::MemoMaxScoreChange},
        {"ButtonClearClick", &TFormMain::ButtonClearClick},
    },
};

TFormMain::TFormMain(TComponent *Owner) : TForm(Owner)
{
    // The description binds only events with the sender alone; this one
    // brings the files too.
    OnDropFiles = [this](TObject *Sender, const TStrings &Files) { FormDropFiles(Sender, Files); };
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
    if (Choice.outcome == civnames::CivChoice::Outcome::Found)
        history::fillScoreTable(*Section, ScoreHistory, Choice.civ);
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
    for (const chart::Point &P : chart::curvePoints(ScoreHistory, GraphWidth, GraphHeight, MaxScore))
        Canvas->LineTo(P.x, P.y);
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
    Invalidate();
    FormPaint(Sender);
    CurveColor = chart::nextCurveColor();
    // Which save is shown and when the game wrote it: the player glances at
    // the title bar to see that the chart is the latest turn.
    SetCaption(follow::caption(FollowTitle, Save->path, Save->stamp.modified));
}
