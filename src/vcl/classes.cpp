// Components and the form description reader. A component owns the
// components created with it and deletes them, newest first, when it goes;
// an exception thrown by an event handler is caught where the event fires
// and shown by the application, so the program goes on. The reader takes a
// description apart by hand, creates each object through the class registry
// and puts it in the form's field of the same name, hands every property
// line to the object's SetProperty and binds each event line to the form's
// handler of that name; any error names the line.
#include "vcl/classes.h"

#include "vcl/forms.h"

#include "core/utf.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace vcl {

// ---------------------------------------------------------------------------
// TValue

int TValue::toInt() const
{
    if (kind != Integer)
        throw EReadError("Invalid property value");
    return int(integer);
}

const String &TValue::toText() const
{
    if (kind != Text)
        throw EReadError("Invalid property value");
    return text;
}

const String &TValue::toIdent() const
{
    if (kind != Identifier)
        throw EReadError("Invalid property value");
    return text;
}

// ---------------------------------------------------------------------------
// TComponent

TComponent::TComponent(TComponent *AOwner) : m_owner(AOwner)
{
    if (m_owner)
        m_owner->m_components.push_back(this);
}

// Each deleted child's own destructor erases it from this list through its owner pointer, so the
// list shrinks by one each pass and the loop ends.
TComponent::~TComponent()
{
    // Children were created after their parents, so destroying the newest
    // first never leaves a control pointing at a parent that is gone.
    while (!m_components.empty())
        delete m_components.back();
    // A component deleted while its owner lives unhooks itself, so the owner never deletes it a
    // second time; during the owner's own loop this erases the element just taken from the back.
    if (m_owner) {
        auto &siblings = m_owner->m_components;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

// Looks only at the components this one owns directly, not at theirs, compares names with SameText
// and returns the first match, or null.
TComponent *TComponent::FindComponent(const String &name) const
{
    for (TComponent *component : m_components)
        if (SameText(component->Name, name))
            return component;
    return nullptr;
}

void TComponent::SetProperty(const String &name, const TValue &value)
{
    if (name == "Left" || name == "Top") {
        // The value is checked and dropped: a number passes, while any other kind still raises
        // EReadError through toInt.
        value.toInt();  // a non-visual component's place on the designer's grid
        return;
    }
    unknownProperty(name);
}

// The base class knows no events, so every event name fails here; TControl and TMenuItem accept
// theirs before falling back to this.
void TComponent::SetEvent(const String &name, TNotifyEvent)
{
    unknownProperty(name);
}

// Only components that override this accept children; reaching here makes the description's
// nesting an error that names both components.
void TComponent::InsertChild(TComponent *child)
{
    throw EReadError(Name + " cannot hold " + child->Name);
}

void TComponent::unknownProperty(const String &name) const
{
    throw EReadError("Error reading " + Name + '.' + name + ": Property " + name + " does not exist");
}

// An unbound event is simply not fired.
void TComponent::fire(const TNotifyEvent &handler, TObject *sender)
{
    if (!handler)
        return;
    // Exception is caught first so it is shown as it is; any other std::exception is wrapped
    // around its what() text, and the handler's caller carries on either way.
    try {
        handler(sender);
    } catch (const Exception &exception) {
        Application->ShowException(exception);
    } catch (const std::exception &exception) {
        Application->ShowException(Exception(exception.what()));
    }
}

// ---------------------------------------------------------------------------
// Classes that descriptions may name, and data built into the program

namespace {

// A function-local static is built on first use, so RegisterClass calls made from other files'
// static initialisers find the map ready whatever their order.
std::map<String, TComponentFactory> &classRegistry()
{
    static std::map<String, TComponentFactory> registry;
    return registry;
}

std::map<String, TResource> &resourceRegistry()
{
    static std::map<String, TResource> registry;
    return registry;
}

} // namespace

void RegisterClass(const String &className, TComponentFactory factory)
{
    // Registering the same class name again replaces the earlier factory.
    classRegistry()[className] = std::move(factory);
}

const TResource *FindResource(const String &name)
{
    const auto found = resourceRegistry().find(name);
    // The pointer is into a std::map node, which stays put when other names are registered later.
    return found == resourceRegistry().end() ? nullptr : &found->second;
}

void RegisterResource(const String &name, const unsigned char *data, size_t size)
{
    // Only the pointer and size are kept, never a copy, which is why the data must outlive every
    // lookup.
    resourceRegistry()[name] = TResource{data, size};
}

// ---------------------------------------------------------------------------
// The description reader

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// ASCII letters, digits and underscore only, so a name with other characters stops at the first of
// them and the next expected token fails.
bool isIdentifierChar(char c)
{
    return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

class Parser {
public:
    Parser(const String &text, const TPublishedNames &published)
        : m_text(text), m_published(published) {}

    // The root's name comes from the text; its class must equal rootClass exactly, case included.
    void readRoot(TComponent *root, const String &rootClass)
    {
        expectWord("object");
        root->Name = readIdentifier();
        expectChar(':');
        const String className = readIdentifier();
        if (className != rootClass)
            fail("the description is of " + className + ", not " + rootClass);
        readBody(root, root);
        skipBlanks();
        if (m_pos != m_text.size())
            fail("text after the last 'end'");
        // Loaded runs only after the whole text is read, in creation order with the root last, so
        // each component sees all of its own properties and its nested objects already created.
        for (TComponent *component : m_created)
            component->Loaded();
        root->Loaded();
    }

private:
    // Properties and nested objects up to the matching `end`.
    void readBody(TComponent *component, TComponent *root)
    {
        // The loop ends only at the matching `end`; running out of text makes readIdentifier fail
        // with "name expected".
        for (;;) {
            const String word = readIdentifier();
            if (word == "end")
                return;
            if (word == "object") {
                readChild(component, root);
                continue;
            }
            String name = word;
            // A dotted name such as Font.Style is joined back into one name and passed whole to
            // SetProperty.
            while (peekChar('.')) {
                ++m_pos;
                name += '.' + readIdentifier();
            }
            expectChar('=');
            const TValue value = readValue();
            // Only an On... name with an identifier value is an event; OnClick = 5 goes to
            // SetProperty, which rejects it as an unknown property.
            if (name.starts_with("On") && value.kind == TValue::Identifier) {
                TNotifyEvent handler = m_published.findMethod(value.text);
                if (!handler)
                    fail("Method " + value.text + " not found");
                component->SetEvent(name, std::move(handler));
            } else {
                component->SetProperty(name, value);
            }
        }
    }

    void readChild(TComponent *parent, TComponent *root)
    {
        const String name = readIdentifier();
        expectChar(':');
        const String className = readIdentifier();
        const auto factory = classRegistry().find(className);
        if (factory == classRegistry().end())
            fail("Class " + className + " not found");
        // The factory gets the root as owner, so every nested component belongs to the form
        // however deep it sits; the tree parent only learns of it through InsertChild.
        TComponent *child = factory->second(root);
        child->Name = name;
        m_created.push_back(child);
        // The child is named before binding, so the form's field of that name receives it; no such
        // field is an error.
        if (!m_published.bindField(name, child))
            fail("Field " + name + " not found");
        // The child joins its parent before its own body is read, so a control already has its
        // peer when its properties arrive and each property reaches the peer directly.
        parent->InsertChild(child);
        readBody(child, root);
    }

    TValue readValue()
    {
        skipBlanks();
        TValue value;
        if (m_pos >= m_text.size())
            fail("value expected");
        const char c = m_text[m_pos];
        if (c == '\'' || c == '#') {
            value.kind = TValue::Text;
            value.text = readText();
        } else if (c == '-' || isDigit(c)) {
            value.kind = TValue::Integer;
            const size_t start = m_pos++;
            while (m_pos < m_text.size() && isDigit(m_text[m_pos]))
                ++m_pos;
            const char *first = m_text.data() + start;
            const char *last = m_text.data() + m_pos;
            const auto [end, error] = std::from_chars(first, last, value.integer);
            if (error != std::errc() || end != last)
                fail("number expected");
        } else if (c == '[') {
            // An empty set [] is allowed; items are names separated by commas, so a trailing comma
            // fails for want of a name.
            value.kind = TValue::Set;
            ++m_pos;
            skipBlanks();
            if (!peekChar(']')) {
                do {
                    value.set.push_back(readIdentifier());
                } while (acceptChar(','));
            }
            expectChar(']');
        } else {
            // Anything else must be a bare name, such as True or alClient.
            value.kind = TValue::Identifier;
            value.text = readIdentifier();
        }
        return value;
    }

    // 'quoted' pieces ('' is a quote) and #nn characters, side by side.
    String readText()
    {
        String text;
        for (;;) {
            // Pieces must touch: a blank after a piece ends the text. 'It''s'#13#10'x' reads as
            // It's, CR, LF, then x.
            if (m_pos < m_text.size() && m_text[m_pos] == '\'') {
                ++m_pos;
                for (;;) {
                    // A quoted piece may not run past the end of its line.
                    if (m_pos >= m_text.size() || m_text[m_pos] == '\n')
                        fail("unterminated text");
                    const char q = m_text[m_pos++];
                    if (q != '\'')
                        text += q;
                    else if (m_pos < m_text.size() && m_text[m_pos] == '\'')
                        text += m_text[m_pos++];
                    else
                        break;
                }
            } else if (m_pos < m_text.size() && m_text[m_pos] == '#') {
                const size_t start = ++m_pos;
                while (m_pos < m_text.size() && isDigit(m_text[m_pos]))
                    ++m_pos;
                uint32_t code = 0;
                const char *first = m_text.data() + start;
                const char *last = m_text.data() + m_pos;
                const auto [end, error] = std::from_chars(first, last, code);
                // #65 appends A as one byte, #233 appends two UTF-8 bytes; a # without digits or
                // with a code above 0xFFFF fails.
                if (first == last || error != std::errc() || end != last || code > 0xFFFF)
                    fail("character code expected");
                utf::appendUtf8(text, code);
            } else {
                return text;
            }
        }
    }

    String readIdentifier()
    {
        skipBlanks();
        const size_t start = m_pos;
        while (m_pos < m_text.size() && isIdentifierChar(m_text[m_pos]))
            ++m_pos;
        if (m_pos == start)
            fail("name expected");
        return m_text.substr(start, m_pos - start);
    }

    void expectWord(const String &word)
    {
        if (readIdentifier() != word)
            fail("'" + word + "' expected");
    }

    // Blanks are consumed even when the character does not match, so the callers that follow never
    // see them.
    bool peekChar(char c)
    {
        skipBlanks();
        return m_pos < m_text.size() && m_text[m_pos] == c;
    }

    bool acceptChar(char c)
    {
        if (!peekChar(c))
            return false;
        ++m_pos;
        return true;
    }

    void expectChar(char c)
    {
        if (!acceptChar(c))
            fail(String("'") + c + "' expected");
    }

    void skipBlanks()
    {
        while (m_pos < m_text.size() && isBlank(m_text[m_pos]))
            ++m_pos;
    }

    [[noreturn]] void fail(const String &what) const
    {
        const auto line = std::count(m_text.begin(), m_text.begin() + std::ptrdiff_t(m_pos), '\n') + 1;
        throw EReadError("Error reading form description, line " + std::to_string(line) + ": " + what);
    }

    // Text and names are held by reference and must outlive the parser, which ReadComponentText
    // keeps to a single expression.
    const String &m_text;
    const TPublishedNames &m_published;
    size_t m_pos = 0;
    // The components listed here are owned by the root; they are kept only for the Loaded pass.
    std::vector<TComponent *> m_created;
};

} // namespace

void ReadComponentText(const String &text, TComponent *root, const String &rootClass,
                       const TPublishedNames &published)
{
    // The temporary parser lives until the end of this statement, just long enough for its
    // references to stay valid.
    Parser(text, published).readRoot(root, rootClass);
}

} // namespace vcl
