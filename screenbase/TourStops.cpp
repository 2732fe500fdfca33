#include "screenbase/TourStops.h"

namespace kivo {

namespace {

QList<std::pair<QString, TourStops::Step>>& stops()
{
    static QList<std::pair<QString, TourStops::Step>> list;
    return list;
}

}  // namespace

void TourStops::add(const QString& name, Step step)
{
    stops().append({name, std::move(step)});
}

const QList<std::pair<QString, TourStops::Step>>& TourStops::all()
{
    return stops();
}

}  // namespace kivo
