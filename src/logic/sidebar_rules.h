#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The sidebar's stored collapsed groups and its status line, as pure rules.

// The keys of a stored "collapsedCalGroups" text: its lines split at every line feed, empty ones
// dropped. A carriage return stays part of its key.
[[nodiscard]] QSet<QString> collapsedGroupKeys(const QString& stored);

// The stored text after one toggle of `key`: the key taken out when present, else put in; the keys
// sorted by Unicode scalar values and joined by line feeds (no group collapsed: the empty text).
[[nodiscard]] QString toggledCollapsedGroups(const QString& stored, const QString& key);

// What the sidebar's status bar reports, from the state's accounts, local sources and connection.
struct SidebarStatusInput {
    qsizetype accountCount = 0;
    qsizetype reauthCount = 0;  // accounts whose sign-in has to be renewed
    bool isOffline = false;
    bool hasError = false;     // an error message is shown
    QStringList localSources;  // the labels of the local sources in use, in the interface language
};

// Green while something is connected and well, orange while something needs attention, grey while
// nothing is connected.
enum class SidebarStatusDot { green, orange, gray };

[[nodiscard]] SidebarStatusDot sidebarStatusDot(const SidebarStatusInput& input);
// In the interface language: not connected, offline, accounts to sign in again, or what is connected
// (the local sources by name, then the accounts).
[[nodiscard]] QString sidebarStatusLine(const SidebarStatusInput& input);
