#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace corvane {

struct AppContext;

// A window of the program. Its activation handler runs when it becomes the
// program's active window at start or coming from another of the program's
// windows; returning from a message box or dialog is no activation (the main
// window's activation may itself show a message, and would loop).
class Form : public QWidget {
public:
    explicit Form(AppContext& context, QWidget* parent = nullptr);

    virtual void FormActivate(QObject* Sender);

    // Shows, raises and activates the window, as the program does whenever one
    // window brings up another. Its activation handler runs here, before the
    // caller's next step, when this is an activation by the rule above; the
    // window system's activation event that follows later is the same one.
    void showAndActivate();

protected:
    AppContext& context_;
};

// Watches every top-level activation of the application and runs
// Form::FormActivate by the rule above.
class ActivationTracker : public QObject {
public:
    explicit ActivationTracker(QObject* parent = nullptr);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The program made form the active window: runs its activation now, by
    // the same rule, instead of when the window system gets round to it.
    void activated(Form* form);

private:
    void becameActive(QWidget* widget);

    // What was active before, remembered by kind: a message box is usually
    // destroyed by the time the window under it is activated again (on X11
    // the focus comes back asynchronously), and a vanished message box must
    // not pass for "nothing was active yet", the start.
    enum class Kind { Nothing, Form, Other };
    Kind lastKind_ = Kind::Nothing;
    QPointer<QWidget> lastActive_;
    // The form the program activated itself, whose activation event from the
    // window system is still to come. That event is the same activation,
    // even when a message box shown meanwhile has handed the focus back to
    // the window the program came from (which the caller then hides).
    QPointer<Form> announced_;
};

} // namespace corvane
