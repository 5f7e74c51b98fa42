// The Histograph's exports: the SVG parsed back as XML (by a small strict
// parser of the test's own) holds one polyline per shown civilization whose
// points are its data, on laid-out histories and on the real saves against
// their histories walked by hand; the CSV of the same scene agrees with it
// value for value; names are escaped in both.
#include "core/csv.h"
#include "core/histexport.h"
#include "core/history_writer.h"
#include "real_images.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace {

using histseries::Choice;
using histseries::Measure;
using histseries::Model;

// --- A strict little XML parser -------------------------------------------------

struct Element {
    // The tag name, with any prefix and hyphens kept as written.
    std::string name;
    std::map<std::string, std::string> attributes;
    // Owned children in document order. expectLinesInSvg pairs polylines with the scene's lines by
    // this order.
    std::vector<std::unique_ptr<Element>> children;
    std::string text;  // the character data directly inside, entities decoded

    // Collects every element with the wanted name in this subtree, depth first in document order,
    // this element before its children. The pointers last as long as the tree.
    std::vector<const Element *> all(std::string_view wanted) const
    {
        std::vector<const Element *> found;
        if (name == wanted)
            found.push_back(this);
        for (const auto &child : children)
            for (const Element *e : child->all(wanted))
                found.push_back(e);
        return found;
    }
};

// Recursive descent over a view of the text, with m_at as the one cursor. It reads elements,
// double-quoted attributes, character data and the five named entities. Comments, CDATA, doctypes
// and numeric references all fail, at name() or as unknown references.
class XmlParser {
public:
    // Only a view is kept, so the text must outlive the parser.
    explicit XmlParser(std::string_view text)
        : m_text(text) {}

