#pragma once

class MainWindow;

// Builds the application choice panel and the port panel and fills both port
// lists by a scan (startup true), or resets them (startup false).
void input_settings(MainWindow& window, bool startup);
