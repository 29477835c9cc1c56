#pragma once

// Permission cases prove nothing as root, who may read and replace any file.
//
// When the suite runs as root, ran_as_ordinary_user() runs the current test
// again in a child process as the unprivileged user 65534 ("nobody", through
// setpriv), with a temporary folder of that user's own as TMPDIR and HOME,
// and checks there that it ran and passed. It then returns true, and the
// test returns at once:
//
//     TEST_F(FileCheck, ReadOnlyFile) {
//         if (ran_as_ordinary_user()) {
//             return;
//         }
//         ... the case, as an ordinary user ...
//     }
//
// In the child, and whenever the suite does not run as root, it returns false
// and the case runs right there. The test binary must be reachable by that
// user (the build folder readable by others), which the child's output says
// when it is not.
bool ran_as_ordinary_user();