    // The document's root; throws std::runtime_error on anything not
    // well-formed that these documents could hold.
    std::unique_ptr<Element> parse()
    {
        // A leading declaration is skipped up to '?>' without reading its content. It is
        // recognised only at the very start, before any space.
        if (m_text.substr(0, 5) == "<?xml") {
            const size_t end = m_text.find("?>");
            if (end == std::string_view::npos)
                fail("unterminated declaration");
            m_at = end + 2;
        }
        skipSpace();
        std::unique_ptr<Element> root = element();
        skipSpace();
        // Anything but space after the root fails, as with "<a/><b/>".
        if (m_at != m_text.size())
            fail("content after the root");
        return root;
    }

private:
    // Throws with the cursor's offset appended. [[noreturn]] lets callers go on as if it returned
    // nothing.
    [[noreturn]] void fail(const std::string &why) const
    {
        throw std::runtime_error(why + " at " + std::to_string(m_at));
    }
    // substr clamps at the end, so near the end it yields a shorter view that compares unequal,
    // and at() is false.
    bool at(std::string_view s) const { return m_text.substr(m_at, s.size()) == s; }
    void expect(std::string_view s)
    {
        if (!at(s))
            fail("expected " + std::string(s));
        m_at += s.size();
    }
    void skipSpace()
    {
        // The cast keeps isspace's argument in unsigned char range. A negative char would be
        // undefined, and UTF-8 bytes above 0x7F are negative where char is signed.
        while (m_at < m_text.size() && std::isspace(uint8_t(m_text[m_at])))
            ++m_at;
    }
    std::string name()
    {
        const size_t from = m_at;
        // Letters, digits, '-' and ':' only, which is enough for svg, data-civ and xmlns. Here a
        // name may start with a digit.
        while (m_at < m_text.size() && (std::isalnum(uint8_t(m_text[m_at])) || m_text[m_at] == '-' || m_text[m_at] == ':'))
            ++m_at;
        if (m_at == from)
            fail("expected a name");
        return std::string(m_text.substr(from, m_at - from));
    }
    // Character data up to stop, with its references decoded.
    std::string characters(char stop)
    {
        // Fails on '<', on '>' inside an attribute, and on control bytes below 0x20 other than
        // tab, line feed and carriage return, as "<a>\x01</a>" shows. The cursor is left on stop,
        // or at the end.
        std::string out;
        while (m_at < m_text.size() && m_text[m_at] != stop) {
            const char c = m_text[m_at];
            if (c == '<' || (stop == '"' && c == '"'))
                fail("unescaped '<'");
            if (c == '>' && stop == '"')
                fail("'>' in an attribute");
            const auto byte = uint8_t(c);
            if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r')
                fail("a control character");
            if (c != '&') {
                out += c;
                ++m_at;
                continue;
            }
            // The reference runs to the next ';' anywhere after it, so a lone '&' with no ';'
            // later, as in "<a>&</a>", fails as unterminated.
            const size_t end = m_text.find(';', m_at);
            if (end == std::string_view::npos)
                fail("unterminated reference");
            const std::string_view ref = m_text.substr(m_at + 1, end - m_at - 1);
            // Only the five predefined XML entities decode; &nbsp; and numeric references fail as
            // unknown.
            static const std::map<std::string_view, char> entities = {
                {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
            if (const auto it = entities.find(ref); it != entities.end())
                out += it->second;
            else
                fail("unknown reference &" + std::string(ref) + ";");
            m_at = end + 1;
        }
        return out;
    }
    std::unique_ptr<Element> element()
    {
        expect("<");
        auto e = std::make_unique<Element>();
        e->name = name();
        for (;;) {
            // Each attribute must follow whitespace. If skipSpace moved nothing and no '>' or '/>'
            // follows, as in x="1"y="2", the parse fails.
            const size_t before = m_at;
            skipSpace();
            if (at("/>")) {
                m_at += 2;
                return e;
            }
            if (at(">")) {
                ++m_at;
                break;
            }
            if (m_at == before)
                fail("expected space before an attribute");
            const std::string key = name();
            expect("=\"");
            std::string value = characters('"');
            expect("\"");
            // emplace leaves the map unchanged and returns false for a key already there, which
            // catches a repeated attribute.
            if (!e->attributes.emplace(key, std::move(value)).second)
                fail("attribute " + key + " twice");
        }
        for (;;) {
            // Text is gathered before each child and after the last one, all into one string, so
            // mixed content ends up joined.
            e->text += characters('<');
            // Reaching the end inside an element, as with "<a>", fails here.
            if (m_at >= m_text.size())
                fail("unterminated element " + e->name);
            if (at("</")) {
                m_at += 2;
                // The end tag must name this element; space is allowed before its '>'.
                if (name() != e->name)
                    fail("mismatched end of " + e->name);
                skipSpace();
                expect(">");
                return e;
            }
            e->children.push_back(element());
        }
    }

    std::string_view m_text;
    size_t m_at = 0;
};

// On a parse failure, records a non-fatal failure and returns an empty element, so the caller's
// checks fail rather than dereference null.
std::unique_ptr<Element> parsed(const std::string &svg)
{
    try {
        return XmlParser(svg).parse();
    } catch (const std::runtime_error &error) {
        ADD_FAILURE() << "not well-formed: " << error.what();
        return std::make_unique<Element>();
    }
}

TEST(HistExport, TheTestsParserRefusesWhatIsNotWellFormed)
{
    // Each string is refused for one reason: unclosed, mismatched, a repeated attribute, a bare
    // '&', an unknown entity, a bare '<' in text or in an attribute, two roots, no space between
    // attributes, or a control byte.
    for (const char *bad : {"<a>", "<a></b>", "<a x=\"1\" x=\"2\"/>", "<a>&</a>", "<a>&nbsp;</a>", "<a>x < y</a>",
                            "<a x=\"<\"/>", "<a/><b/>", "<a x=\"1\"y=\"2\"/>", "<a>\x01</a>"}) {
        EXPECT_THROW(XmlParser(bad).parse(), std::runtime_error) << bad;
    }
    // A declaration, entities in an attribute and in text, and an empty element all parse.
    const std::unique_ptr<Element> good =
        XmlParser("<?xml version=\"1.0\"?>\n<a k=\"&lt;&amp;&quot;\"><b>x &gt; y</b><c/></a>").parse();
    EXPECT_EQ(good->attributes.at("k"), "<&\"");
    EXPECT_EQ(good->all("b").at(0)->text, "x > y");
}

// --- The scene's exports ----------------------------------------------------------

histscene::TextSize fakeFont(std::string_view text)
{
    // Width 7 per byte and height 14, so layout does not depend on any real font: "Plain" measures
    // 35 by 14.
    return {int32_t(text.size()) * 7, 14};
}

civnames::CivName named(int32_t civ, std::string name)
{
    civnames::CivName n;
    n.civ = civ;
    n.name = std::move(name);
    return n;
}

// Names that XML and CSV must escape; civilization 3 is gone after turn 4.
Model awkwardModel()
{
    // Eight turns. Civilization 1 scores 10 per turn, civilization 2 scores 7 per turn plus 1, and
    // civilization 3 scores 3 per turn for turns 0 to 4 only. At turn 4, civilization 2 has 7*4+1
    // = 29.
    HistoryWriter w;
    w.hist(8);
    for (int32_t t = 0; t < 8; ++t) {
        HistoryWriter::List civs = {{1, 10 * t}, {2, 7 * t + 1}};
        if (t < 5)
            civs.push_back({3, 3 * t});
        w.entry(civs);
    }
    const std::vector<uint8_t> image = w.done();
    // Civilization 1 is set up as the human player, which TextsAreEscaped sees as "(human)" after
    // its name.
    leaders::Leaders players;
    players.humans = 0x2;
    players.inSlot[1] = {true, 1, 1, 0x4};
    return histseries::buildModel(*history::readScoreSection(image.data(), image.size()),
                                  {named(1, "Rome, the \"Eternal\""), named(2, "A&B <C> 'D'"), named(3, "Plain")}, players);
}

// The (turn, value) pairs of a polyline's points.
std::vector<std::pair<int32_t, double>> pointsOf(const Element &polyline, std::vector<std::string> *texts = nullptr)
{
    // Splits the points attribute on whitespace into turn,value pairs. from_chars must consume
    // each part exactly, so a '+', spaces or trailing text fail. When texts is given, it gets each
    // value as written, for comparison by spelling.
    std::vector<std::pair<int32_t, double>> points;
    std::istringstream in(polyline.attributes.at("points"));
    std::string pair;
    while (in >> pair) {
        const size_t comma = pair.find(',');
        EXPECT_NE(comma, std::string::npos) << pair;
        int32_t turn = 0;
        double value = 0;
        const auto t = std::from_chars(pair.data(), pair.data() + comma, turn);
        const auto v = std::from_chars(pair.data() + comma + 1, pair.data() + pair.size(), value);
        EXPECT_TRUE(t.ec == std::errc() && t.ptr == pair.data() + comma) << pair;
        EXPECT_TRUE(v.ec == std::errc() && v.ptr == pair.data() + pair.size()) << pair;
        points.emplace_back(turn, value);
        if (texts)
            texts->push_back(pair.substr(comma + 1));
    }
    return points;
}

// Colour holds red in its low byte, then green, then blue, so 0x0000FF gives "#FF0000". Eight
// bytes hold '#', six digits and the terminator.
std::string hex(histscene::Colour c)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return text;
}

// Everything an SVG of scene must hold of its lines.
void expectLinesInSvg(const histscene::Scene &scene, const Element &svg)
{
    EXPECT_EQ(svg.name, "svg");
    EXPECT_EQ(svg.attributes.at("xmlns"), "http://www.w3.org/2000/svg");
    EXPECT_EQ(svg.attributes.at("width"), std::to_string(scene.width));
    EXPECT_EQ(svg.attributes.at("height"), std::to_string(scene.height));
    // Polylines and the scene's lines must match in number and pair by order.
    const std::vector<const Element *> polylines = svg.all("polyline");
    const std::vector<const histscene::Polyline *> lines = scene.lines();
    ASSERT_EQ(polylines.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const Element &p = *polylines[i];
        const histscene::Polyline &line = *lines[i];
        SCOPED_TRACE(line.name);
        EXPECT_EQ(p.attributes.at("data-civ"), std::to_string(line.civ));
        ASSERT_EQ(p.all("title").size(), 1u);
        EXPECT_EQ(p.all("title")[0]->text, line.name);
        EXPECT_EQ(p.attributes.at("vector-effect"), "non-scaling-stroke");
        EXPECT_EQ(p.attributes.at("stroke"), hex(line.colour));
        EXPECT_EQ(p.attributes.at("fill"), "none");
        // The transform maps data to the pixels' centres.
        double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
        // matrix(a b c d e f) maps x to a*x + c*y + e and y to b*x + d*y + f. With b and c zero it
        // is a scale plus a shift, the shift lying half a pixel past the line's offset.
        ASSERT_EQ(std::sscanf(p.attributes.at("transform").c_str(), "matrix(%lf %lf %lf %lf %lf %lf)", &a, &b, &c, &d,
                              &e, &f),
                  6);
        EXPECT_DOUBLE_EQ(a, line.transform.scaleX);
        EXPECT_EQ(b, 0);
        EXPECT_EQ(c, 0);
        EXPECT_DOUBLE_EQ(d, line.transform.scaleY);
        EXPECT_DOUBLE_EQ(e, line.transform.offsetX + 0.5);
        EXPECT_DOUBLE_EQ(f, line.transform.offsetY + 0.5);
        // The points are the data, exactly.
        std::vector<std::string> texts;
        // The texts are kept as well, to check the spelling of each value against valueText.
        const auto points = pointsOf(p, &texts);
        ASSERT_EQ(points.size(), line.turns.size());
        for (size_t k = 0; k < points.size(); ++k) {
            EXPECT_EQ(points[k].first, line.turns[k]);
            // Compared exactly: the written text must parse back to the same double.
            EXPECT_EQ(points[k].second, line.values[k]);
            EXPECT_EQ(texts[k], histseries::valueText(line.values[k]));
        }
    }
}

TEST(HistExport, SvgIsWellFormedAndItsLinesAreTheData)
{
    const Model model = awkwardModel();
    // Every measure, with and without share, on the same model.
    for (const Measure measure : histseries::Measures) {
        for (const bool share : {false, true}) {
            SCOPED_TRACE(std::string(histseries::measureName(measure)) + (share ? ", share" : ""));
            Choice choice;
            choice.measure = measure;
            choice.share = share;
            // The second setting, 2, is the turn the overlay labels. Its label may appear only
            // when the overlay is asked for.
            const histscene::Scene scene = histscene::buildScene(model, {choice, 2}, 640, 400, fakeFont);
            const std::string svg = histexport::svgOf(scene);
            expectLinesInSvg(scene, *parsed(svg));
            // The overlay only when asked for.
            EXPECT_EQ(svg.find("turn 2"), std::string::npos);
            // With the overlay, the label must appear, and the SVG must stay well-formed and keep
            // the same lines.
            EXPECT_NE(histexport::svgOf(scene, true).find("3900 BC, turn 2"), std::string::npos);
            expectLinesInSvg(scene, *parsed(histexport::svgOf(scene, true)));
        }
    }
}

TEST(HistExport, TextsAreEscaped)
{
    // The default choice at turn 4, with the overlay, so labels carry names and values:
    // civilization 2 at turn 4 reads 29.
    const histscene::Scene scene = histscene::buildScene(awkwardModel(), {Choice{}, 4}, 640, 400, fakeFont);
    const std::unique_ptr<Element> svg = parsed(histexport::svgOf(scene, true));
    std::vector<std::string> texts;
    for (const Element *text : svg->all("text"))
        texts.push_back(text->text);
    // The parser decodes entities, so the escaped names must read back exactly as given.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "A&B <C> 'D'"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Rome, the \"Eternal\" (human)"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "A&B <C> 'D': 29"), texts.end());

    EXPECT_EQ(histexport::xmlEscaped("a&b<c>\"d\"'e'"), "a&amp;b&lt;c&gt;&quot;d&quot;&apos;e&apos;");
    // The literals are split where a hex escape meets a 'b', which would otherwise be read as one
    // more hex digit. Each control byte other than tab becomes U+FFFD, written EF BF BD in UTF-8.
    EXPECT_EQ(histexport::xmlEscaped(std::string("tab\tnul\x01"
                                                 "bell\x07")),
              "tab\tnul\xEF\xBF\xBD"
              "bell\xEF\xBF\xBD");
    // Non-ASCII UTF-8 passes through unchanged.
    EXPECT_EQ(histexport::xmlEscaped("Zoë €"), "Zoë €");
}

// A doubled quote inside quotes is one quote; commas and line breaks inside quotes stay in the
// field, and '\r' is kept as text. Each line break closes a row and opens the next, so text ending
// in a line break leaves one empty row, dropped at the end.
std::vector<std::vector<std::string>> csvRows(const std::string &csv)
{
    // Fields of RFC 4180 rows, quotes undone.
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < csv.size(); ++i) {
        const char c = csv[i];
        if (quoted) {
            if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"')
                field += '"', ++i;
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().push_back(field);
            field.clear();
        } else if (c == '\n') {
            rows.back().push_back(field);
            field.clear();
            rows.emplace_back();
        } else {
            field += c;
        }
    }
    rows.pop_back();  // after the last line break
    return rows;
}

