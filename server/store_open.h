#pragma once
// The store a --db value names: "sqlite:PATH" for one file, or a libpq connection URI ("postgresql://..." or
// "postgres://...") for a PostgreSQL database several servers may share.

#include <memory>
#include <string>
#include <string_view>

#include "server/store.h"

bool IsDatabaseName(std::string_view database);

// Opens it and brings its schema up to date; throws std::runtime_error (with why) when it cannot.
std::unique_ptr<RunStore> OpenRunStore(const std::string& database);

// The database as a log line may name it: a URI's password left out.
std::string DatabaseForLog(const std::string& database);
