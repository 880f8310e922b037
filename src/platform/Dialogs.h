#pragma once

#include <QString>

namespace corvane {

// Every message the program shows goes through here, so that tests can answer
// and record them instead of blocking on a message box.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A plain message with an OK button.
    virtual void showMessage(const QString& text) = 0;
    // The general error report's message box.
    virtual void showError(const QString& text) = 0;
    // A Yes/No question; defaultYes says which button Enter presses.
    virtual bool askYesNo(const QString& text, bool defaultYes) = 0;
    // Where to save a file, starting from suggested (a full path); empty
    // when the user cancels.
    virtual QString askSaveFile(const QString& suggested) = 0;
    virtual void beep() = 0;
    // True while one of the program's message boxes is shown.
    virtual bool isShowing() const = 0;
};

class MessageBoxDialogs : public Dialogs {
public:
    void showMessage(const QString& text) override;
    void showError(const QString& text) override;
    bool askYesNo(const QString& text, bool defaultYes) override;
    QString askSaveFile(const QString& suggested) override;
    void beep() override;
    bool isShowing() const override { return showing_ > 0; }

private:
    int showing_ = 0;
};

} // namespace corvane
