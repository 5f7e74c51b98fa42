// The main window: the "MaxScore:" box, the Open and Clear commands, and the
// chart of a game's running mean score against the reference curve.
#pragma once

#include "core/chart.h"
#include "core/follow.h"
#include "core/savefile.h"

#include "vcl/controls.h"
#include "vcl/dialogs.h"
#include "vcl/forms.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class TFormMain : public vcl::TForm {
public:
    // The components of the form description (formchart.dfm), owned by the form.
    vcl::TPanel *PanelTop = nullptr;
    vcl::TOpenDialog *OpenDialog = nullptr;
    vcl::TMainMenu *MainMenu1 = nullptr;
    vcl::TMenuItem *File1 = nullptr;
    vcl::TMenuItem *N1 = nullptr;
    vcl::TMenuItem *Exit = nullptr;
    vcl::TMenuItem *Open = nullptr;
    vcl::TPanel *PanelRight = nullptr;
    vcl::TPanel *PanelLeft = nullptr;
    vcl::TPanel *PanelBottom = nullptr;
    vcl::TPanel *PanelLeftCorner = nullptr;
    vcl::TPanel *PanelRightCorner = nullptr;
    vcl::TBevel *BevelGraph = nullptr;
    vcl::TPanel *PanelMax = nullptr;
    vcl::TPanel *Panel0 = nullptr;
    vcl::TLabel *LabelMax = nullptr;
    vcl::TLabel *LabelZero = nullptr;
    vcl::TMemo *MemoMaxScore = nullptr;
    vcl::TLabel *Label1 = nullptr;
    vcl::TPanel *PanelOpenButton = nullptr;
    vcl::TPanel *PanelTopLeft = nullptr;
    vcl::TPanel *PanelTopRight = nullptr;
    vcl::TSpeedButton *ButtonOpen = nullptr;
    vcl::TButton *ButtonClear = nullptr;
    vcl::TMenuItem *View1 = nullptr;
    vcl::TMenuItem *Histograph1 = nullptr;
    vcl::TMenuItem *FollowGame1 = nullptr;

    // The handlers the description binds by name.
    void FormCreate(vcl::TObject *Sender);
    void FormPaint(vcl::TObject *Sender);
    void ExitClick(vcl::TObject *Sender);
    void OpenClick(vcl::TObject *Sender);
    void FormResize(vcl::TObject *Sender);
    void MemoMaxScoreChange(vcl::TObject *Sender);
    void ButtonClearClick(vcl::TObject *Sender);

    // Handler of the form's OnDropFiles: saves dragged from a file manager.
    void FormDropFiles(vcl::TObject *Sender, const vcl::TStrings &Files);

    // The View menu: the Histograph of the save charted last, and following
    // the game in progress from the window.
    void HistographClick(vcl::TObject *Sender);
    void FollowGameClick(vcl::TObject *Sender);
    // Opens the Histograph of the save, or shows it in the one already open
    // and brings that to the front; OnlyMet first chooses only the
    // civilizations its players have met, so that no other is ever shown.
    // Returns why the save shows no history, or an empty text.
    vcl::String OpenHistograph(const vcl::String &FileName, bool OnlyMet = false);

    // The mouse over the chart: the system's tooltip names the curve under
    // it, and the entry, the year, the score and the running mean there.
    void FormMouseMove(vcl::TObject *Sender, int X, int Y);
    void FormMouseLeave(vcl::TObject *Sender);
    // What the tooltip says at a point of the client area; empty where no
    // curve on screen passes within 3 pixels.
    vcl::String CurveHintAt(int X, int Y) const;

    // What the command line and a drop do, each as a user would with the
    // box and the Open command.
    // Sets the box's text as one change: one run of MemoMaxScoreChange.
    void SetMaxScoreText(const vcl::String &Text);
    // Opens the save as Open does once a name is confirmed: FileName takes
    // it, LoadSave runs, then a new colour is drawn. Silent, as Open is.
    void OpenSaveFile(const vcl::String &FileName);
    // Opens saves together, as the command line and a drop do: the first as
    // Open opens it, each after it drawn over those before it, whatever its
    // form, so that all are seen until the window is next repainted. A save
    // that cannot be used is opened all the same, as a confirmed name is.
    void OpenSaveFiles(const vcl::TStrings &FileNames);
    // Names on standard error each save that a load could not use, and why.
    void ReportUnusableSaves(const vcl::TStrings &FileNames);

    // The civilization to chart, by number or name (vantorel --civ); civ 1,
    // the player of a single-player game, while empty.
    std::optional<vcl::String> ChartedCiv;

    // The save charted last, opened, dropped, given on the command line or
    // followed; empty while none has been.
    vcl::String LastChartedSave;

    // Follows the game in progress (vantorel --follow): about once a second
    // the newest save of the folders is charted alone, once it reads whole,
    // at FixedMax or else at the scale that fits it, raised as the game
    // grows; the caption names it and when it was saved.
    void Follow(std::vector<files::Path> Folders, std::optional<int32_t> FixedMax);
    // Stops following: the chart and the caption stay as they are.
    void StopFollowing();
    static constexpr int FollowInterval = 1000;  // milliseconds between two looks

    explicit TFormMain(vcl::TComponent *Owner);
    ~TFormMain() override;

    // The names the description may use.
    static const vcl::TFormClass<TFormMain> ClassInfo;

