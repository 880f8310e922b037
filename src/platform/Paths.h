#pragma once

#include <QString>

namespace corvane {

// The folders the program works in.
struct Paths {
    QString repository;   // the current directory at start: tables, ClipDocs, archive
    QString settings;     // the ini files ($XDG_CONFIG_HOME/corvane)
    QString markerFolder; // where the marker file for Sablenote goes (the home folder)
    QString data;         // help documents and the start page

    // The folders of this user and this installation.
    static Paths fromEnvironment(const QString& applicationDir);
};

} // namespace corvane
