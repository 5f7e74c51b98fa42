// The Histograph: every civilization of a save's history, by name and in a
// colour of its own, for the measure the user chooses, with the values of
// the turn under the mouse, civilizations hidden and shown from the legend,
// and the picture and the table saved to files.
//
// What is drawn is the core's scene (core/histscene.h), built from the
// save's series and the user's choice at the window's size; this window
// draws it on its canvas, and hands the same scene to the SVG and CSV
// writers, so the files hold what the window shows.
#pragma once

#include "core/histscene.h"
#include "core/histseries.h"

#include "vcl/dialogs.h"
#include "vcl/forms.h"

#include <array>
#include <optional>
#include <utility>

class TFormHistograph : public vcl::TForm {
public:
    // The components of the form description (formhistograph.dfm).
    vcl::TMainMenu *MainMenu1 = nullptr;
    vcl::TMenuItem *File1 = nullptr;
    vcl::TMenuItem *SavePicture = nullptr;
    vcl::TMenuItem *SaveTable = nullptr;
    vcl::TMenuItem *N1 = nullptr;
    vcl::TMenuItem *Close1 = nullptr;
    vcl::TMenuItem *Measure1 = nullptr;
    vcl::TMenuItem *MeasureScore = nullptr;
    vcl::TMenuItem *MeasureGameScore = nullptr;
    vcl::TMenuItem *MeasurePower = nullptr;
    vcl::TMenuItem *MeasureCulture = nullptr;
    vcl::TMenuItem *MeasureVictoryPoints = nullptr;
    vcl::TMenuItem *N2 = nullptr;
    vcl::TMenuItem *ShareOfTotal = nullptr;
    vcl::TMenuItem *OnlyMet = nullptr;
    vcl::TSaveDialog *SavePictureDialog = nullptr;
    vcl::TSaveDialog *SaveTableDialog = nullptr;

    // The handlers the description binds by name.
    void FormPaint(vcl::TObject *Sender);
    void FormResize(vcl::TObject *Sender);
    void FormClose(vcl::TObject *Sender);
    void FormMouseLeave(vcl::TObject *Sender);
    void MeasureClick(vcl::TObject *Sender);
    void ShareOfTotalClick(vcl::TObject *Sender);
    void OnlyMetClick(vcl::TObject *Sender);
    void SavePictureClick(vcl::TObject *Sender);
    void SaveTableClick(vcl::TObject *Sender);
    void CloseClick(vcl::TObject *Sender);
    // And those that bring more than the sender.
    void FormMouseMove(vcl::TObject *Sender, int X, int Y);
    void FormMouseDown(vcl::TObject *Sender, vcl::TMouseButton Button, int X, int Y);
    void FormKeyDown(vcl::TObject *Sender, vcl::TKey &Key);

    // Shows the history of the save: every civilization, at the measure and
    // with the choices made so far, those the save cannot give (a measure it
    // does not keep, contacts it does not say) given up. Returns why the save
    // gives no picture, or an empty text: a save without a turn of history
    // shows histseries::NoHistoryText in the plot.
    vcl::String ShowSave(const vcl::String &FileName);
    // What the menu's items choose, as clicking them does; false, and
    // nothing changes, for a measure the save does not keep or contacts it
    // does not give.
    bool ChooseMeasure(histseries::Measure Measure);
    void SetShare(bool Share);
    bool SetOnlyMet(bool OnlyMet);
    // Hides or shows a civilization's line, as clicking its legend entry does.
    void ToggleCiv(int32_t Civ);
    // The turn under the cursor, as the mouse or the keys put it; none
    // removes it.
    void SetCursor(std::optional<int32_t> Turn);

    // The picture as the window shows it now, without the cursor, as SVG;
    // and the table of what it shows, as CSV.
    std::string SvgText();
    std::string CsvText();
    // The picture as the window shows it now, without the cursor.
    vcl::TSurface Picture();

    const histseries::Model &Model() const { return m_model; }
    const histscene::State &State() const { return m_state; }
    const vcl::String &SaveName() const { return m_saveName; }

    explicit TFormHistograph(vcl::TComponent *Owner);
    ~TFormHistograph() override;

    // The names the description may use.
    static const vcl::TFormClass<TFormHistograph> ClassInfo;

private:
    friend struct FormHistographProbe;

    histscene::Scene BuildScene();
    histscene::TextMeasure TextMeasure();
    void DrawPrimitives(const std::vector<histscene::Primitive> &Primitives);
    void ShowChoice();
    // The Measure menu's items and what each chooses.
    std::array<std::pair<vcl::TMenuItem *, histseries::Measure>, 5> MeasureItems() const;
    void WriteFile(const vcl::String &FileName, const std::string &Bytes);

    histseries::Model m_model;
    histscene::State m_state;
    histscene::Scene m_scene;       // what was last painted
    vcl::TSurface m_base;           // the surface as the scene's base left it, under the cursor
    vcl::TRect m_overlayArea;       // what the cursor and its read-out cover now
    vcl::String m_saveName;         // the save shown, as its file name
};

// The Histograph, once it has been opened.
extern TFormHistograph *FormHistograph;
