#pragma once

#include "support/locale_scopes.h"
#include "support/qstring_printer.h"

#include <QString>
