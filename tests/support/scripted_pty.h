#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <mutex>
#include <thread>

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

    // From now on a device answers in turn: every whole request frame the
    // tool writes gets the next of `replies` (nothing once they run out), and
    // every ping (FE 00 21 01 20) a good ping reply, as a device in step
    // would. received() then gives what the device has taken in, in order.
    void answer_in_turn(const QList<QByteArray>& replies);

private:
    void stop_answering();

    std::thread answering_;
    std::atomic<bool> stop_{false};
    std::mutex taken_lock_;
    QByteArray taken_;

    int master_ = -1;
    int keep_slave_ = -1;
    QString path_;
};
