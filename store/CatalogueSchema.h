#pragma once

namespace kivo {

// The catalogue database's tables as SQL, in the column order that the queries
// rely on where they read by position ("select *"). Used by test fixtures and
// by the sample-catalogue generator.
const char* catalogueSchemaSql();

}  // namespace kivo
