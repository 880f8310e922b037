#pragma once

#include "platform/IniFile.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace corvane {

// Keeps a window's listed properties in a section of an ini file. Each entry
// is named as in the file ("fldClipID.Text") and reaches its control through a
// getter and a setter; the setter is the window's code-side setter, so a
// restored value has the side effects a user's change would have (a check box
// that changes runs its click handler, a field that changes its change handler).
class FormState {
public:
    FormState(IniFile& store, const QString& section);

    void addText(const QString& name, std::function<QString()> get, std::function<void(const QString&)> set);
    void addChecked(const QString& name, std::function<bool()> get, std::function<void(bool)> set);
    void addInteger(const QString& name, std::function<long long()> get, std::function<void(long long)> set);
    void addLines(const QString& name, std::function<QStringList()> get, std::function<void(const QStringList&)> set);

    // Reads every entry back, in the list's order. A value that cannot be read
    // or set is skipped without a message.
    void restore();
    // Writes every entry; throws "Unable to write to %s" on a failed write.
    void save();
    // The save at the window's destruction: nothing when saved since the
    // restore.
    void saveIfUnsaved();
    // The window is going away: save unless saved since the restore or
    // discarded. A failed write is reported through the general error report,
    // since nothing is left to end; the program goes on ending.
    void saveAtDestruction();
    // A program that could not start saves nothing.
    void discard() { discarded_ = true; }
    bool savedSinceRestore() const { return saved_; }

    // Blanks and control characters at both ends removed, as the store keeps values.
    static QString trimmed(const QString& text);
    // The decimal value of text, or 0 when it is no number.
    static long long toWholeNumber(const QString& text);
    // The lines a list's section holds, or none when its Count is not above 0
    // (the list then keeps its lines).
    static std::optional<QStringList> listItems(const IniFile::Keys& keys);

private:
    enum class Kind { Text, Checked, Integer, Lines };
    struct Entry {
        QString name;
        Kind kind;
        std::function<QString()> getText;
        std::function<void(const QString&)> setText;
        std::function<QStringList()> getLines;
        std::function<void(const QStringList&)> setLines;
    };

    void restoreEntry(const Entry& entry);
    void saveEntry(const Entry& entry);

    IniFile& store_;
    QString section_;
    std::vector<Entry> entries_;
    bool saved_ = false;
    bool discarded_ = false;
};

} // namespace corvane