private:
    friend struct FormMainProbe;  // tests read the chart state

    void LocateSaveFolder(vcl::TObject *Sender);
    void OfferSaveFolders(vcl::TObject *Sender, bool OpenInFirst);
    void LoadSave(vcl::TObject *Sender);
    // Reads the save OpenDialog names into the table, as a load does, and
    // says which form it had; draws nothing.
    save::SaveForm TakeSave(vcl::TObject *Sender);
    void FollowTick(vcl::TObject *Sender);
    void ReadScoreHistory(vcl::TObject *Sender, const uint8_t *Image, uint32_t Length);
    void DrawScoreGrid(vcl::TObject *Sender);
    void BuildReferenceCurve(vcl::TObject *Sender);

    // The chart state. It starts all zero, as a new window does: no scores,
    // no scale (nothing is plotted) and a black pen.
    chart::ScoreTable ScoreHistory{};  // slot i is entry i, 1 to 540; slot 0 unused
    int32_t GraphHeight{};             // plot height in pixels, set at every paint
    int32_t GraphWidth{};              // plot width in pixels, set at every paint
    int32_t MaxScore{};                // the score at the top of the plot
    vcl::TColor CurveColor{};          // the curve's colour, 0x00BBGGRR

    // The curves on screen, as the chart's own drawing left them: each draw
    // of the chart puts the current table over what is shown, and a repaint
    // shows that table alone. The last is on top.
    struct ShownCurve {
        vcl::String Name;              // the save's file name, or "Reference curve for N"
        chart::ScoreTable Table;       // the slots drawn
        std::vector<int32_t> Years;    // the year of each entry from 1 on, where the save has them
        std::vector<chart::Point> Points;  // the vertices drawn, entry 1 first
    };
    std::vector<ShownCurve> ShownCurves;
    ShownCurve CurrentCurve;  // what the table holds now, with no vertices yet

    // Following the game in progress, while it runs.
    std::unique_ptr<follow::Follower> Follower;  // what has been charted, and what to look at
    vcl::TTimer *FollowTimer = nullptr;          // owned by the form
    std::optional<int32_t> FollowFixedMax;       // --max, which the scale keeps to
    std::optional<int32_t> FollowScale;          // the scale last set for a followed save
    vcl::String FollowTitle;                     // the caption before following began
};

// The one main window, set before its constructor runs.
extern TFormMain *FormMain;
