#include "frame/Form.h"

#include "frame/AppContext.h"
#include "platform/Guard.h"

#include <QEvent>
#include <QTimer>
#include <QWindow>

namespace corvane {

Form::Form(AppContext& context, QWidget* parent) : QWidget(parent), context_(context) {}

void Form::FormActivate(QObject*) {}

namespace {

// Asks for activation again once the window is on screen. Without a window
// manager, X11 gives the input focus only to a window that is viewable, so a
// request made right after show() can be lost; and the main window's native
// window is made anew (unmapped and mapped again) when the embedded browser's
// GL surface first appears in it, which drops the focus it had. Either way the
// window would never become active, and its activation handler, which sets the
// program up, would not run. The request follows each new native window until
// the window is active, for a few seconds at most.
class PendingActivation : public QObject {
public:
    explicit PendingActivation(QWidget* widget) : QObject(widget), widget_(widget)
    {
        widget->installEventFilter(this);
        watchHandle();
        QTimer::singleShot(5000, this, [this] { finish(); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget_) {
            if (event->type() == QEvent::WindowActivate)
                QTimer::singleShot(0, this, [this] { finish(); });
            else if (event->type() == QEvent::WinIdChange)
                watchHandle();
        } else if (event->type() == QEvent::Expose && widget_->windowHandle() == watched
                   && widget_->windowHandle()->isExposed() && !widget_->isActiveWindow()) {
            widget_->activateWindow();
        }
        return false;
    }

private:
    void watchHandle()
    {
        if (QWindow* handle = widget_->windowHandle(); handle && handle != handle_) {
            if (handle_)
                handle_->removeEventFilter(this);
            handle_ = handle;
            handle_->installEventFilter(this);
        }
    }
    void finish()
    {
        widget_->removeEventFilter(this);
        if (handle_)
            handle_->removeEventFilter(this);
        deleteLater();
    }

    QWidget* widget_;
    QPointer<QWindow> handle_;
};

} // namespace

void Form::showAndActivate()
{
    show();
    raise();
    activateWindow();
    if (!isActiveWindow())
        new PendingActivation(this);
    // The event comes when the window system has acted, by then the caller
    // has gone on (or is waiting for a page) and would have its work undone
    // by a late activation.
    if (context_.activation)
        context_.activation->activated(this);
}

ActivationTracker::ActivationTracker(QObject* parent) : QObject(parent) {}

bool ActivationTracker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && widget == announced_) {
            // The window system catching up with an activation already run.
            announced_ = nullptr;
            lastActive_ = widget;
            lastKind_ = Kind::Form;
        } else if (widget->isWindow()) {
            becameActive(widget);
        }
    }
    return QObject::eventFilter(watched, event);
}

void ActivationTracker::activated(Form* form)
{
    if (form == lastActive_)
        return;
    const bool fromForm = lastKind_ != Kind::Other;
    lastActive_ = form;
    lastKind_ = Kind::Form;
    // Announced before the handler runs: a message box it shows hands the
    // focus back while it still runs.
    announced_ = form;
    if (fromForm)
        guarded([form] { form->FormActivate(form); })();
}

void ActivationTracker::becameActive(QWidget* widget)
{
    if (widget == lastActive_)
        return;
    const bool fromForm = lastKind_ != Kind::Other;
    auto* form = dynamic_cast<Form*>(widget);
    lastActive_ = widget;
    lastKind_ = form ? Kind::Form : Kind::Other;
    if (form && fromForm) {
        // Another form's activation overtakes one the window system has not
        // caught up with yet.
        announced_ = nullptr;
        guarded([form] { form->FormActivate(form); })();
    }
}

} // namespace corvane
