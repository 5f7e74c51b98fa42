// The layer's forms: creation from a description, binding by name, and what
// a broken description does.
#include "vcl/dialogs.h"
#include "vcl/forms.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vcl;

namespace {

class TProbeForm;
// The global reference that CreateForm fills. The constructor copies its value, so a test can see
// whether it was already set when construction began. TearDown deletes the form and nulls it,
// because the variable outlives each test's fixture.
TProbeForm *ProbeForm = nullptr;

class TProbeForm : public TForm {
public:
    // SeenAtConstruction records ProbeForm as it is on entry. The first test expects it to equal
    // the finished form, so the reference is assigned before the constructor body runs.
    explicit TProbeForm(TComponent *Owner) : TForm(Owner), SeenAtConstruction(ProbeForm)
    {
        // Set only by the throwing test. TearDown clears it, so construction succeeds in every
        // other test.
        if (ThrowInConstructor)
            throw Exception("constructor failed");
    }

    // Strip and Button stay null until creation binds them to the description's objects of the
    // same names through the published list in ClassInfo.
    TPanel *Strip = nullptr;
    TButton *Button = nullptr;
    TProbeForm *SeenAtConstruction;
    // Counters bumped by the handlers that the description's OnClick and OnCreate name. They show
    // each handler was bound and how often it ran.
    int Clicks = 0;
    int Creates = 0;

    void ButtonClick(TObject *) { ++Clicks; }
    void FormCreate(TObject *) { ++Creates; }

    static inline bool ThrowInConstructor = false;
    static const TFormClass<TProbeForm> ClassInfo;
};

// Every name here must match text in the description: "TProbeForm" matches the header's class,
// Strip and Button match the object names, and the method names match the On... values. The
// broken-description cases rename one side at a time to get each failure.
const TFormClass<TProbeForm> TProbeForm::ClassInfo = {
    "TProbeForm",
    {published("Strip", &TProbeForm::Strip), published("Button", &TProbeForm::Button)},
    {{"ButtonClick", &TProbeForm::ButtonClick}, {"FormCreate", &TProbeForm::FormCreate}},
};

// The caption joins a quoted text, in which a doubled quote stands for one quote, with #33. The
// test expects the result "It's a probe!". Button is nested inside Strip, which makes Strip its
// parent.
const char *const GoodDescription = R"(object ProbeForm: TProbeForm
  Caption = 'It''s a probe'#33
  ClientWidth = 300
  ClientHeight = 200
  OnCreate = FormCreate
  object Strip: TPanel
    Left = 0
    Top = 0
    Width = 300
    Height = 30
    Align = alTop
    BevelOuter = bvNone
    object Button: TButton
      Left = 10
      Top = 2
      Width = 60
      Height = 25
      Caption = 'Go'
      OnClick = ButtonClick
    end
  end
end
)";

