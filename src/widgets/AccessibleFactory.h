#pragma once
// Our own screen-reader views of chosen widgets. A widget given one keeps
// it for its life; every other widget gets Qt's.

#include <QAccessibleInterface>
#include <QObject>

#include <functional>

namespace AccessibleFactory {

using Make = std::function<QAccessibleInterface*(QObject* object)>;

// From now on `object` is seen through the interface that `make` gives
// (made when it is first asked for); `kind` names the view. A view Qt had
// already made for it is dropped.
void expose(QObject* object, const char* kind, Make make);

// The same with the view `View(widget)` of a widget of class `Widget`.
template <class View, class Widget>
void exposeAs(Widget* widget, const char* kind)
{
    expose(widget, kind, [](QObject* object) -> QAccessibleInterface* {
        auto* typed = qobject_cast<Widget*>(object);
        return typed ? new View(typed) : nullptr;
    });
}

} // namespace AccessibleFactory
