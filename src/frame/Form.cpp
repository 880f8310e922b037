#include "frame/Form.h"

#include "platform/Guard.h"

#include <QEvent>

namespace corvane {

Form::Form(AppContext& context, QWidget* parent) : QWidget(parent), context_(context) {}

void Form::FormActivate(QObject*) {}

void Form::showAndActivate()
{
    show();
    raise();
    activateWindow();
}

ActivationTracker::ActivationTracker(QObject* parent) : QObject(parent) {}

bool ActivationTracker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && widget != lastActive_) {
            QWidget* previous = lastActive_;
            lastActive_ = widget;
            auto* form = dynamic_cast<Form*>(widget);
            const bool fromForm = previous == nullptr || dynamic_cast<Form*>(previous) != nullptr;
            if (form && fromForm)
                guarded([form] { form->FormActivate(form); })();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace corvane
