# Fails when a POSIX header or call appears in widget-free code that every
# platform builds. Only the Linux and macOS parts of port discovery
# (src/device/linux_* and src/device/macos_*) may use them.
# Usage: cmake -DSOURCE_DIR=<repository>/src -P check-posix-confined.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(headers
  "unistd|termios|fcntl|dirent|poll|pwd|grp|pty|libgen|dlfcn|pthread|spawn|glob|fnmatch|syslog"
  "|netdb|sys/[a-z_]+|arpa/[a-z_]+|netinet/[a-z_]+")
string(CONCAT headers ${headers})
set(calls
  "getuid|geteuid|getgid|lstat|fstat|readlink|realpath|opendir|readdir|isatty|tcgetattr"
  "|tcsetattr|cfsetspeed|ioctl|posix_openpt|ptsname|grantpt|unlockpt|sigaction|fork|waitpid"
  "|mkfifo|symlink|fcntl")
string(CONCAT calls ${calls})
set(include_rule "^[ \t]*#[ \t]*include[ \t]*<(${headers})\\.h>")
# A call of the function itself, not of a member or a Qt function of that name.
set(call_rule "(^|[^A-Za-z0-9_.>:])(${calls})[ \t]*\\(")

file(GLOB_RECURSE sources
  ${SOURCE_DIR}/core/*.h ${SOURCE_DIR}/core/*.cpp
  ${SOURCE_DIR}/device/*.h ${SOURCE_DIR}/device/*.cpp
  ${SOURCE_DIR}/operations/*.h ${SOURCE_DIR}/operations/*.cpp)
set(found "")
foreach(source IN LISTS sources)
  if(source MATCHES "/device/(linux|macos)_[^/]*$")
    continue()
  endif()
  file(STRINGS ${source} lines REGEX "${include_rule}|${call_rule}")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    file(RELATIVE_PATH where ${SOURCE_DIR} ${source})
    string(APPEND found "  src/${where}: ${line}\n")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "POSIX outside the Linux and macOS parts:\n${found}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files checked: no POSIX outside the Linux and macOS parts")
