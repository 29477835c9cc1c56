#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// The web addresses that the Help menu opens, all in one place. The user
// guide and the frame reference ship with the tool as local pages.
struct WebAddresses {
    QUrl user_guide;       // How to Use; Resources: how the tool works
    QUrl frame_reference;  // Resources: the serial command frames
    QUrl zigbee_overview;  // Resources: about Zigbee network processors
    QUrl zigbee_page;      // Resources: "Zigbee Solutions"
    QUrl qt_install;       // Software: installing the toolkit
    QUrl serial_port_api;  // Software: the serial-port library's interface
    QUrl sdk_information;  // Software: the standard the coordinators' kit implements
};

// The folders searched for the local pages, in order: docs/ beside the data
// files, then the installed share/tessarel/doc beside the program's folder.
QStringList doc_folders();

// The local page `name` in the first folder of `folders` that holds it; the
// first folder's page when none does.
QUrl local_doc(const QString& name, const QStringList& folders = doc_folders());

WebAddresses web_addresses();
