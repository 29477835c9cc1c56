#pragma once

// The application the user chose in the window.
enum class Mode { None = 0, Read = 1, Write = 2, Clone = 3 };