TEST(HistExport, CsvHoldsWhatIsShownAndAgreesWithTheSvg)
{
    const Model model = awkwardModel();
    Choice choice;
    choice.measure = Measure::GameScore;
    choice.share = true;
    // std::nullopt: no turn is marked.
    const histscene::Scene scene = histscene::buildScene(model, {choice, std::nullopt}, 640, 400, fakeFont);
    const std::string table = histexport::csvOf(scene);
    const auto rows = csvRows(table);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], (std::vector<std::string>{"turn", "year", "civ", "name", "value"}));
    // The quotes inside the name are doubled and the whole field is quoted, as its comma also
    // requires.
    EXPECT_NE(table.find("\"Rome, the \"\"Eternal\"\"\""), std::string::npos);

    // Row by row: turn order, then civilization order; civilization 3 until turn 4.
    std::map<std::pair<int32_t, int32_t>, std::string> fromCsv;
    // Rows must rise by turn, and by civilization within a turn.
    int32_t lastTurn = -1, lastCiv = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 5u);
        const int32_t turn = std::stoi(rows[i][0]);
        const int32_t civ = std::stoi(rows[i][2]);
        EXPECT_TRUE(turn > lastTurn || (turn == lastTurn && civ > lastCiv)) << i;
        lastTurn = turn;
        lastCiv = civ;
        // The year column is the model's year at that turn.
        EXPECT_EQ(rows[i][1], std::to_string(model.years[size_t(turn)]));
        EXPECT_EQ(rows[i][3], model.find(civ)->name);
        fromCsv[{civ, turn}] = rows[i][4];
    }
    // One header, eight rows each for civilizations 1 and 2, and five for civilization 3 at turns
    // 0 to 4: 22 in all.
    EXPECT_EQ(rows.size(), 1u + 8 + 8 + 5);

    // Each SVG point is keyed by civilization and turn, with its value as written. Equal maps mean
    // both exports hold the same points, spelled the same.
    std::map<std::pair<int32_t, int32_t>, std::string> fromSvg;
    const std::unique_ptr<Element> svg = parsed(histexport::svgOf(scene));
    for (const Element *p : svg->all("polyline")) {
        std::vector<std::string> texts;
        const auto points = pointsOf(*p, &texts);
        for (size_t k = 0; k < points.size(); ++k)
            fromSvg[{std::stoi(p->attributes.at("data-civ")), points[k].first}] = texts[k];
    }
    EXPECT_EQ(fromCsv, fromSvg);

    // Hidden civilizations are not shown, so not written.
    choice.hidden = {1, 3};
    // With 1 and 3 hidden, only civilization 2's eight rows remain.
    const auto hidden = csvRows(histexport::csvOf(histscene::buildScene(model, {choice, 1}, 640, 400, fakeFont)));
    EXPECT_EQ(hidden.size(), 1u + 8);
    for (size_t i = 1; i < hidden.size(); ++i)
        EXPECT_EQ(hidden[i][2], "2");
    // A field is quoted only when it must be, and a line break makes it so.
    EXPECT_EQ(csv::field("plain"), "plain");
    EXPECT_EQ(csv::field("two\nlines"), "\"two\nlines\"");
}

