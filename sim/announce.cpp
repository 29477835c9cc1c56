/*
 * Publishes a running simulator under a name as a symbolic link in a per-user coordinators folder,
 * with a lock file so only one process holds each name. announce checks or creates both private
 * folders, takes a non-blocking exclusive flock on the hidden lock file, then renames a freshly
 * made temporary link over the named link. withdraw undoes this, removing the link only if it
 * still points at the target this object wrote. lock_fd_ being non-negative marks a held
 * announcement.
 */
#include "announce.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace sim {

namespace {

// Uses $XDG_RUNTIME_DIR/tessarel when that is set and non-empty, else a per-uid folder under /tmp,
// e.g. uid 1000 gives /tmp/tessarel-1000.
std::string base_dir() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] != '\0') {
        return std::string(runtime) + "/tessarel";
    }
    return "/tmp/tessarel-" + std::to_string(getuid());
}

// Makes `path` a folder of mode 0700 if it is missing, and checks that it is
// a real folder of this user that nobody else may write.
bool private_folder(const std::string& path, std::string& error) {
    if (mkdir(path.c_str(), 0700) == 0) {
        chmod(path.c_str(), 0700);  // whatever the umask made of it
    } else if (errno != EEXIST) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // lstat rather than stat, so a symbolic link at path is refused as not a folder instead of
    // being followed.
    if (lstat(path.c_str(), &st) != 0) {
        error = "cannot examine " + path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = "refusing " + path + ": not a folder";
        return false;
    }
    if (st.st_uid != getuid()) {
        error = "refusing " + path + ": owned by another user";
        return false;
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        error = "refusing " + path + ": writable by group or others";
        return false;
    }
    return true;
}

}  // namespace

std::string announce_dir() {
    return base_dir() + "/coordinators";
}

bool Announcement::announce(const std::string& name, const std::string& target,
                            std::string& error) {
    const std::string base = base_dir();
    const std::string dir = base + "/coordinators";
    if (!private_folder(base, error) || !private_folder(dir, error)) {
        return false;
    }
    const std::string lock = dir + "/." + name + ".lock";
    const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = "cannot open " + lock + ": " + std::strerror(errno);
        return false;
    }
    // LOCK_NB makes a second simulator of the same name fail at once; the lock lasts while fd
    // stays open.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        error = "a simulator named " + name + " is already running in " + dir;
        return false;
    }
    const std::string link = dir + "/" + name;
    // The pid keeps temporaries of different processes apart, and the unlink clears a stale one
    // because symlink fails on an existing path; rename then replaces any old link in one step.
    const std::string temp = dir + "/." + name + ".new" + std::to_string(getpid());
    unlink(temp.c_str());
    if (symlink(target.c_str(), temp.c_str()) != 0 || rename(temp.c_str(), link.c_str()) != 0) {
        error = "cannot place the link " + link + ": " + std::strerror(errno);
        unlink(temp.c_str());
        unlink(lock.c_str());
        close(fd);
        return false;
    }
    link_ = link;
    lock_ = lock;
    target_ = target;
    lock_fd_ = fd;
    return true;
}

void Announcement::withdraw() {
    // A negative descriptor means nothing is held, so calling withdraw twice is harmless.
    if (lock_fd_ < 0) {
        return;
    }
    char buf[4096];
    // readlink does not terminate the text, so its length n is used; a link since replaced with
    // another target is left in place.
    const ssize_t n = readlink(link_.c_str(), buf, sizeof buf - 1);
    if (n >= 0 && std::string(buf, static_cast<std::size_t>(n)) == target_) {
        unlink(link_.c_str());
    }
    unlink(lock_.c_str());
    close(lock_fd_);
    lock_fd_ = -1;
}

}  // namespace sim
