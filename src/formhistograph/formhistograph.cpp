// The Histograph's handlers: the scene drawn on the canvas at every paint,
// the cursor and its read-out drawn over it alone as the mouse moves, the
// legend's clicks, the keys, the measure menu, and the files.
#include "formhistograph/formhistograph.h"

#include "core/histexport.h"
#include "core/savefile.h"
#include "core/wholefile.h"

#include "vcl/picture.h"

#include <algorithm>
#include <variant>

using namespace vcl;

// The Histograph window that is open, if any; the destructor sets it back to null when that window
// goes.
TFormHistograph *FormHistograph = nullptr;

// The form description, built into the program.
void registerFormhistographResources();
namespace {
// The comma expression runs the registration during static initialisation, before any form is
// created, so the form description can be found when the form is built.
[[maybe_unused]] const bool ResourcesRegistered = (registerFormhistographResources(), true);
} // namespace

// Binds each name the form description uses to a component pointer or a handler; a name in the
// description must match one here exactly to be connected.
const TFormClass<TFormHistograph> TFormHistograph::ClassInfo = {
    "TFormHistograph",
    {
        published("MainMenu1", &TFormHistograph::MainMenu1),
        published("File1", &TFormHistograph::File1),
        published("SavePicture", &TFormHistograph::SavePicture),
        published("SaveTable", &TFormHistograph::SaveTable),
        published("N1", &TFormHistograph::N1),
        published("Close1", &TFormHistograph::Close1),
        published("Measure1", &TFormHistograph::Measure1),
        published("MeasureScore", &TFormHistograph::MeasureScore),
        published("MeasureGameScore", &TFormHistograph::MeasureGameScore),
        published("MeasurePower", &TFormHistograph::MeasurePower),
        published("MeasureCulture", &TFormHistograph::MeasureCulture),
        published("MeasureVictoryPoints", &TFormHistograph::MeasureVictoryPoints),
        published("N2", &TFormHistograph::N2),
        published("ShareOfTotal", &TFormHistograph::ShareOfTotal),
        published("OnlyMet", &TFormHistograph::OnlyMet),
        published("SavePictureDialog", &TFormHistograph::SavePictureDialog),
        published("SaveTableDialog", &TFormHistograph::SaveTableDialog),
    },
    {
        {"FormPaint", &TFormHistograph::FormPaint},
        {"FormResize", &TFormHistograph::FormResize},
        {"FormClose", &TFormHistograph::FormClose},
        {"FormMouseLeave", &TFormHistograph::FormMouseLeave},
        {"MeasureClick", &TFormHistograph::MeasureClick},
        {"ShareOfTotalClick", &TFormHistograph::ShareOfTotalClick},
        {"OnlyMetClick", &TFormHistograph::OnlyMetClick},
        {"SavePictureClick", &TFormHistograph::SavePictureClick},
        {"SaveTableClick", &TFormHistograph::SaveTableClick},
        {"CloseClick", &TFormHistograph::CloseClick},
    },
};

