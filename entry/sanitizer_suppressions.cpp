// Built into the game only with FLOEWARD_SANITIZE: what LeakSanitizer is not to report at the game's exit, as
// tests/lsan.supp does for the tests. On a desktop SDL reaches libdbus, which keeps a small block for the life
// of the process; reported, it turned every exit into a failure (and cut the game's unflushed output).
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus\n"; }
