# Fails when a POSIX header or call appears in code that every platform
# builds. Every file under src/ is looked at; only the parts for Linux and
# macOS may use them, and they are known by their names: linux_*, macos_* or
# posix_* (src/CMakeLists.txt and src/cli/CMakeLists.txt compile them on
# those platforms only). A guarded block in another file does not count: such
# code goes into a part of its own.
# Usage: cmake -DSOURCE_DIR=<repository>/src -P check-posix-confined.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(headers
  "unistd|termios|fcntl|dirent|poll|pwd|grp|pty|libgen|dlfcn|pthread|spawn|glob|fnmatch|syslog"
  "|netdb|sched|semaphore|utime|wordexp|langinfo|ifaddrs"
  "|sys/[a-z_]+|arpa/[a-z_]+|netinet/[a-z_]+|net/[a-z_]+")
string(CONCAT headers ${headers})
set(calls
  "getuid|geteuid|getgid|getegid|setuid|setgid|getpid|getppid|setsid|getpwuid|getpwnam"
  "|chown|fchown|lchown|chmod|fchmod|umask|lstat|fstat|readlink|realpath|opendir|readdir"
  "|isatty|fileno|ttyname|tcgetattr|tcsetattr|cfsetspeed|ioctl|posix_openpt|ptsname|grantpt"
  "|unlockpt|sigaction|sigprocmask|sigemptyset|sigaddset|kill|fork|waitpid|execv|execvp"
  "|mkfifo|symlink|fcntl|dup2|mkstemp|fsync|fdatasync|usleep|nanosleep|sysconf"
  "|clock_gettime|mmap|munmap|uname")
string(CONCAT calls ${calls})
# Calls that are POSIX only when made in the global namespace (::open(...)):
# without the colons these names are too common to tell.
set(global_calls "open|close|read|write|stat|unlink|access|mkdir|rmdir|chdir|getcwd|pipe|dup")
set(names "O_CLOEXEC|O_NOFOLLOW|O_NONBLOCK|O_NOCTTY|STDIN_FILENO|STDOUT_FILENO|STDERR_FILENO")

set(include_rule "^[ \t]*#[ \t]*include[ \t]*<(${headers})\\.h>")
# A call of the function itself, bare or in the global namespace, not of a
# member or of a function of that name in a class or namespace.
set(call_rule "(^|[^A-Za-z0-9_.>:]|(^|[^A-Za-z0-9_>])::)(${calls})[ \t]*\\(")
set(global_call_rule "(^|[^A-Za-z0-9_>])::(${global_calls})[ \t]*\\(")
set(name_rule "(^|[^A-Za-z0-9_])(${names})([^A-Za-z0-9_]|$)")
set(proc_rule "\"/proc/")

file(GLOB_RECURSE sources ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
list(LENGTH sources count)
if(count EQUAL 0)
  message(FATAL_ERROR "no sources under ${SOURCE_DIR}")
endif()
set(found "")
set(allowed 0)
foreach(source IN LISTS sources)
  get_filename_component(name ${source} NAME)
  if(name MATCHES "^(linux|macos|posix)_")
    math(EXPR allowed "${allowed} + 1")
    continue()
  endif()
  file(STRINGS ${source} lines
    REGEX "${include_rule}|${call_rule}|${global_call_rule}|${name_rule}|${proc_rule}")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    file(RELATIVE_PATH where ${SOURCE_DIR} ${source})
    string(APPEND found "  src/${where}: ${line}\n")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "POSIX outside the Linux and macOS parts "
    "(files named linux_*, macos_* or posix_*):\n${found}")
endif()
math(EXPR checked "${count} - ${allowed}")
message(STATUS "${checked} files checked, ${allowed} Linux and macOS parts left out: "
  "no POSIX outside them")
