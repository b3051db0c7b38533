#pragma once
// The folder a server's checks make their scratch folders in: one per server process, below the temporary folder
// (TMPDIR), named floeward-server-XXXXXX and holding a lock file the process keeps locked while it lives. A server
// killed mid-check leaves its folder behind; the next server started on the machine removes every such folder
// whose lock nobody holds, so that two servers running side by side never touch each other's.

#include <string>

class CheckScratch {
public:
    // Makes this server's folder below `parent` after removing the dead servers' ones; throws
    // std::runtime_error saying why when it cannot.
    explicit CheckScratch(const std::string& parent);
    ~CheckScratch();  // removes the folder
    CheckScratch(const CheckScratch&) = delete;
    CheckScratch& operator=(const CheckScratch&) = delete;

    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
    int lock_ = -1;
};

// Removes the folders below `parent` that a dead server left (see above); gives how many.
int RemoveDeadServersScratch(const std::string& parent);