namespace {

// What a primitive covers, for putting back what lay under it.
TRect areaOf(const histscene::Primitive &primitive)
{
    // Turns right and bottom edges into the TRect form of left, top, width and height, so a box
    // from 2 to 6 across is 4 wide.
    const auto box = [](int32_t left, int32_t top, int32_t right, int32_t bottom) {
        return TRect{left, top, right - left, bottom - top};
    };
    if (const auto *fill = std::get_if<histscene::FillRect>(&primitive))
        return box(fill->rect.left, fill->rect.top, fill->rect.right, fill->rect.bottom);
    // A line covers its end pixels too, hence the +1: a line from (5,10) to (2,10) gives left 2,
    // top 10, width 4, height 1.
    if (const auto *line = std::get_if<histscene::Line>(&primitive))
        return box(std::min(line->from.x, line->to.x), std::min(line->from.y, line->to.y),
                   std::max(line->from.x, line->to.x) + 1, std::max(line->from.y, line->to.y) + 1);
    if (const auto *text = std::get_if<histscene::Text>(&primitive)) {
        // The text's left edge follows its alignment, the same way drawPrimitives places it: at x
        // 100 with width 40, Centre starts at 80 and right alignment at 60.
        const int32_t left = text->align == histscene::Align::Left     ? text->x
                             : text->align == histscene::Align::Centre ? text->x - text->width / 2
                                                                       : text->x - text->width;
        // A few pixels of room each side: some letters reach past their advance.
        return box(left - 3, text->y, left + text->width + 3, text->y + text->height);
    }
    // Any primitive that is not a fill, a line or a text is taken to be a polyline. Each of its
    // vertices adds a 2 by 2 box, matching the doubled pen that drawPrimitives uses.
    const auto &polyline = std::get<histscene::Polyline>(primitive);
    TRect area;
    for (const histscene::Point &p : polyline.points)
        area = Union(area, TRect{p.x, p.y, 2, 2});
    return area;
}

// Draws the primitives on a canvas, each as the scene describes it.
void drawPrimitives(TCanvas &canvas, const std::vector<histscene::Primitive> &primitives)
{
    for (const histscene::Primitive &primitive : primitives) {
        // Each kind sets only the canvas colour it uses (brush, pen or font) before drawing, so
        // one primitive's colour never carries over to the next.
        if (const auto *fill = std::get_if<histscene::FillRect>(&primitive)) {
            canvas.Brush->Color = TColor(fill->colour);
            canvas.FillRect(TRect{fill->rect.left, fill->rect.top, fill->rect.width(), fill->rect.height()});
        } else if (const auto *line = std::get_if<histscene::Line>(&primitive)) {
            canvas.Pen->Color = TColor(line->colour);
            canvas.MoveTo(line->from.x, line->from.y);
            canvas.LineTo(line->to.x, line->to.y);
        } else if (const auto *text = std::get_if<histscene::Text>(&primitive)) {
            const int32_t left = text->align == histscene::Align::Left     ? text->x
                                 : text->align == histscene::Align::Centre ? text->x - text->width / 2
                                                                           : text->x - text->width;
            canvas.Font->Color = TColor(text->colour);
            canvas.TextOut(left, text->y, text->text);
        } else {
            // Two pixels wide: the line, and again moved right, down and both.
            const auto &polyline = std::get<histscene::Polyline>(primitive);
            // An empty polyline is skipped, since front() on it would not be valid.
            if (polyline.points.empty())
                continue;
            canvas.Pen->Color = TColor(polyline.colour);
            // The polyline is drawn four times, offset by zero or one pixel in x and y, so that it
            // comes out two pixels thick.
            for (const histscene::Point offset : {histscene::Point{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
                canvas.MoveTo(polyline.points.front().x + offset.x, polyline.points.front().y + offset.y);
                for (size_t i = 1; i < polyline.points.size(); ++i)
                    canvas.LineTo(polyline.points[i].x + offset.x, polyline.points[i].y + offset.y);
            }
        }
    }
}

} // namespace

TFormHistograph::TFormHistograph(TComponent *Owner) : TForm(Owner)
{
    // The description binds only events with the sender alone.
    OnMouseMove = [this](TObject *Sender, int X, int Y) { FormMouseMove(Sender, X, Y); };
    // These three events pass more than the sender, so they are wired here by hand rather than by
    // name.
    OnMouseDown = [this](TObject *Sender, TMouseButton Button, int X, int Y) { FormMouseDown(Sender, Button, X, Y); };
    OnKeyDown = [this](TObject *Sender, TKey &Key) { FormKeyDown(Sender, Key); };
}

TFormHistograph::~TFormHistograph()
{
    // The global is cleared only if it still points to this window, so a newer Histograph it
    // points to is left alone.
    if (FormHistograph == this)
        FormHistograph = nullptr;
}

// ---------------------------------------------------------------------------
// The save and the choices

String TFormHistograph::ShowSave(const String &FileName)
{
    // A file that does not look like a save leaves the shown model, name and choices as they were,
    // and only the failure text is returned.
    const save::SaveImage Image = save::openSaveImage(FileName);
    if (!Image.looksLikeSave()) {
        const String Failure = save::saveFailureText(Image);
        // When the save code gives no reason, a fixed text is returned instead, so a failure is
        // never reported as an empty string.
        return Failure.empty() ? String("no score history found") : Failure;
    }
    histseries::Read Read = histseries::readModel(Image.bytes.data(), Image.bytes.size());
    // Only errors other than having no history stop the load. A save without history still
    // replaces the model, and NoHistoryText is returned for the caller to show.
    if (!Read.error.empty() && Read.error != histseries::NoHistoryText)
        return Read.error;
    m_model = std::move(Read.model);
    m_saveName = PathToString(StringToPath(FileName).fileName());
    SetCaption("Histograph - " + m_saveName);
    // The choices made so far stay, but for those this save cannot give.
    if (!histseries::measureError(m_model, m_state.choice.measure).empty())
        m_state.choice.measure = histseries::Measure::Score;
    // Only-met needs the contacts, so it is switched off when this save has none.
    if (!m_model.contactsKnown)
        m_state.choice.onlyMet = false;
    // The cursor is cleared, so no turn from the previous save stays selected over the new one.
    m_state.cursor.reset();
    ShowChoice();
    Invalidate();
    return Read.error;
}

bool TFormHistograph::ChooseMeasure(histseries::Measure Measure)
{
    // A measure this save cannot give is refused, but ShowChoice still runs so the menu goes back
    // to showing the measure kept in the state.
    if (!histseries::measureError(m_model, Measure).empty()) {
        ShowChoice();
        return false;
    }
    m_state.choice.measure = Measure;
    ShowChoice();
    Invalidate();
    return true;
}

void TFormHistograph::SetShare(bool Share)
{
    m_state.choice.share = Share;
    ShowChoice();
    Invalidate();
}

bool TFormHistograph::SetOnlyMet(bool Only)
{
    // Turning only-met off is always allowed; turning it on needs known contacts, and a refusal
    // refreshes the menu the same way ChooseMeasure does.
    if (Only && !m_model.contactsKnown) {
        ShowChoice();
        return false;
    }
    m_state.choice.onlyMet = Only;
    ShowChoice();
    Invalidate();
    return true;
}

void TFormHistograph::ToggleCiv(int32_t Civ)
{
    std::set<int32_t> &Hidden = m_state.choice.hidden;
    // erase returns 0 when the civ was not hidden, and then it is hidden: toggling 3 twice leaves
    // the set as it was.
    if (!Hidden.erase(Civ))
        Hidden.insert(Civ);
    // The scale refits to what is shown.
    Invalidate();
}

// The one pairing of measure menu items with measures, used both to read clicks and to update the
// menu.
std::array<std::pair<TMenuItem *, histseries::Measure>, 5> TFormHistograph::MeasureItems() const
{
    return {{
        {MeasureScore, histseries::Measure::Score},
        {MeasureGameScore, histseries::Measure::GameScore},
        {MeasurePower, histseries::Measure::Power},
        {MeasureCulture, histseries::Measure::Culture},
        {MeasureVictoryPoints, histseries::Measure::VictoryPoints},
    }};
}

void TFormHistograph::ShowChoice()
{
    // Each measure item is enabled only if the model can give that measure. Only the current one
    // is set checked here.
    for (const auto &[Item, Measure] : MeasureItems()) {
        Item->SetEnabled(histseries::measureError(m_model, Measure).empty());
        if (Measure == m_state.choice.measure)
            Item->SetChecked(true);
    }
    ShareOfTotal->SetChecked(m_state.choice.share);
    OnlyMet->SetEnabled(m_model.contactsKnown);
    OnlyMet->SetChecked(m_state.choice.onlyMet);
}

void TFormHistograph::MeasureClick(TObject *Sender)
{
    // The sender is matched against the items, so a sender that is none of them changes nothing.
    for (const auto &[Item, Measure] : MeasureItems())
        if (Sender == Item)
            ChooseMeasure(Measure);
}

void TFormHistograph::ShareOfTotalClick(TObject *)
{
    SetShare(ShareOfTotal->Checked());
}

void TFormHistograph::OnlyMetClick(TObject *)
{
    SetOnlyMet(OnlyMet->Checked());
}

// ---------------------------------------------------------------------------
// Painting, the cursor and the mouse

histscene::TextMeasure TFormHistograph::TextMeasure()
{
    // The lambda captures the form and measures with its Canvas font, so it must not be used after
    // the form is destroyed.
    return [this](std::string_view Text) {
        const TSize Size = Canvas->TextExtent(std::string(Text));
        return histscene::TextSize{Size.cx, Size.cy};
    };
}

histscene::Scene TFormHistograph::BuildScene()
{
    histscene::Style Style;
    Style.face = histscene::Colour(clBtnFace());
    Style.text = histscene::Colour(Platform().SystemColor(TSystemColor::WindowText));
    // The scene is built from a copy of the state with no cursor. The cursor is always drawn as a
    // separate overlay, and the exports never include it.
    histscene::State Static = m_state;
    Static.cursor.reset();
    return histscene::buildScene(m_model, Static, ClientWidth(), ClientHeight(), TextMeasure(), Style);
}

void TFormHistograph::FormPaint(TObject *)
{
    m_scene = BuildScene();
    drawPrimitives(*Canvas, m_scene.base);
    // The picture is taken after the base is drawn and before the overlay, so SetCursor can later
    // restore what lay under the cursor from it.
    m_base = Surface();
    m_overlayArea = TRect{};
    if (m_state.cursor) {
        const std::vector<histscene::Primitive> Overlay = histscene::overlayOf(m_scene, m_state.cursor, TextMeasure());
        drawPrimitives(*Canvas, Overlay);
        for (const histscene::Primitive &Primitive : Overlay)
            m_overlayArea = Union(m_overlayArea, areaOf(Primitive));
    }
}

void TFormHistograph::FormResize(TObject *)
{
    Invalidate();
}

void TFormHistograph::SetCursor(std::optional<int32_t> Turn)
{
    // An unchanged turn returns at once, so each mouse move within the same turn draws nothing.
    if (Turn == m_state.cursor)
        return;
    m_state.cursor = Turn;
    // Before the first paint, or after a resize, the paint to come draws it.
    if (m_base.Width() != Surface().Width() || m_base.Height() != Surface().Height()) {
        Invalidate();
        return;
    }
    // Only the cursor and its read-out are drawn again: what lay under the
    // old ones comes back from the picture without them.
    Canvas->CopyRect(m_overlayArea, m_base);
    m_overlayArea = TRect{};
    const std::vector<histscene::Primitive> Overlay = histscene::overlayOf(m_scene, Turn, TextMeasure());
    drawPrimitives(*Canvas, Overlay);
    for (const histscene::Primitive &Primitive : Overlay)
        m_overlayArea = Union(m_overlayArea, areaOf(Primitive));
}

void TFormHistograph::FormMouseMove(TObject *, int X, int Y)
{
    // Points outside the plot, or any point while the scene is empty, clear the cursor.
    if (!m_scene.empty && m_scene.plot.contains(X, Y))
        SetCursor(m_scene.turnAt(X));
    else
        SetCursor(std::nullopt);
}

void TFormHistograph::FormMouseLeave(TObject *)
{
    SetCursor(std::nullopt);
}

void TFormHistograph::FormMouseDown(TObject *, TMouseButton Button, int X, int Y)
{
    if (Button != TMouseButton::Left)
        return;
    // Only a left click on a legend entry toggles a civ; any other click is ignored.
    if (const std::optional<int32_t> Civ = m_scene.legendAt(X, Y))
        ToggleCiv(*Civ);
}

void TFormHistograph::FormKeyDown(TObject *, TKey &Key)
{
    if (m_scene.empty)
        return;
    // Example with turns 0 to 10: Left with no cursor goes to 10, Right with none goes to 0, and
    // Left at 0 stays at 0 because of the clamp.
    const int32_t First = m_scene.turns.first, Last = m_scene.turns.last;
    std::optional<int32_t> Turn;
    if (Key == vkLeft)
        Turn = m_state.cursor ? std::max(*m_state.cursor - 1, First) : Last;
    else if (Key == vkRight)
        Turn = m_state.cursor ? std::min(*m_state.cursor + 1, Last) : First;
    else if (Key == vkHome)
        Turn = First;
    else if (Key == vkEnd)
        Turn = Last;
    if (!Turn)
        return;
    SetCursor(Turn);
    // The key is set to vkUnknown only when the cursor was moved, marking it as handled; other
    // keys pass through unchanged.
    Key = vkUnknown;
}

void TFormHistograph::FormClose(TObject *)
{
    // The cursor is cleared on close, so the window does not open again with an old cursor in its
    // state.
    SetCursor(std::nullopt);
}

void TFormHistograph::CloseClick(TObject *)
{
    Close();
}

// ---------------------------------------------------------------------------
// The files

std::string TFormHistograph::SvgText()
{
    return histexport::svgOf(BuildScene());
}

std::string TFormHistograph::CsvText()
{
    return histexport::csvOf(BuildScene());
}

TSurface TFormHistograph::Picture()
{
    // The picture is drawn on its own surface filled with the form's colour, from a freshly built
    // base scene, so it has no cursor and does not depend on what is on screen.
    TSurface Picture(ClientWidth(), ClientHeight(), ColorToPixel(Color()));
    TCanvas PictureCanvas(&Picture);
    // This canvas is not the form's own, so it is given the platform's text renderer before any
    // text is drawn on it.
    PictureCanvas.SetTextRenderer(&Platform().TextRenderer());
    drawPrimitives(PictureCanvas, BuildScene().base);
    return Picture;
}

namespace {

// The save's name with another ending: "COTM162.SAV" gives "COTM162 score.png".
String suggestedName(const String &SaveName, histseries::Measure Measure, const char *Extension)
{
    const files::Path Path = StringToPath(SaveName);
    String Stem = PathToString(Path.fileName());
    // The stem is the file name cut by the length of its extension: "COTM162.SAV" with ".SAV"
    // leaves "COTM162".
    Stem.resize(Stem.size() - PathToString(Path.extension()).size());
    // Before any save has been shown the name is empty, and the stem falls back to "histograph".
    if (Stem.empty())
        Stem = "histograph";
    return Stem + " " + String(histseries::measureKey(Measure)) + "." + Extension;
}

} // namespace

void TFormHistograph::SavePictureClick(TObject *)
{
    // Filter index 2 stands for SVG here, both for the suggested ending and for choosing the
    // format below.
    SavePictureDialog->FileName = suggestedName(m_saveName, m_state.choice.measure,
                                                SavePictureDialog->FilterIndex == 2 ? "svg" : "png");
    if (!SavePictureDialog->Execute())
        return;
    const String Name = SavePictureDialog->FileName;
    // The name's own ending says which picture it is; the type chosen says
    // it for any other name.
    const String Extension = PathToString(StringToPath(Name).extension());
    // An ending of .svg or .png decides the format whatever the filter is. Any other ending
    // follows the filter: "chart.txt" with filter 1 is written as PNG.
    const bool Svg = SameText(Extension, ".svg") || (!SameText(Extension, ".png") && SavePictureDialog->FilterIndex == 2);
    if (Svg) {
        // WriteFile shows any failure itself, so the SVG branch returns right after it.
        WriteFile(Name, SvgText());
        return;
    }
    if (const String Failure = SavePng(Picture(), Name); !Failure.empty())
        ShowMessage(Name + " cannot be written: " + Failure);
}

void TFormHistograph::SaveTableClick(TObject *)
{
    SaveTableDialog->FileName = suggestedName(m_saveName, m_state.choice.measure, "csv");
    // A cancelled dialog writes nothing.
    if (SaveTableDialog->Execute())
        WriteFile(SaveTableDialog->FileName, CsvText());
}

void TFormHistograph::WriteFile(const String &FileName, const std::string &Bytes)
{
    // A failure to write is shown to the user in a message and not passed back to the caller.
    if (const String Failure = wholefile::write(FileName, Bytes); !Failure.empty())
        ShowMessage(FileName + " cannot be written: " + Failure);
}
