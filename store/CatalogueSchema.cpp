/*
 * Holds the SQL script that creates the tables of an empty catalogue, without rows. The column
 * order of fragrance and brand is the one FragranceColumns and BrandColumns count on, so a column
 * moved or inserted here shifts the positions read there. The script creates every table that
 * CatalogueCheck::requiredTables() names, and also family_recommendation and
 * sub_family_recommendation, which that list leaves out.
 */
#include "store/CatalogueSchema.h"

namespace kivo {

// Returns a pointer to a string literal, which stays valid for the whole run and must not be
// freed. The script holds many statements, so it needs a call that runs them all, such as
// sqlite3_exec(); sqlite3_prepare_v2() compiles just the first. There is no "if not exists", so it
// fails on a database that already has one of these tables.
const char* catalogueSchemaSql()
{
    // SQLite keeps the text of each statement in its schema table, and CatalogueDelta compares and
    // hashes that text: even a change of spacing inside a statement makes make() refuse a pair of
    // old and new files. The link tables have no primary key, so their rows are told apart by
    // rowid alone and duplicates are possible. In data_update the date must remain the second
    // column, where check() reads it. A database fresh from this script passes probe(), but
    // check() refuses it until it has a date and a fragrance.
    return R"SQL(
CREATE TABLE fragrance (
  id INTEGER PRIMARY KEY,
  name TEXT,
  phonetic TEXT,
  brand_id INTEGER,
  brand_name TEXT,
  gender_id INTEGER,
  family_id INTEGER,
  sub_family_id INTEGER,
  note_id INTEGER,
  sub_note_id TEXT,
  salesbites TEXT,
  country TEXT,
  month INTEGER,
  year INTEGER,
  xlarge_image TEXT,
  large_image TEXT,
  medium_image TEXT,
  small_image TEXT,
  eng_search TEXT,
  brand_search TEXT,
  show_notes INTEGER,
  story_id INTEGER,
  limited INTEGER,
  discontinued INTEGER,
  last_modified REAL,
  stocked INTEGER,
  external_product_id TEXT,
  fr_name TEXT,
  nl_name TEXT,
  new INTEGER,
  online_only INTEGER,
  de_name TEXT
);
CREATE TABLE brand (
  id INTEGER PRIMARY KEY,
  name TEXT,
  niche INTEGER, selective INTEGER, mass INTEGER, masstige INTEGER, direct_retail INTEGER,
  artist INTEGER, automobile INTEGER, celebrity INTEGER, fashion_designer INTEGER,
  fashion_retailer INTEGER, luxury INTEGER, sporty INTEGER,
  owner_id INTEGER,
  last_modified REAL,
  eng_search TEXT,
  consolidated_brand_id INTEGER
);
CREATE TABLE consolidated_brand (id INTEGER PRIMARY KEY, name TEXT);
CREATE TABLE family (
  id INTEGER PRIMARY KEY,
  name TEXT,
  family_group TEXT,
  description TEXT,
  fr_name TEXT,
  nl_name TEXT,
  de_name TEXT,
  last_modified REAL
);
CREATE TABLE gender (id INTEGER PRIMARY KEY, name TEXT, last_modified REAL);
CREATE TABLE note (
  id INTEGER PRIMARY KEY, name TEXT, fr_name TEXT, nl_name TEXT, de_name TEXT,
  sort_order INTEGER, last_modified REAL
);
CREATE TABLE sub_note (id TEXT PRIMARY KEY, sub_note TEXT, last_modified REAL);
CREATE TABLE note_consolidated (
  id INTEGER PRIMARY KEY, name TEXT, fr_name TEXT, nl_name TEXT, de_name TEXT, last_modified REAL
);
CREATE TABLE note_consolidated_fragrance_link (note_consolidated_id INTEGER, fragrance_id INTEGER);
CREATE TABLE accord (id INTEGER PRIMARY KEY, name TEXT, last_modified REAL, note_consolidated_id INTEGER);
CREATE TABLE accord_type (id INTEGER PRIMARY KEY, accord_type TEXT);
CREATE TABLE accord_fragrance_link (
  fragrance_id INTEGER, accord_id INTEGER, accord_type_id INTEGER, dominant INTEGER,
  impressions INTEGER, last_modified REAL, note_consolidated_id INTEGER
);
CREATE TABLE pyramid (id INTEGER PRIMARY KEY, name TEXT, last_modified REAL, note_consolidated_id INTEGER);
CREATE TABLE pyramid_type (id INTEGER PRIMARY KEY, type TEXT, last_modified REAL);
CREATE TABLE pyramid_fragrance_link (
  pyramid_id INTEGER, pyramid_type_id INTEGER, fragrance_id INTEGER, dominant INTEGER,
  impressions INTEGER, last_modified REAL, note_consolidated_id INTEGER
);
CREATE TABLE story (
  id INTEGER PRIMARY KEY, story TEXT, fr_story TEXT, nl_story TEXT, de_story TEXT, last_modified REAL
);
CREATE TABLE creative_direction (fragrance_id INTEGER, direction TEXT, last_modified REAL);
CREATE TABLE owner (id INTEGER PRIMARY KEY, name TEXT, url TEXT, last_modified REAL);
CREATE TABLE supplier (id INTEGER PRIMARY KEY, name TEXT, url TEXT, last_modified REAL);
CREATE TABLE bottle_designer (id INTEGER PRIMARY KEY, name TEXT, url TEXT, last_modified REAL);
CREATE TABLE perfumer (id INTEGER PRIMARY KEY, name TEXT, last_modified REAL);
CREATE TABLE supplier_fragrance_link (supplier_id INTEGER, fragrance_id INTEGER, last_modified REAL);
CREATE TABLE perfumer_fragrance_link (perfumer_id INTEGER, fragrance_id INTEGER, last_modified REAL);
CREATE TABLE bottle_designer_fragrance_link (fragrance_id INTEGER, bottle_designer_id INTEGER, last_modified REAL);
CREATE TABLE recommendation (
  parent_fragrance_id INTEGER, recommendation_fragrance_id INTEGER, family_id INTEGER, note_id INTEGER,
  sub_note_id INTEGER, line INTEGER, priority INTEGER, gender INTEGER
);
CREATE TABLE family_recommendation (family_id INTEGER, fragrance_id INTEGER, priority INTEGER);
CREATE TABLE style_recommendation (style_id INTEGER, fragrance_id INTEGER, priority INTEGER);
CREATE TABLE sub_family_recommendation (sub_family_id INTEGER, fragrance_id INTEGER, priority INTEGER);
CREATE TABLE style (id INTEGER PRIMARY KEY, name TEXT, fr_name TEXT, nl_name TEXT, de_name TEXT);
CREATE TABLE data_update (id INTEGER PRIMARY KEY, last_update REAL);
CREATE TABLE client_profile (id INTEGER PRIMARY KEY, name TEXT, createdon TEXT);
)SQL";
}

}  // namespace kivo
