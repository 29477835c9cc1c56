#pragma once

#include <QString>

// The platform the tool believes it runs on. Rules that differ by platform
// take it as a value, so tests on one machine can exercise all of them.
enum class Platform { Windows, MacOS, Linux, Other };

// The platform this binary was built for.
Platform host_platform();

QString platform_name(Platform p);