TEST(HistExport, EmptyHistory)
{
    // An empty model gives a scene with no lines. The SVG must still say why, and the CSV holds
    // its header alone.
    const histscene::Scene scene = histscene::buildScene(Model{}, {}, 640, 400, fakeFont);
    const std::unique_ptr<Element> svg = parsed(histexport::svgOf(scene, true));
    EXPECT_TRUE(svg->all("polyline").empty());
    bool said = false;
    for (const Element *text : svg->all("text"))
        said = said || text->text == "This save has no history yet.";
    EXPECT_TRUE(said);
    EXPECT_EQ(histexport::csvOf(scene), "turn,year,civ,name,value\n");
}

// The SVG of each real save, for every measure: one polyline per
// civilization, and for the measures the history walked by hand holds,
// exactly its rows.
TEST(HistExport, RealSavesAgainstTheirHistoriesWalkedByHand)
{
    // Each real save's model is read from its image and compared with a CSV of its history, laid
    // out as the comment below names.
    for (const support::RealSave &save : support::RealSaves) {
        SCOPED_TRACE(save.name);
        const std::vector<uint8_t> &image = realimages::image(save.name);
        ASSERT_FALSE(image.empty());
        const Model model = histseries::readModel(image.data(), image.size(), {}).model;

        // turn,date,civ_id,power,score,culture
        std::map<int32_t, std::map<Measure, std::vector<std::pair<int32_t, double>>>> hand;
        std::ifstream in(support::savePath(save.history));
        std::string line;
        // The header line is skipped.
        std::getline(in, line);
        while (std::getline(in, line)) {
            int32_t turn = 0, year = 0, civ = 0, power = 0, score = 0, culture = 0;
            // Each row gives a civilization's value at one turn in each of the three measures the
            // file holds.
            ASSERT_EQ(std::sscanf(line.c_str(), "%d,%d,%d,%d,%d,%d", &turn, &year, &civ, &power, &score, &culture), 6);
            hand[civ][Measure::Power].emplace_back(turn, power);
            hand[civ][Measure::Score].emplace_back(turn, score);
            hand[civ][Measure::Culture].emplace_back(turn, culture);
        }

        // GameScore has no column in the hand-walked file, so for it only the count and names of
        // the polylines are checked.
        for (const Measure measure : {Measure::Score, Measure::GameScore, Measure::Power, Measure::Culture}) {
            SCOPED_TRACE(std::string(histseries::measureName(measure)));
            Choice choice;
            choice.measure = measure;
            const histscene::Scene scene = histscene::buildScene(model, {choice, std::nullopt}, 1920, 1080, fakeFont);
            const std::unique_ptr<Element> svg = parsed(histexport::svgOf(scene));
            expectLinesInSvg(scene, *svg);
            const std::vector<const Element *> polylines = svg->all("polyline");
            // One polyline per civilization that the hand-walked history lists.
            ASSERT_EQ(polylines.size(), hand.size());
            for (const Element *p : polylines) {
                const int32_t civ = std::stoi(p->attributes.at("data-civ"));
                EXPECT_EQ(p->all("title")[0]->text, model.find(civ)->name);
                if (measure != Measure::GameScore) {
                    EXPECT_EQ(pointsOf(*p), hand[civ][measure]) << "civ " << civ;
                }
            }
        }
    }
}

}  // namespace
