#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace corvane {

// An ini file read and written key by key, as the settings stores need it.
// Section and key names compare without regard to case; CRLF and LF line ends
// are both read, and a UTF-8 byte-order mark at the start is passed over.
// Every call reads the file anew and every write rewrites it whole, so two
// stores on one file never lose each other's keys. A save holds an flock on
// "<file>.lock" beside the file while it writes.
//
// Files may come from an installation on Windows, in its code page: a line
// the program does not write keeps its bytes as they are, and a value (or a
// name) that is not valid UTF-8 is read as Windows-1252. What the program
// writes is UTF-8.
//
// Values. Blanks and control characters around a value are dropped when it
// is read, and one pair of double quotes around it is taken off, as the
// Windows ini service does. A value that would not come back as written (one
// with blanks at its ends, a line break or another control character, or
// quotes around it) is therefore written in double quotes, with "\\", "\""
// and control characters escaped ("\n", "\r", "\t", "\xHH"); inside quotes
// these escapes are read back, and any other backslash stands for itself.
// Values come back cut to 2047 characters.
class IniFile {
public:
    using Keys = QList<std::pair<QString, QString>>;

    // handedName is the name the store hands over: an absolute path, or a bare
    // name that is placed in defaultFolder (it is used as it stands, so
    // "%systemroot%xx123p.ini" is a file of that very name). Errors name it.
    // The new file that a save killed half-way left beside the file
    // ("<file>.new-XXXXXX") is deleted here, unless a save is running.
    IniFile(const QString& handedName, const QString& defaultFolder);

    QString handedName() const { return handedName_; }
    QString path() const { return path_; }

    // Each write waits until the file is on the disk (the default). A store
    // written very often whose loss to a power cut does no harm (the page
    // counter) skips that wait, which costs milliseconds per write; its file
    // is still replaced whole, never left half written.
    void setDurable(bool durable) { durable_ = durable; }

    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;
    // Every key of a section with its value, in the file's order, from one
    // reading of the file; none when the section is missing.
    Keys readSection(const QString& section) const;

    // Failures throw "Unable to write to " + handedName.
    void writeString(const QString& section, const QString& key, const QString& value);
    void eraseSection(const QString& section);
    // The section erased and written anew with these keys, in one rewrite of
    // the file; no keys leave no section.
    void replaceSection(const QString& section, const Keys& keys);

    static constexpr int MaxValueLength = 2047;

private:
    QString handedName_;
    QString path_;
    bool durable_ = true;
};

} // namespace corvane
