#pragma once

#include <QString>

namespace corvane {

// An ini file read and written key by key, as the settings stores need it.
// Section and key names compare without regard to case; CRLF and LF line ends
// are both read; blanks around names and values are dropped; values come back
// cut to 2047 characters. Every call reads the file anew and every write
// rewrites it whole, so two stores on one file never lose each other's keys.
class IniFile {
public:
    // handedName is the name the store hands over: an absolute path, or a bare
    // name that is placed in defaultFolder (it is used as it stands, so
    // "%systemroot%xx123p.ini" is a file of that very name). Errors name it.
    IniFile(const QString& handedName, const QString& defaultFolder);

    QString handedName() const { return handedName_; }
    QString path() const { return path_; }

    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;
    void writeString(const QString& section, const QString& key, const QString& value);
    void eraseSection(const QString& section);

    static constexpr int MaxValueLength = 2047;

private:
    QString handedName_;
    QString path_;
};

} // namespace corvane
