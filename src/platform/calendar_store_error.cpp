#include "platform/calendar_store_error.h"

namespace {

std::pair<QString, QString> texts(CalendarStoreError::Kind kind) {
    switch (kind) {
        case CalendarStoreError::Kind::calendarNotFound:
            return {QStringLiteral("カレンダーが見つかりません。"),
                    QStringLiteral("The calendar could not be found.")};
        case CalendarStoreError::Kind::eventNotFound:
            return {QStringLiteral("イベントが見つかりません。"),
                    QStringLiteral("The event could not be found.")};
        case CalendarStoreError::Kind::reminderNotFound:
            return {QStringLiteral("リマインダーが見つかりません。"),
                    QStringLiteral("The reminder could not be found.")};
        case CalendarStoreError::Kind::listNotFound:
            return {QStringLiteral("リマインダーリストが見つかりません。"),
                    QStringLiteral("The reminders list could not be found.")};
        case CalendarStoreError::Kind::sourceNotFound:
            return {QStringLiteral("カレンダーの追加先が見つかりません。"),
                    QStringLiteral("There is no source to add the calendar to.")};
        case CalendarStoreError::Kind::invalidRecurrence:
            return {QStringLiteral("繰り返しの規則を読み取れませんでした。"),
                    QStringLiteral("The repeat rule could not be read.")};
        case CalendarStoreError::Kind::notUtf8:
            return {
                QStringLiteral(
                    "「%@」は UTF-8 のファイルではないため、変更を保存せず、ファイルをそのままにしました。"),
                QStringLiteral(
                    "“%@” is not a UTF-8 file, so the change was not saved and the file was left as it is.")};
        case CalendarStoreError::Kind::writeFailed:
            break;
    }
    return {QStringLiteral("カレンダーのファイルを書き込めませんでした。"),
            QStringLiteral("The calendar file could not be written.")};
}

}  // namespace

CalendarStoreError::CalendarStoreError(Kind kind)
    : AppError(texts(kind).first, texts(kind).second), m_kind(kind) {}

CalendarStoreError::CalendarStoreError(Kind kind, const QString& fileName)
    : AppError(texts(kind).first, texts(kind).second, {fileName}), m_kind(kind) {}

CalendarStoreError CalendarStoreError::notUtf8File(const QString& fileName) {
    return CalendarStoreError(Kind::notUtf8, fileName);
}
