#pragma once

#include <QList>
#include <QString>

class MultiPageKeywords;
class OutputLog;
struct PortAccess;

// One value that differs between a coordinator and a content file.
struct ComparedValue {
    QString region;     // clone mark removed
    QString entry;      // "0x0003" for a table entry, "" for an OSAL item
    QString on_device;  // most significant byte first; "" when the device lacks it
    QString in_file;    // as the file holds it
};

// What a comparison found.
struct Comparison {
    // False when it could not be made: the content file failed its checks,
    // or the port could not be opened or was lost (the log says which).
    bool done = false;
    int equal = 0;
    int different = 0;
    int absent = 0;
    // Every value that differs or is absent, in the file's order.
    QList<ComparedValue> differences;
};

// Reads from the coordinator on `port` (a display name) every region that
// the content file holds, writing nothing, and compares each value with the
// file's, table entries one by one. A region is absent when the device holds
// none of its values, equal when it holds all of them as the file does, and
// different otherwise (a value that could not be read counts as different; its
// read names it). One line per region that differs ("Differs on {port}:
// {region}", with its entries) or is absent ("Absent on {port}: {region}"),
// then "Compare: {e} equal, {d} different, {a} absent on {port}.". The port is
// opened with the read port's settings and closed before it returns; failures
// of the port are reported as a run reports them.
Comparison compare_with_device(OutputLog& log, const PortAccess& access, const QString& port,
                               const QString& content_file, MultiPageKeywords& keywords);
