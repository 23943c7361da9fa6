#include "widgets/AccessibleFactory.h"

#include <QAccessible>
#include <QHash>
#include <QObject>
#include <QVariant>

namespace AccessibleFactory {

namespace {

constexpr char kViewProperty[] = "marqueeAccessibleView";

QHash<QByteArray, Make>& makers()
{
    static QHash<QByteArray, Make> registered;
    return registered;
}

QAccessibleInterface* factory(const QString&, QObject* object)
{
    const QByteArray kind = object->property(kViewProperty).toByteArray();
    if (kind.isEmpty())
        return nullptr;
    const auto found = makers().constFind(kind);
    return found == makers().constEnd() ? nullptr : (*found)(object);
}

} // namespace

void expose(QObject* object, const char* kind, Make make)
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
    if (!makers().contains(kind))
        makers().insert(kind, std::move(make));
    // A view made earlier (an event of the widget's construction asks for
    // one) is dropped, so that the next question makes ours.
    if (QAccessibleInterface* earlier = QAccessible::queryAccessibleInterface(object))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(earlier));
    object->setProperty(kViewProperty, QByteArray(kind));
}

} // namespace AccessibleFactory