class Forms : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application->Initialize();
        // Saves the folder so TearDown can restore it, then points the application at the
        // temporary directory that describe writes into.
        m_folder = Application->DescriptionFolder;
        Application->DescriptionFolder = QFile::encodeName(m_dir.path()).toStdString();
        // Box texts are collected in m_boxes instead of being shown; TheErrorBoxAddsAFullStop
        // compares them.
        MessageBoxHook = [this](TMessageKind, const String &, const String &text) { m_boxes.push_back(text); };
    }
    void TearDown() override
    {
        delete ProbeForm;
        ProbeForm = nullptr;
        TProbeForm::ThrowInConstructor = false;
        Application->DescriptionFolder = m_folder;
        MessageBoxHook = nullptr;
    }
    // The file is named after the class, TProbeForm.dfm. Opening it WriteOnly truncates it, so
    // each broken case replaces the last one. The QFile closes when the function ends, so the text
    // is on disk before CreateForm reads it.
    void describe(const QByteArray &text)
    {
        QFile file(m_dir.filePath(QStringLiteral("TProbeForm.dfm")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir m_dir;
    String m_folder;
    TStrings m_boxes;
};

} // namespace

TEST_F(Forms, CreationReadsTheDescriptionAndBindsByName)
{
    describe(GoodDescription);
    Application->CreateForm(ProbeForm);
    ASSERT_NE(ProbeForm, nullptr);
    EXPECT_EQ(ProbeForm->SeenAtConstruction, ProbeForm) << "the reference is set before the constructor runs";
    EXPECT_EQ(ProbeForm->Caption(), "It's a probe!");
    EXPECT_EQ(ProbeForm->ClientWidth(), 300);
    EXPECT_EQ(ProbeForm->ClientHeight(), 200);
    EXPECT_EQ(ProbeForm->Creates, 1);
    ASSERT_NE(ProbeForm->Button, nullptr);
    EXPECT_EQ(ProbeForm->Button->Parent(), ProbeForm->Strip);
    ProbeForm->Button->Click();
    EXPECT_EQ(ProbeForm->Clicks, 1);
    // Right and bottom are left plus width and top plus height: 0+300 and 0+30.
    EXPECT_EQ(ProbeForm->Strip->BoundsRect(), (TRect{0, 0, 300, 30}));
}

TEST_F(Forms, AConstructorThatThrowsLeavesTheReferenceNull)
{
    describe(GoodDescription);
    TProbeForm::ThrowInConstructor = true;
    EXPECT_THROW(Application->CreateForm(ProbeForm), Exception);
    EXPECT_EQ(ProbeForm, nullptr);
}

TEST_F(Forms, ABrokenDescriptionFailsCreationWithItsReason)
{
    struct Case {
        const char *name;
        QByteArray text;
        const char *reason;
    } cases[] = {
        {"unknown handler", QByteArray(GoodDescription).replace("ButtonClick", "Nope"), "Method Nope not found"},
        {"unknown class", QByteArray(GoodDescription).replace("TButton", "TGizmo"), "Class TGizmo not found"},
        {"unknown property", QByteArray(GoodDescription).replace("BevelOuter", "Bevel"), "Property Bevel does not exist"},
        {"no matching field", QByteArray(GoodDescription).replace("object Strip:", "object Stripe:"), "Field Stripe not found"},
        {"another class", QByteArray(GoodDescription).replace("ProbeForm: TProbeForm", "ProbeForm: TOther"), "not TProbeForm"},
        {"cut short", QByteArray(GoodDescription).left(200), "line"},
        {"unterminated text", QByteArray(GoodDescription).replace("'Go'", "'Go"), "unterminated text"},
    };
    // Only EReadError is caught. Any other exception escapes the loop and fails the test.
    for (const Case &c : cases) {
        describe(c.text);
        try {
            Application->CreateForm(ProbeForm);
            ADD_FAILURE() << c.name << ": created";
        } catch (const EReadError &error) {
            EXPECT_NE(error.Message.find(c.reason), String::npos) << c.name << ": " << error.Message;
        }
        // After every failed creation the reference must be null again, just as when the
        // constructor throws.
        EXPECT_EQ(ProbeForm, nullptr) << c.name;
    }
}

TEST_F(Forms, TheErrorBoxAddsAFullStop)
{
    // The full stop is added only when the text lacks one, so "Already a sentence." is shown
    // unchanged.
    Application->ShowException(Exception("Resource TX not found"));
    Application->ShowException(Exception("Already a sentence."));
    EXPECT_EQ(m_boxes, (TStrings{"Resource TX not found.", "Already a sentence."}));
}

TEST_F(Forms, AMissingDescriptionIsNamed)
{
    // No describe call is made, so the temporary folder holds no TProbeForm.dfm.
    try {
        Application->CreateForm(ProbeForm);
        ADD_FAILURE() << "created";
    } catch (const EReadError &error) {
        EXPECT_EQ(error.Message, "Resource TProbeForm not found");
    }
    EXPECT_EQ(ProbeForm, nullptr);
}
