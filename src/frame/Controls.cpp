#include "frame/Controls.h"

#include "platform/Guard.h"

#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace corvane {

QFont boldFont(const QFont& base, int pointSize)
{
    QFont font = base;
    font.setBold(true);
    font.setPointSize(pointSize);
    return font;
}

CheckBox::CheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    connect(this, &QCheckBox::clicked, this, guarded([this](bool) {
                if (onClick)
                    onClick();
            }));
}

void CheckBox::setCheckedByCode(bool checked)
{
    if (isChecked() == checked)
        return;
    {
        const QSignalBlocker blocker(this);
        setChecked(checked);
    }
    if (onClick)
        onClick();
}

LineEdit::LineEdit(const QString& text, QWidget* parent) : QLineEdit(text, parent)
{
    connect(this, &QLineEdit::textEdited, this, guarded([this](const QString&) {
                if (onChange)
                    onChange();
            }));
}

void LineEdit::setTextByCode(const QString& text)
{
    if (this->text() == text)
        return;
    {
        const QSignalBlocker blocker(this);
        setText(text);
    }
    if (onChange)
        onChange();
}

Memo::Memo(QWidget* parent) : QPlainTextEdit(parent)
{
    // Lines hold words, never tabs (a tab would never match a word): Tab
    // moves on to the next control, as in every other field.
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, guarded([this] {
                if (!settingByCode_ && onChange)
                    onChange();
            }));
}

QStringList Memo::splitLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

QString Memo::joinLines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1Char('\n');
    return text;
}

QStringList Memo::lines() const
{
    return splitLines(toPlainText());
}

void Memo::setLinesByCode(const QStringList& lines)
{
    setTextByCode(joinLines(lines));
}

void Memo::appendLine(const QString& line)
{
    // appendPlainText would start a new paragraph after the line break that
    // ends the text, leaving an empty line between.
    setLinesByCode(lines() << line);
}

void Memo::setTextByCode(const QString& text)
{
    settingByCode_ = true;
    setPlainText(text);
    settingByCode_ = false;
    if (onChange)
        onChange();
}

void Memo::appendLineByCode(const QString& line)
{
    // The text is its lines, each followed by a line break, so the end is
    // where the next line starts. A text that does not end so (typed, or set
    // as a text) gets the whole lines back first.
    if (!document()->lastBlock().text().isEmpty()) {
        setLinesByCode(lines() << line);
        return;
    }
    settingByCode_ = true;
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(line + QLatin1Char('\n'));
    settingByCode_ = false;
    appended_ = line;
    struct Forget {
        std::optional<QString>& line;
        ~Forget() { line.reset(); }
    } forget{appended_};
    if (onChange)
        onChange();
}

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent)
{
    connect(this, &QComboBox::currentTextChanged, this, guarded([this](const QString&) {
                if (onChange)
                    onChange();
            }));
}

void ComboBox::setTextByCode(const QString& text)
{
    if (currentText() == text)
        return;
    {
        const QSignalBlocker blocker(this);
        if (isEditable())
            setEditText(text);
        else
            setCurrentIndex(findText(text));
    }
    if (onChange)
        onChange();
}

} // namespace corvane
