/*
 * Shows the program's messages, questions and save-file prompts through Qt's standard dialogs,
 * each titled with the application's display name and parented to the active window. Every call
 * that opens a box holds a Showing while the box is open, so isShowing stays true while any box is
 * open, nested ones included.
 */
#include "platform/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace corvane {

namespace {

// Counts up when built and down when destroyed, so the count also drops when the dialog call exits
// by an exception.
struct Showing {
    explicit Showing(int& count) : count_(count) { ++count_; }
    ~Showing() { --count_; }
    int& count_;
};

QString title()
{
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Corvane") : name;
}

} // namespace

void MessageBoxDialogs::showMessage(const QString& text)
{
    Showing showing(showing_);
    QMessageBox::information(QApplication::activeWindow(), title(), text);
}

void MessageBoxDialogs::showError(const QString& text)
{
    Showing showing(showing_);
    QMessageBox::critical(QApplication::activeWindow(), title(), text);
}

bool MessageBoxDialogs::askYesNo(const QString& text, bool defaultYes)
{
    Showing showing(showing_);
    const auto answer = QMessageBox::question(QApplication::activeWindow(), title(), text,
                                              QMessageBox::Yes | QMessageBox::No,
                                              defaultYes ? QMessageBox::Yes : QMessageBox::No);
    return answer == QMessageBox::Yes;
}

QString MessageBoxDialogs::askSaveFile(const QString& suggested)
{
    Showing showing(showing_);
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title(), suggested);
}

void MessageBoxDialogs::beep()
{
    QApplication::beep();
}

} // namespace corvane
