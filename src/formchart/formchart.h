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

    // Follows the game in progress (vantorel --follow): about once a second
    // the newest save of the folders is charted alone, once it reads whole,
    // at FixedMax or else at the scale that fits it, raised as the game
    // grows; the caption names it and when it was saved.
    void Follow(std::vector<files::Path> Folders, std::optional<int32_t> FixedMax);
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

    // Following the game in progress, while it runs.
    std::unique_ptr<follow::Follower> Follower;  // what has been charted, and what to look at
    vcl::TTimer *FollowTimer = nullptr;          // owned by the form
    std::optional<int32_t> FollowFixedMax;       // --max, which the scale keeps to
    std::optional<int32_t> FollowScale;          // the scale last set for a followed save
    vcl::String FollowTitle;                     // the caption before following began
};

// The one main window, set before its constructor runs.
extern TFormMain *FormMain;
