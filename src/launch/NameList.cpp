/*
 * Shortens a list of names for a message: five names with three shown end in "and 2 more".
 */
#include "launch/NameList.h"

QString firstNamesAndMore(const QStringList& names, qsizetype shown, QStringView separator, QStringView beforeRest)
{
    QString list = names.mid(0, shown).join(separator);
    if (names.size() > shown) {
        list += beforeRest;
        list += QStringLiteral("and %1 more").arg(names.size() - shown);
    }
    return list;
}
