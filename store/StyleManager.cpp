/*
 * Reads styles from the database and turns a style id into a picture name. The two multi-column
 * queries share styleFromRow, which picks the name for the stored user language, while the lookup
 * by id fetches the base name alone. The picture functions touch no database and work from the id.
 */
#include "store/StyleManager.h"

#include "platform/core/LanguageUtil.h"

namespace kivo {

namespace {

enum Slot { kForFragrance, kAll, kFind };

// The picture names by style id, 1 to 8.
const char* const kStylePictures[] = {"delicious", "earthy", "elegant", "fresh",
                                      "funfruity", "romantic", "sensual", "sauve"};

QString pictureName(const char* prefix, qint64 styleId)
{
    if (styleId < 1 || styleId > 8) {
        return {};
    }
    // Ids start at 1 and the array at 0, so prefix "button_" with id 4 reads entry 3 and gives
    // "button_fresh".
    return QLatin1String(prefix) + QLatin1String(kStylePictures[styleId - 1]);
}

// A row of id, name, fr_name, nl_name, de_name.
FragranceStylePtr styleFromRow(const Statement& st, const QString& language)
{
    auto style = std::make_shared<FragranceStyle>();
    style->styleId = st.columnInt32(0);
    style->name =
        LanguageUtil::chooseText(language, st.columnText(1), st.columnText(2), st.columnText(3), st.columnText(4));
    return style;
}

}  // namespace

FragranceStylePtr StyleManager::styleForFragrance(const Fragrance& fragrance)
{
    const QString language = LanguageUtil::userLanguage();
    Statement st = statement(kForFragrance,
                             "select s.id, s.name, s.fr_name, s.nl_name, s.de_name from style_recommendation sr, "
                             "style s where sr.fragrance_id = ? and sr.style_id = s.id");
    st.bindInt32(1, fragrance.fragranceId);
    FragranceStylePtr found;
    // Steps through to the last row, each one replacing the one before; with no row, found stays
    // null.
    while (st.step()) {
        found = styleFromRow(st, language);
    }
    return found;
}

QList<FragranceStylePtr> StyleManager::findAllStyles()
{
    const QString language = LanguageUtil::userLanguage();
    // styleFromRow reads by position, so the table's own column order must stay id, name, fr_name,
    // nl_name, de_name.
    Statement st = statement(kAll, "select * from style");
    QList<FragranceStylePtr> result;
    while (st.step()) {
        result.append(styleFromRow(st, language));
    }
    return result;
}

FragranceStylePtr StyleManager::findStyle(qint64 styleId)
{
    return lookup(kFind, "select name from style where id = ?", &FragranceStyle::styleId, styleId,
                  {&FragranceStyle::name});
}

QString StyleManager::imageForStyle(const FragranceStyle& style)
{
    return pictureName("button_", style.styleId);
}

QString StyleManager::headerImageForStyle(const FragranceStyle& style)
{
    return pictureName("header_", style.styleId);
}

}  // namespace kivo
