#include "devserver/reports.h"

namespace devserver {

std::string ReportTableSql(const char* table, const std::vector<Column>& columns) {
  std::string sql = std::string("CREATE TABLE IF NOT EXISTS ") + table +
                    " (id INTEGER PRIMARY KEY AUTOINCREMENT";
  for (const Column& c : columns) {
    sql += ", ";
    sql += c.column;
    sql += c.kind == Kind::Int ? " INTEGER NOT NULL" : " TEXT NOT NULL";
  }
  sql += ", insert_datetime TEXT NOT NULL)";
  return sql;
}

int64_t InsertReport(Context& ctx, const char* table, const std::vector<Column>& columns,
                     const std::vector<Extra>& extras) {
  std::vector<Value> values;
  values.reserve(columns.size());
  for (const Column& c : columns) {
    if (c.kind == Kind::Int) {
      values.emplace_back(static_cast<int64_t>(ctx.form.Int(c.field)));
    } else {
      values.emplace_back(ctx.form.Text(c.field));
    }
  }
  std::string sql = std::string("INSERT INTO ") + table + " (";
  std::string marks;
  auto add = [&](const char* column) {
    if (!marks.empty()) {
      sql += ", ";
      marks += ", ";
    }
    sql += column;
    marks += "?";
  };
  for (const Column& c : columns) add(c.column);
  for (const Extra& e : extras) add(e.column);
  add("insert_datetime");
  sql += ") VALUES (" + marks + ")";

  auto st = ctx.db.Prepare(sql);
  int index = 1;
  auto bind = [&](const Value& v) {
    if (const int64_t* i = std::get_if<int64_t>(&v)) {
      st->Bind(index++, *i);
    } else {
      st->Bind(index++, std::get<std::string>(v));
    }
  };
  for (const Value& v : values) bind(v);
  for (const Extra& e : extras) bind(e.value);
  st->Bind(index, ctx.NowText());
  st->Run();
  return ctx.db.LastInsertId();
}

}  // namespace devserver
