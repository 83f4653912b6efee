#pragma once
// Stored reports: each posted field goes to a column of the same meaning. Table and column
// names are constants of the operations; only values come from the request.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "devserver/api.h"

namespace devserver {

enum class Kind { Text, Int };

struct Column {
  const char* field;   // the posted name
  const char* column;  // the table's column
  Kind kind;
};

using Value = std::variant<int64_t, std::string>;

struct Extra {
  const char* column;
  Value value;
};

// "CREATE TABLE IF NOT EXISTS" with an id, the columns and insert_datetime.
std::string ReportTableSql(const char* table, const std::vector<Column>& columns);

// Reads every column's field (BadRequest when one is missing or not an integer) and
// inserts one row with the extras; returns the row id.
int64_t InsertReport(Context& ctx, const char* table, const std::vector<Column>& columns,
                     const std::vector<Extra>& extras = {});

}  // namespace devserver
