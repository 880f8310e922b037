#pragma once

#include <QCheckBox>
#include <QFont>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>

#include <functional>
#include <optional>

namespace corvane {

// Gives a new widget its control name, by which tests, screenshots and screen
// readers find it.
template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The base font in bold at the given point size, for label buttons and titles.
QFont boldFont(const QFont& base, int pointSize);

// Controls whose code-side setters have the side effects of the user's
// action. The handler runs directly, not through a signal, so that an error it
// throws reaches the handler that set the control. The user's own clicks and
// edits go through the error guard.

class CheckBox : public QCheckBox {
public:
    explicit CheckBox(const QString& text, QWidget* parent = nullptr);
    // Runs onClick when the state changes, and only then.
    void setCheckedByCode(bool checked);
    std::function<void()> onClick;
};

class LineEdit : public QLineEdit {
public:
    explicit LineEdit(const QString& text = QString(), QWidget* parent = nullptr);
    // Runs onChange when the text changes, and only then.
    void setTextByCode(const QString& text);
    std::function<void()> onChange;
};

// A multi-line text seen as lines. Its text is its lines, each followed by a
// line break, so "one empty line" and "no lines" are different texts.
class Memo : public QPlainTextEdit {
public:
    explicit Memo(QWidget* parent = nullptr);
    QStringList lines() const;
    // Replaces every line; runs onChange every time, as a replaced list does.
    void setLinesByCode(const QStringList& lines);
    void setTextByCode(const QString& text);
    // Adds one line after the last; runs onChange.
    void appendLine(const QString& line);
    // Adds one line at the end and runs onChange, without rewriting the
    // lines before it: a list that grows by a line at a time stays cheap
    // however long it gets.
    void appendLineByCode(const QString& line);
    // While onChange runs for appendLineByCode: the line added, which is the
    // whole change. Nothing for any other change.
    const std::optional<QString>& appendedLine() const { return appended_; }
    std::function<void()> onChange;

    static QStringList splitLines(const QString& text);
    static QString joinLines(const QStringList& lines);

private:
    bool settingByCode_ = false;
    std::optional<QString> appended_;
};

class ComboBox : public QComboBox {
public:
    explicit ComboBox(QWidget* parent = nullptr);
    void setTextByCode(const QString& text);
    std::function<void()> onChange;
};

} // namespace corvane
