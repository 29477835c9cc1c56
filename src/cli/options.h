#pragma once

#include <QString>
#include <QStringList>

// The command line of tessarel-cli: a command, its arguments and the options.
struct CliOptions {
    QString command;        // "ports", "read", ...; "" with --help or --version
    QStringList arguments;  // the command's own arguments: ports and files
    bool help = false;
    bool version = false;

    bool quiet = false;
    bool json = false;
    bool force = false;
    QString data_dir;      // "" for the folder the window would choose
    QString regions_file;  // "" for the data folder's
    QString content_file;  // "" for the data folder's

    // read
    QStringList regions;  // --regions; empty for every region
    QString out;

    // write and clone
    bool verify = true;
    unsigned frame_counter_margin = 0;  // set by parse_command_line
};

struct ParsedCommandLine {
    CliOptions options;
    // Why the command line cannot be run; "" when it can.
    QString error;
};

// Parses the arguments after the program's name. Options may come before or
// after the command. Paths given on the command line stay as given.
ParsedCommandLine parse_command_line(const QStringList& arguments);

// The text of --help.
QString help_text();
