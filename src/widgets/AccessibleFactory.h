#pragma once
// Our own screen-reader views of chosen widgets. A widget given one keeps
// it for its life; every other widget gets Qt's.

#include <QAccessibleInterface>

#include <functional>

class QObject;

namespace AccessibleFactory {

using Make = std::function<QAccessibleInterface*(QObject* object)>;

// From now on `object` is seen through the interface that `make` gives
// (made when it is first asked for); `kind` names the view. A view Qt had
// already made for it is dropped.
void expose(QObject* object, const char* kind, Make make);

} // namespace AccessibleFactory
