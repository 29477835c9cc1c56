#pragma once

#include <QByteArray>

// A whole frame as it travels on the line, built here rather than by the
// tool's own frame code: SOF 0xFE, LEN, then CMD0 CMD1 DATA given in hex
// (blanks allowed), then the FCS (XOR of everything after the SOF).
inline QByteArray frame(const char* cmd_and_data_hex) {
    const QByteArray body = QByteArray::fromHex(cmd_and_data_hex);
    QByteArray f(1, static_cast<char>(0xFE));
    f.append(static_cast<char>(body.size() - 2));
    f.append(body);
    unsigned char fcs = 0;
    for (int i = 1; i < f.size(); ++i) {
        fcs ^= static_cast<unsigned char>(f[i]);
    }
    f.append(static_cast<char>(fcs));
    return f;
}
