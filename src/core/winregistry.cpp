// The Windows registry through its wide functions, keys opened with KEY_READ
// and a view flag, never more.
#include "core/winregistry.h"

#include "core/utf.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace winreg {

namespace {

HKEY rootHandle(Root root)
{
    return root == Root::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

REGSAM readAccess(View view)
{
    return KEY_READ | (view == View::Bits32 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY);
}

// RegOpenKeyExW takes the path relative to the root, without a leading
// backslash.
std::wstring relativePath(const std::wstring &path)
{
    return path.substr(std::min(path.find_first_not_of(L'\\'), path.size()));
}

HKEY openHandle(Root root, const std::wstring &path, View view)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(rootHandle(root), relativePath(path).c_str(), 0, readAccess(view), &key) !=
        ERROR_SUCCESS)
        return nullptr;
    return key;
}

bool isText(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

// What a query's result says of the value when it is not text that can be
// read: missing, unreadable or of another type.
std::optional<Value> notText(LONG result, DWORD type)
{
    if (result == ERROR_FILE_NOT_FOUND)
        return Value{};
    if (result != ERROR_SUCCESS)
        return Value{Value::Unreadable, {}};
    if (!isText(type))
        return Value{Value::OtherType, {}};
    return std::nullopt;
}

} // namespace

std::optional<Key> Key::open(Root root, const std::wstring &path, View view)
{
    if (HKEY key = openHandle(root, path, view))
        return Key(key);
    return std::nullopt;
}

Key::Key(Key &&other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}

Key &Key::operator=(Key &&other) noexcept
{
    if (this != &other) {
        if (m_handle)
            RegCloseKey(static_cast<HKEY>(m_handle));
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

Key::~Key()
{
    if (m_handle)
        RegCloseKey(static_cast<HKEY>(m_handle));
}

Value Key::read(const std::wstring &name) const
{
    const HKEY key = static_cast<HKEY>(m_handle);
    DWORD type = REG_NONE;
    DWORD size = 0;
    LONG result = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
    if (const std::optional<Value> other = notText(result, type))
        return *other;

    // The value may grow between the two queries; ask again with the larger
    // size a few times rather than take a cut-off text.
    std::vector<wchar_t> data;
    for (int attempt = 0;; ++attempt) {
        // One character more than the data, which need not end in a NUL.
        data.assign(size / sizeof(wchar_t) + 1, L'\0');
        DWORD got = size;
        result = RegQueryValueExW(key, name.c_str(), nullptr, &type,
                                  reinterpret_cast<LPBYTE>(data.data()), &got);
        if (result == ERROR_MORE_DATA && attempt < 3) {
            size = got;
            continue;
        }
        if (const std::optional<Value> other = notText(result, type))
            return *other;
        size = got;
        break;
    }
    const auto end = std::find(data.cbegin(), data.cbegin() + size / sizeof(wchar_t), L'\0');
    return {type == REG_SZ ? Value::Text : Value::ExpandableText, std::wstring(data.cbegin(), end)};
}

std::wstring Key::readString(const std::wstring &name) const
{
    Value value = read(name);
    switch (value.kind) {
    case Value::Missing:
        return {};
    case Value::Text:
    case Value::ExpandableText:
        return std::move(value.text);
    case Value::OtherType:
        throw ReadError("Invalid data type for '" + utf::utf8FromWide(name) + "'");
    case Value::Unreadable:
        break;
    }
    throw ReadError("Failed to get data for '" + utf::utf8FromWide(name) + "'");
}

bool keyExists(Root root, const std::wstring &path, View view)
{
    HKEY key = openHandle(root, path, view);
    if (!key)
        return false;
    RegCloseKey(key);
    return true;
}

} // namespace winreg
