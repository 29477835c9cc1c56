#pragma once

#include <QByteArray>
#include <QString>

#include "qt_print.h"

// A pseudo-terminal whose far end a test drives by hand: it writes the bytes a
// device would send and reads what the tool wrote. For single scripted
// exchanges; whole devices are the simulator's job.
class ScriptedPty {
public:
    ScriptedPty();
    ~ScriptedPty();
    ScriptedPty(const ScriptedPty&) = delete;
    ScriptedPty& operator=(const ScriptedPty&) = delete;

    // Path of the terminal end the tool opens.
    QString path() const { return path_; }

    // Sends bytes to the tool, as the device would.
    void send(const QByteArray& bytes);
    void send_hex(const char* hex) { send(QByteArray::fromHex(hex)); }

    // Everything the tool has written so far, waiting up to `wait_ms` for at
    // least `min_bytes` to arrive.
    QByteArray received(int min_bytes = 0, int wait_ms = 1000);

private:
    int master_ = -1;
    int keep_slave_ = -1;
    QString path_;
};
