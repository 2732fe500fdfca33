#include "store/RecommendationManager.h"

#include <QSet>

namespace kivo {

namespace {

enum Slot { kAll, kByGender };

// Builds the rows in order, keeping the first (best) row of every recommended
// fragrance.
QList<RecommendationPtr> distinctRecommendations(Statement& st)
{
    QList<RecommendationPtr> result;
    QSet<qint64> seen;
    while (st.step()) {
        auto r = std::make_shared<Recommendation>();
        r->parentFragranceId = st.columnInt(0);
        r->recommendationFragranceId = st.columnInt(1);
        r->familyId = st.columnInt(2);
        r->noteId = st.columnInt(3);
        r->subNoteId = st.columnInt(4);
        r->line = st.columnInt(5);
        r->priority = st.columnInt(6);
        r->genderId = st.columnInt(7);
        if (!seen.contains(r->recommendationFragranceId)) {
            seen.insert(r->recommendationFragranceId);
            result.append(std::move(r));
        }
    }
    return result;
}

}  // namespace

StatementCache RecommendationManager::cache_;

RecommendationManager::RecommendationManager() : QueryService(cache_) {}

QList<RecommendationPtr> RecommendationManager::findRecommendationsforFragrance(const Fragrance& fragrance)
{
    Statement st = statement(kAll,
                             "select r.* from recommendation r, fragrance f where r.parent_fragrance_id = (select "
                             "parent_fragrance_id from recommendation where parent_fragrance_id = ?) and "
                             "r.recommendation_fragrance_id = f.id order by r.line asc, r.priority asc, f.name");
    st.bindInt(1, fragrance.fragranceId);
    return distinctRecommendations(st);
}

QList<RecommendationPtr> RecommendationManager::findRecommendationsforFragrance(const Fragrance& fragrance,
                                                                                qint64 filterByGender)
{
    Statement st = statement(kByGender,
                             "select r.* from recommendation r, fragrance f where r.parent_fragrance_id = (select "
                             "parent_fragrance_id from recommendation where parent_fragrance_id = ?) and "
                             "r.recommendation_fragrance_id = f.id and r.gender = ? order by r.line asc, "
                             "r.priority asc, f.name");
    st.bindInt(1, fragrance.fragranceId);
    st.bindInt(2, filterByGender);
    return distinctRecommendations(st);
}

}  // namespace kivo
