#include "settings/OptionTable.h"

namespace {

// The rows sorted by one of their positions. A position that is missing or
// taken twice leaves a null entry, which the table's test catches.
OptionOrder ordered(int OptionRow::*position)
{
    OptionOrder order{};
    for (const OptionRow& row : kOptionRows) {
        const int at = row.*position;
        if (at >= 0 && at < int(order.size()) && order[std::size_t(at)] == nullptr)
            order[std::size_t(at)] = &row;
    }
    return order;
}

} // namespace

const OptionRow& optionRow(std::int16_t OptionValues::*value)
{
    for (const OptionRow& row : kOptionRows) {
        if (row.value == value)
            return row;
    }
    // Every member of OptionValues has its row (the table's test holds it).
    Q_UNREACHABLE();
    return kOptionRows.front();
}

const OptionOrder& optionsInSaveOneOrder()
{
    static const OptionOrder order = ordered(&OptionRow::saveOnePosition);
    return order;
}

const OptionOrder& optionsInLoadOrder()
{
    static const OptionOrder order = ordered(&OptionRow::loadPosition);
    return order;
}

const OptionOrder& optionsInSwitchOrder()
{
    static const OptionOrder order = ordered(&OptionRow::switchPosition);
    return order;
}

QStringList valuesInValueOrder(const OptionValues& values)
{
    QStringList texts;
    texts.reserve(int(kOptionRows.size()));
    for (const OptionRow& row : kOptionRows)
        texts << optionValueText(values.*row.value);
    return texts;
}

OptionValues fromValueOrder(const QStringList& values)
{
    OptionValues v;
    for (std::size_t position = 0; position < kOptionRows.size(); ++position)
        v.*kOptionRows[position].value = optionValueFromText(values.value(int(position)));
    return v;
}
