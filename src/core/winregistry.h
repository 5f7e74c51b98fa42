// Reading the Windows registry, for the window's lookup of the game's
// install path and for anything else that looks a game up there. Windows
// only; it needs nothing but the system's registry functions.
//
// Keys are opened for reading and nothing else: a user without administrator
// rights may read HKEY_LOCAL_MACHINE but not change it, and a key opened with
// more than reading in mind would look missing to every such user.
//
// A 32-bit game writes its keys into the registry's 32-bit view; a 64-bit
// program that asks plainly looks in the 64-bit view, where they are not. So
// every open names the view it looks in.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace winreg {

enum class Root { LocalMachine, CurrentUser };

enum class View {
    Bits32,  // where 32-bit programs read and write: "Wow6432Node" for a 64-bit one
    Bits64,  // the 64-bit programs' view, the plain one for this program
};

// A value as read, by what can be done with it.
struct Value {
    enum Kind {
        Missing,         // no value of that name
        Text,            // REG_SZ
        ExpandableText,  // REG_EXPAND_SZ, given unexpanded
        OtherType,       // a number, binary data, a list of texts, ...
        Unreadable,      // there, but its data could not be read
    } kind = Missing;
    std::wstring text;  // Text and ExpandableText: the data up to its first NUL
};

// Raised by Key::readString; what() is the message to show, in UTF-8.
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An open key, read-only, closed when the object goes.
class Key {
public:
    // The key at path below root, in view; nothing when it does not exist or
    // cannot be opened for reading. A leading backslash is allowed.
    static std::optional<Key> open(Root root, const std::wstring &path, View view);

    Key(Key &&other) noexcept;
    Key &operator=(Key &&other) noexcept;
    Key(const Key &) = delete;
    Key &operator=(const Key &) = delete;
    ~Key();

    Value read(const std::wstring &name) const;

    // The text of a plain or expandable text value; empty when the value is
    // missing or holds no data. Throws ReadError "Invalid data type for
    // 'name'" for a value of another type and "Failed to get data for 'name'"
    // when its data cannot be read.
    std::wstring readString(const std::wstring &name) const;

    // The HKEY, for calls this class does not make.
    void *nativeHandle() const { return m_handle; }

private:
    explicit Key(void *handle) : m_handle(handle) {}
    void *m_handle = nullptr;  // the HKEY
};

// Whether the key can be opened for reading; the test's handle is closed again.
bool keyExists(Root root, const std::wstring &path, View view);

} // namespace winreg
