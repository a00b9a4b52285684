#pragma once

#include "models/calendar_event.h"
#include "models/parsed_event.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

// One command of the palette. Titles are already in the interface language; the shortcut is only shown
// ("Ctrl+N"), never bound here.
struct AppCommand {
    QString id;
    QString title;
    std::optional<QString> subtitle;
    QString icon;  // a symbol name
    std::optional<QString> shortcut;
    QStringList keywords;
    std::function<void()> run;
};

// One line of the palette's list: a new event read from the query, a loaded event that matches it, or
// a command.
struct PaletteRow {
    std::variant<ParsedEvent, CalendarEvent, AppCommand> value;

    [[nodiscard]] const ParsedEvent* proposal() const { return std::get_if<ParsedEvent>(&value); }
    [[nodiscard]] const CalendarEvent* existingEvent() const { return std::get_if<CalendarEvent>(&value); }
    [[nodiscard]] const AppCommand* command() const { return std::get_if<AppCommand>(&value); }

    // "__event__" for the proposal (there is at most one), "ev::account::calendar::id" for a loaded
    // event, the command's id for a command.
    [[nodiscard]] QString id() const;
};
