#pragma once

#include <QList>
#include <QString>

// A confirmation dialog of the event editor as data: the form shows the title (always visible), the
// message and the buttons in order, and hands the chosen button's action back to the editor.
struct EditorDialog {
    enum class Role {
        none,
        destructive,
        cancel,
    };
    enum class Action {
        deleteEvent,  // the event; of a series, this occurrence only
        deleteFollowing,
        deleteSeries,
        sendInvitations,
        saveWithoutSending,
        thisEventOnly,
        thisAndFollowing,
        allEvents,
        discardChanges,
        cancel,
    };
    struct Button {
        QString title;
        Role role = Role::none;
        Action action = Action::cancel;
        bool operator==(const Button&) const = default;
    };

    QString title;
    QString message;
    QList<Button> buttons;

    bool operator==(const EditorDialog&) const = default;
};
