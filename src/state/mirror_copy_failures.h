#pragma once

#include <QString>
#include <QStringList>

#include <exception>

class AppState;

// The members of a mirror group that one change could not reach, gathered while the others are still
// tried and then named together in one message: each with its calendar and why.
class MirrorCopyFailures {
public:
    void notAdded(const QString& calendarName, const std::exception_ptr& failure);
    void notChanged(const QString& calendarName, const std::exception_ptr& failure);
    void notDeleted(const QString& calendarName, const std::exception_ptr& failure);
    // Google did not answer the deletion of the copy, and it could not be looked up.
    void notKnownIfDeleted(const QString& calendarName);
    // Google did not answer the creation or change of the copy, and it could not be looked up.
    void notKnownIfSaved(const QString& calendarName);
    // A calendar that may hold a member but could not be searched: whether one was left as it was is not
    // known.
    void notSearched(const QString& calendarName, const std::exception_ptr& failure);

    [[nodiscard]] bool isEmpty() const { return m_lines.isEmpty(); }
    // Puts the message in `errorMessage` of `state`, when anything failed.
    void report(AppState& state) const;

private:
    QStringList m_lines;
};
