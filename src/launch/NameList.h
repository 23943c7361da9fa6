#pragma once
// A message's list of names kept short: the first few, then how many more.

#include <QString>
#include <QStringList>
#include <QStringView>

// The first `shown` names joined by `separator`; when there are more,
// `beforeRest` and "and K more" follow, K being the names left out.
QString firstNamesAndMore(const QStringList& names, qsizetype shown, QStringView separator, QStringView beforeRest);
