#pragma once

#include "foundation/app_error.h"

// Thrown by the stand-ins of services that this build does not provide yet.
class UnavailableServiceError : public AppError {
public:
    UnavailableServiceError()
        : AppError(QStringLiteral("この機能はまだ利用できません。"),
                   QStringLiteral("This feature is not available yet.")) {}
};
