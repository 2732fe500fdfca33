/*
 * Builds a synthetic SQLite catalogue: the schema first, then brands, then fragrances, then one
 * data_update row, with the inserts in a single transaction. One seeded generator feeds every
 * random draw, so the order of the draws is part of the result and an extra draw shifts those
 * after it. Brands come first because a fragrance row copies its brand's name from a list filled
 * in the brand loop. The flag ok links the stages: after a failure the remaining ones are skipped,
 * while the statements and the connection are still released.
 */
#include "bench/BenchCatalogue.h"

#include "store/CatalogueSchema.h"

#include <QFile>

#include <sqlite3.h>

#include <random>

namespace kivo::bench {

namespace {

const char* const kWords[] = {"Rose",    "Amber",   "Oud",      "Musk",     "Vanilla", "Iris",   "Cedar",
                              "Citrus",  "Jasmine", "Neroli",   "Patchouli", "Vetiver", "Tonka",  "Bergamot",
                              "Leather", "Tobacco", "Fig",      "Lavender", "Orchid",  "Peony"};
const char* const kAdjectives[] = {"Noir", "Blanc", "Absolue", "Intense", "Eau", "Wild", "Velvet", "Golden", "Midnight",
                                   "Secret"};
const char* const kSyllables[] = {"Ma", "Lo", "Ve", "Ri", "Sa", "Tor", "Kel", "Dum", "Fa", "Qui", "Ber", "Nox"};

template <typename T, size_t N>
const char* pick(std::mt19937& random, T (&list)[N])
{
    // The distribution includes both ends, hence N - 1: the 20 words give indexes 0 to 19.
    return list[std::uniform_int_distribution<size_t>(0, N - 1)(random)];
}

bool exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void bindText(sqlite3_stmt* st, int index, const QByteArray& text)
{
    // A null QByteArray becomes SQL NULL, while an empty one that is not null is stored as empty
    // text.
    if (text.isNull()) {
        sqlite3_bind_null(st, index);
    } else {
        // SQLITE_TRANSIENT has SQLite copy the bytes at once. Callers pass temporaries such as
        // name.toLower(), which are gone before sqlite3_step reads the binding.
        sqlite3_bind_text(st, index, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
}

}  // namespace

bool writeBenchCatalogue(const QString& path, int fragrances, unsigned seed)
{
    // sqlite3_open would open a file left from an earlier run with its tables and rows still in
    // it.
    QFile::remove(path);
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    std::mt19937 random(seed);
    bool ok = exec(db, catalogueSchemaSql()) && exec(db, "begin");

    // Integer division gives 25 fragrances 2 brands and 5 fragrances 0, which is raised to 1 so
    // that the brand draw below has a valid range.
    const int brands = std::max(1, fragrances / 10);
    QList<QByteArray> brandNames;
    sqlite3_stmt* brand = nullptr;
    // The values fill the columns by position, so the count of question marks must equal the brand
    // table's columns. If ok is already false, the statement stays null, which sqlite3_finalize
    // accepts.
    ok = ok && sqlite3_prepare_v2(db, "insert into brand values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &brand,
                                  nullptr) == SQLITE_OK;
    for (int i = 1; ok && i <= brands; ++i) {
        const QByteArray name = QByteArray(pick(random, kSyllables)) + pick(random, kSyllables) + ' ' +
                                pick(random, kWords) + ' ' + QByteArray::number(i);
        // Brand i sits at index i - 1, which the fragrance loop relies on.
        brandNames.append(name);
        sqlite3_bind_int(brand, 1, i);
        bindText(brand, 2, name);
        for (int flag = 3; flag <= 14; ++flag) {
            sqlite3_bind_int(brand, flag, std::uniform_int_distribution<int>(0, 9)(random) == 0 ? 1 : 0);
        }
        sqlite3_bind_int(brand, 15, i % 50);
        sqlite3_bind_double(brand, 16, 1.4e9 + i);
        bindText(brand, 17, name.toLower());
        sqlite3_bind_int(brand, 18, 1 + i / 3);
        ok = sqlite3_step(brand) == SQLITE_DONE;
        // Makes the statement ready to run again. Its old bindings stay, but each pass binds all
        // 18 anew.
        sqlite3_reset(brand);
    }
    sqlite3_finalize(brand);

    sqlite3_stmt* fragrance = nullptr;
    ok = ok && sqlite3_prepare_v2(db,
                                  "insert into fragrance values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
                                  "?,?,?,?,?,?)",
                                  -1, &fragrance, nullptr) == SQLITE_OK;
    for (int i = 1; ok && i <= fragrances; ++i) {
        const int brandId = std::uniform_int_distribution<int>(1, brands)(random);
        const QByteArray& brandName = brandNames.at(brandId - 1);
        const QByteArray name = QByteArray(pick(random, kAdjectives)) + ' ' + pick(random, kWords) + ' ' +
                                QByteArray::number(i);
        // A draw of 0 out of 0 to 4 gives a null name, so about one translation in five is stored
        // as NULL.
        auto translation = [&](const char* suffix) {
            return std::uniform_int_distribution<int>(0, 4)(random) == 0 ? QByteArray() : name + ' ' + suffix;
        };
        const QByteArray image = "fragrance_" + QByteArray::number(i) + ".png";
        // c numbers the parameters in column order, so a column added to the schema needs its bind
        // at the same place here and one more question mark above.
        int c = 1;
        sqlite3_bind_int(fragrance, c++, i);                                        // id
        bindText(fragrance, c++, name);                                             // name
        bindText(fragrance, c++, name.toLower());                                   // phonetic
        sqlite3_bind_int(fragrance, c++, brandId);                                  // brand_id
        bindText(fragrance, c++, brandName);                                        // brand_name
        sqlite3_bind_int(fragrance, c++, 1 + i % 3);                                // gender_id
        sqlite3_bind_int(fragrance, c++, i % 14);                                   // family_id
        sqlite3_bind_int(fragrance, c++, i % 40);                                   // sub_family_id
        sqlite3_bind_int(fragrance, c++, i % 5);                                    // note_id
        bindText(fragrance, c++, i % 7 == 0 ? QByteArray("Y") : QByteArray("X"));  // sub_note_id
        bindText(fragrance, c++, "A fragrance of " + name);                         // salesbites
        bindText(fragrance, c++, "FR");                                             // country
        sqlite3_bind_int(fragrance, c++, 1 + i % 12);                               // month
        sqlite3_bind_int(fragrance, c++, 1990 + i % 35);                            // year
        bindText(fragrance, c++, "xl_" + image);                                    // xlarge_image
        bindText(fragrance, c++, "l_" + image);                                     // large_image
        bindText(fragrance, c++, "m_" + image);                                     // medium_image
        bindText(fragrance, c++, "s_" + image);                                     // small_image
        bindText(fragrance, c++, name.toUpper());                                   // eng_search
        bindText(fragrance, c++, brandName.toUpper());                              // brand_search
        sqlite3_bind_int(fragrance, c++, i % 2);                                    // show_notes
        sqlite3_bind_int(fragrance, c++, i);                                        // story_id
        sqlite3_bind_int(fragrance, c++, i % 20 == 0 ? 1 : 0);                      // limited
        sqlite3_bind_int(fragrance, c++, i % 30 == 0 ? 1 : 0);                      // discontinued
        sqlite3_bind_double(fragrance, c++, 1.45e9 + i * 10.5);                     // last_modified
        // Every seventh fragrance is out of stock, the same ones that have sub-note Y, for example
        // ids 7 and 14.
        sqlite3_bind_int(fragrance, c++, i % 7 == 0 ? 0 : 1);                       // stocked
        bindText(fragrance, c++, QByteArray::number(100000 + i));                   // external_product_id
        bindText(fragrance, c++, translation("FR"));                                // fr_name
        bindText(fragrance, c++, translation("NL"));                                // nl_name
        sqlite3_bind_int(fragrance, c++, i % 11 == 0 ? 1 : 0);                      // new
        sqlite3_bind_int(fragrance, c++, i % 13 == 0 ? 1 : 0);                      // online_only
        bindText(fragrance, c++, translation("DE"));                                // de_name
        ok = sqlite3_step(fragrance) == SQLITE_DONE;
        sqlite3_reset(fragrance);
    }
    sqlite3_finalize(fragrance);
    // The commit runs only if all inserts succeeded; otherwise closing the connection rolls the
    // open transaction back.
    ok = ok && exec(db, "insert into data_update values (1, 1500000000)") && exec(db, "commit");
    sqlite3_close(db);
    return ok;
}

}  // namespace kivo::bench
