#pragma once

#include <iterator>
#include <utility>

// The lookup map of a static format table: a table is an array of rows ended by a row with an
// empty name. Built on the first call, once, even when threads ask at the same time; each
// table has its own map.
//   const auto &readers = tableMap<QMap<QString, FieldReader>, kImportTable>(
//       [](const CsvImportEntry &row) { return std::make_pair(row.name, row.reader); });
template <class Map, const auto &table, class Entry>
const Map &tableMap(Entry entryOf)
{
    static const Map map = [&entryOf] {
        Map made;
        for (auto row = std::begin(table); row != std::end(table); ++row) {
            auto entry = entryOf(*row);
            if (entry.first.isEmpty())
                break;
            made.insert(std::move(entry.first), std::move(entry.second));
        }
        return made;
    }();
    return map;
}
