// The layer's text type and exception base class.
#pragma once

#include <QString>

#include <QFile>

#include <exception>
#include <filesystem>
#include <string>

namespace vcl {

using String = QString;

// Base of every exception the layer raises. The application object shows
// Message in its error box; handlers may throw it (or a subclass) freely.
class Exception : public std::exception {
public:
    explicit Exception(const String &message) : Message(message), m_what(message.toStdString()) {}
    const char *what() const noexcept override { return m_what.c_str(); }

    String Message;

private:
    std::string m_what;
};

// A path of the core (std::filesystem) as text and back, in the file
// system's own encoding.
inline String PathToString(const std::filesystem::path &path)
{
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

inline std::filesystem::path StringToPath(const String &text)
{
#ifdef _WIN32
    return std::filesystem::path(text.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(text).toStdString());
#endif
}

} // namespace vcl
