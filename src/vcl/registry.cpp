// TRegistry: read-only access to the Windows registry, or outside Windows to
// the registry of a Wine or Proton prefix.
//
// The accessor only reads. On Windows it opens keys with KEY_READ, never full
// access: a user without administrator rights may read HKEY_LOCAL_MACHINE but
// not change it, and asking for more than reading would make the game's key
// look missing to every such user.
#include "vcl/registry.h"

#include "core/utf.h"
#include "core/wine/paths.h"

// The root key names are macros in <windows.h>; keep ours under other names
// for the code below.
namespace {
constexpr vcl::TRootKey localMachine = vcl::HKEY_LOCAL_MACHINE;
} // namespace

#ifdef _WIN32
#include "core/winregistry.h"

#include <optional>
#include <utility>
#else
#include "core/wine/regfile.h"

#include <map>
#endif

namespace vcl {

// On Windows the core gives these messages itself.
namespace {

[[maybe_unused, noreturn]] void throwInvalidType(const String &name)
{
    throw ERegistryException("Invalid data type for '" + name + "'");
}

[[maybe_unused, noreturn]] void throwFailedData(const String &name)
{
    throw ERegistryException("Failed to get data for '" + name + "'");
}

} // namespace

#ifdef _WIN32

// ---- Windows: the registry itself --------------------------------------------

// The reading itself is the core's (core/winregistry.h), where it is tested
// under Wine; this class only keeps the current key.

namespace {

// The 32-bit view: the game is a 32-bit program, and a 64-bit build of ours
// would otherwise look in the 64-bit view, where the game's key is not.
constexpr winreg::View gameView = winreg::View::Bits32;

winreg::Root rootOf(TRootKey root)
{
    return root == localMachine ? winreg::Root::LocalMachine : winreg::Root::CurrentUser;
}

std::wstring wide(const String &text)
{
    return utf::wideFromUtf8(text);
}

String narrow(const std::wstring &text)
{
    return utf::utf8FromWide(text);
}

} // namespace

struct TRegistry::Private {
    std::optional<winreg::Key> key; // the current key, opened for reading; none when closed
};

TRegistry::TRegistry() : m_d(std::make_unique<Private>()) {}

TRegistry::~TRegistry()
{
    CloseKey();
}

bool TRegistry::KeyExists(const String &Key)
{
    return winreg::keyExists(rootOf(RootKey), wide(Key), gameView);
}

bool TRegistry::OpenKey(const String &Key, bool /*CanCreate*/)
{
    std::optional<winreg::Key> key = winreg::Key::open(rootOf(RootKey), wide(Key), gameView);
    if (!key)
        return false;
    m_d->key = std::move(key);
    return true;
}

String TRegistry::ReadString(const String &Name)
{
    if (!m_d->key)
        return {};
    try {
        return narrow(m_d->key->readString(wide(Name)));
    } catch (const winreg::ReadError &error) {
        throw ERegistryException(error.what());
    }
}

void TRegistry::CloseKey()
{
    m_d->key.reset();
}

#else

// ---- Elsewhere: the registry of a Wine or Proton prefix ----------------------

struct TRegistry::Private {
    std::optional<std::vector<files::Path>> prefixes;                 // where to look, first one first; found on first use
    std::map<files::Path, std::unique_ptr<wine::RegistryFile>> files; // every registry file read so far
    const wine::RegistryFile *file = nullptr;                         // the file holding the current key, null when none is open
    size_t section = wine::RegistryFile::NoValues;                    // where the current key's values start in it

    struct Found {
        files::Path prefix;
        const wine::RegistryFile *file;
        size_t section;
    };
    // The key in the first prefix whose registry holds it.
    std::optional<Found> find(TRootKey root, const String &key);
};

std::optional<TRegistry::Private::Found> TRegistry::Private::find(TRootKey root, const String &key)
{
    if (!prefixes)
        prefixes = wine::prefixSearchOrder();
    const std::string &utf8Key = key;
    const char *fileName = root == localMachine ? "system.reg" : "user.reg";
    for (const files::Path &prefix : *prefixes) {
        auto &registry = files[prefix / fileName];
        if (!registry)
            registry = std::make_unique<wine::RegistryFile>(prefix / fileName);
        if (!registry->readable())
            continue;
        // This program is 32-bit as far as the registry goes: it looks in the
        // 32-bit view, like the game that wrote the key.
        const std::string viewKey = root == localMachine && registry->win64() ? wine::wow64Key(utf8Key) : utf8Key;
        if (const auto section = registry->findKey(viewKey))
            return Found{prefix, registry.get(), *section};
    }
    return std::nullopt;
}

TRegistry::TRegistry() : m_d(std::make_unique<Private>()) {}

TRegistry::~TRegistry()
{
    CloseKey();
}

bool TRegistry::KeyExists(const String &Key)
{
    return m_d->find(RootKey, Key).has_value();
}

bool TRegistry::OpenKey(const String &Key, bool /*CanCreate*/)
{
    const auto found = m_d->find(RootKey, Key);
    if (!found)
        return false;
    m_d->file = found->file;
    m_d->section = found->section;
    m_prefix = PathToString(found->prefix);
    return true;
}

String TRegistry::ReadString(const String &Name)
{
    if (!m_d->file)
        return {};
    const wine::RegistryFile::Value value = m_d->file->readValue(m_d->section, Name);
    switch (value.kind) {
    case wine::RegistryFile::Value::Missing:
        return {};
    case wine::RegistryFile::Value::Text:
        return value.text;
    case wine::RegistryFile::Value::NotText:
        throwInvalidType(Name);
    case wine::RegistryFile::Value::Unreadable:
        break;
    }
    throwFailedData(Name);
}

void TRegistry::CloseKey()
{
    m_d->file = nullptr;
    m_d->section = wine::RegistryFile::NoValues;
}

#endif

String TRegistry::HostFolder(const String &Folder) const
{
    if (!m_prefix.empty() && wine::isWindowsPath(Folder))
        return PathToString(wine::folderInPrefix(StringToPath(m_prefix), Folder));
    return DirectoryExists(Folder) ? Folder : String();
}

} // namespace vcl
