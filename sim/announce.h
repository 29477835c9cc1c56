#pragma once

#include <string>

namespace sim {

// $XDG_RUNTIME_DIR/tessarel/coordinators, or /tmp/tessarel-<uid>/coordinators.
std::string announce_dir();

// The link NAME -> terminal path in the announce folder, held while the
// simulator runs. A lock file beside it (".NAME.lock", hidden from discovery)
// keeps two simulators from announcing the same name; a link left behind by
// one that died is replaced.
class Announcement {
public:
    Announcement() = default;
    ~Announcement() { withdraw(); }
    Announcement(const Announcement&) = delete;
    Announcement& operator=(const Announcement&) = delete;

    // Creates the folders (mode 0700) where missing, refuses folders that are
    // not the user's own or that others may write, and places the link.
    bool announce(const std::string& name, const std::string& target, std::string& error);

    // Removes the link (if it still leads to our terminal) and the lock.
    // Safe to call more than once.
    void withdraw();

    const std::string& link_path() const { return link_; }

private:
    std::string link_;
    std::string lock_;
    std::string target_;
    int lock_fd_ = -1;
};

}  // namespace sim
